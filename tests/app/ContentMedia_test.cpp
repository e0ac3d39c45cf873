// The shipped content names only media that exist: every clip a scene or asset gives a component
// has its file under content/audio, every model a renderer names its file under content/models.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/Content.h"
#include "platform/Registry.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Walks the scene and asset JSON of the shipped content and gathers the clip and model names that
// have no file behind them. Object goes down the object tree and looks up each component's class
// in the Registry; Value and Record then call each other through lists and nested structs, led by
// the field types. A single Missing is passed through the whole walk, so one run reports all the
// gaps, each name once.
struct Missing {
    std::set<std::string> clips, models;
};

void Value(const TypeDesc* type, const json& v, Missing& out, const fs::path& dir);

// Keys the struct has no field for are skipped, not reported.
void Record(const StructDesc& s, const json& v, Missing& out, const fs::path& dir) {
    for (auto& [key, value] : v.items())
        if (const FieldDesc* f = s.Find(key)) Value(f->type, value, out, dir);
}

// An empty clip name counts as no clip, and either a .wav or a .ogg is enough.
void Value(const TypeDesc* type, const json& v, Missing& out, const fs::path& dir) {
    if (type->kind == Kind::Clip && v.is_string() && !v.get<std::string>().empty()) {
        std::string name = v.get<std::string>();
        if (!fs::exists(dir / "audio" / (name + ".wav")) && !fs::exists(dir / "audio" / (name + ".ogg")))
            out.clips.insert(name);
    } else if (type->kind == Kind::List && v.is_array()) {
        for (const json& e : v) Value(type->elem, e, out, dir);
    } else if (type->kind == Kind::Struct && v.is_object()) {
        Record(*type->st, v, out, dir);
    }
}

void Object(const json& o, Missing& out, const fs::path& dir) {
    for (const json& c : o.value("components", json::array())) {
        const ClassInfo* info = Registry::Get().Find(c.value("type", ""));
        // A fatal assertion leaves only this call: the object's other components and children go
        // unchecked, but the caller carries on with the next object.
        ASSERT_NE(info, nullptr) << c.dump();
        for (auto& [key, value] : c.items())
            if (const FieldDesc* f = info->FindField(key)) Value(f->type, value, out, dir);
        if (c["type"] == "Renderer" && c.contains("model") &&
            !fs::exists(dir / "models" / (c["model"].get<std::string>() + ".glb")))
            out.models.insert(c["model"].get<std::string>());
    }
    for (const json& child : o.value("children", json::array())) Object(child, out, dir);
}

TEST(ContentMedia, EveryNamedClipAndModelHasItsFile) {
    fs::path dir = fs::path(WS_SOURCE_DIR) / "content";
    Missing missing;
    int files = 0;
    for (const char* sub : {"scenes", "assets"})
        for (const auto& e : fs::directory_iterator(dir / sub)) {
            json doc = engine::Content::ReadJson(e.path());
            // A file without "objects" is itself one object, with its own components and children.
            if (doc.contains("objects"))
                for (const json& o : doc["objects"]) Object(o, missing, dir);
            else
                Object(doc, missing, dir);
            ++files;
        }
    // Without this floor, a walk that found almost no files would pass with nothing missing.
    EXPECT_GT(files, 6);
    std::string clips, models;
    for (auto& c : missing.clips) clips += c + " ";
    for (auto& m : missing.models) models += m + " ";
    EXPECT_TRUE(missing.clips.empty()) << "clips without a file: " << clips;
    EXPECT_TRUE(missing.models.empty()) << "models without a file: " << models;
}

}  // namespace
}  // namespace ws
