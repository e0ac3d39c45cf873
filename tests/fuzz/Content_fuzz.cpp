// Scene data as the content loader reads it: any bytes either build (and are thrown away again)
// or give a ContentError. Anything else escaping, and any memory fault, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzRuntime.h"
#include "engine/Content.h"
#include "engine/SceneBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws::engine;
    Runtime& rt = ws::fuzz::BareRuntime();
    try {
        const std::string text(reinterpret_cast<const char*>(data), size);
        // The content reader takes exactly what nlohmann's parser takes, and reads the same values
        // (its refusals are explained by that parser, so a difference would lose a file).
        const std::optional<JsonDoc> fast = JsonDoc::Parse(text, Content::kMaxJsonDepth);
        if (JsonTooDeepAt(text, Content::kMaxJsonDepth) == std::string::npos) {
            const nlohmann::json slow = nlohmann::json::parse(text, nullptr, false);
            if (slow.is_discarded() != !fast) std::abort();
            if (fast && fast->root().ToJson().dump() != slow.dump()) std::abort();
        } else if (fast) {
            std::abort();
        }
        JsonDoc doc = Content::ParseJson(text, "fuzz.json");
        // Scenes hold {"objects": [...]}; anything else is read as an asset (one object node).
        if (doc.root().Find("objects")) {
            for (ws::GameObject* root : SceneBuilder::BuildScene(rt.world(), doc, "fuzz.json"))
                rt.world().Discard(root);
        } else {
            rt.world().Discard(SceneBuilder::BuildAsset(rt.world(), doc, "fuzz.json"));
        }
    } catch (const ContentError&) {
    }
    return 0;
}
