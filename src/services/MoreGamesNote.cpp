#include "services/MoreGamesNote.h"

#include "platform/Registry.h"
#include "services/LoadCp.h"

namespace ws {

std::string MoreGamesNote::TextFor() const {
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
    std::string s = TextFor();
    if (t->text != s) t->text = std::move(s);
}

WS_REGISTER(MoreGamesNote, Component) {
    c.Field("tiles", &MoreGamesNote::tiles)
        .Field("note", &MoreGamesNote::note)
        .Field("fetchingText", &MoreGamesNote::fetchingText)
        .Field("emptyText", &MoreGamesNote::emptyText);
}

}  // namespace ws
