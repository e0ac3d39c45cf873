// Scene data as the content loader reads it: any bytes either build (and are thrown away again)
// or give a ContentError. Anything else escaping, and any memory fault, is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRuntime.h"
#include "engine/Content.h"
#include "engine/SceneBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws::engine;
    Runtime& rt = ws::fuzz::BareRuntime();
    try {
        nlohmann::json doc =
            Content::ParseJson(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
        // Scenes hold {"objects": [...]}; anything else is read as an asset (one object node).
        if (doc.is_object() && doc.contains("objects")) {
            for (ws::GameObject* root : SceneBuilder::BuildScene(rt.world(), doc, "fuzz.json"))
                rt.world().Discard(root);
        } else {
            rt.world().Discard(SceneBuilder::BuildAsset(rt.world(), doc, "fuzz.json"));
        }
    } catch (const ContentError&) {
    }
    return 0;
}
