#pragma once
// The line on the "More games" screen that says why it is empty: while its tiles' pictures are
// fetched, and when none came (offline, or the promotion server failed), instead of a bare title
// and STORE. It goes blank as soon as one tile shows. It writes only its text, so nothing is
// shown or hidden and the cross-promotion's own behaviour is untouched.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace ws {

class LoadCp;

class MoreGamesNote : public Component {
public:
    std::vector<Ref<LoadCp>> tiles;  // the screen's tiles
    Ref<Text> note;
    std::string fetchingText = "Looking for other games...";
    std::string emptyText = "No other games to show right now. Check your connection.";

    void Update() override;
    // What the note says for tiles in these states (one of the texts above, or empty).
    std::string_view TextFor() const;
};

}  // namespace ws
