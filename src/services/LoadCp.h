#pragma once
// One cross-promotion tile on a screen: shows its entry's picture (fetching it when the manager
// has not got it yet) and opens the entry's downloaded link when tapped.
//
// Scene set-up: YourRawImage is an Image on an object that also carries the tile's Button (its
// onClick bound to OpenLink); that object's first child is shown together with the picture.
#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"
#include "services/Links.h"

namespace ws {

class LoadCp : public Component {
public:
    int CpID = 0;             // index of this tile's entry in cpManager._links
    Ref<Image> YourRawImage;  // the tile's picture, button and badge (first child)
    std::string link;         // the entry's link as it was when the tile started, if it was there

    void Start() override;
    void OpenLink();  // bound to the tile's button

    Routine GetTextureOnline();
    Routine GetTextOnline();

    // The tile's picture is up, or is still being fetched (the screen's note reads these).
    bool Showing() const;
    bool Fetching() const { return fetching_; }

private:
    bool fetching_ = false;
    Links* Entry();
    void ShowPicture(const Sprite& picture);
};

}  // namespace ws
