#include "services/MoreGamesNote.h"

#include "platform/Registry.h"
#include "services/LoadCp.h"

namespace ws {

std::string_view MoreGamesNote::TextFor() const {
    bool fetching = false;
    for (const Ref<LoadCp>& t : tiles) {
        const LoadCp* tile = t.get();
        if (!tile) continue;
        if (tile->Showing()) return {};
        fetching = fetching || tile->Fetching();
    }
    return fetching ? fetchingText : emptyText;
}

void MoreGamesNote::Update() {
    Text* t = note.get();
    if (!t) return;
    // Checked each frame the screen is up: the text is written (and copied) only when it changes.
    const std::string_view s = TextFor();
    if (t->text != s) t->text = s;
}

WS_REGISTER(MoreGamesNote, Component) {
    c.Field("tiles", &MoreGamesNote::tiles)
        .Field("note", &MoreGamesNote::note)
        .Field("fetchingText", &MoreGamesNote::fetchingText)
        .Field("emptyText", &MoreGamesNote::emptyText);
}

}  // namespace ws
