#include "engine/Content.h"

#include <fstream>
#include <sstream>

#include "engine/SceneBuilder.h"
#include "engine/World.h"

namespace ws::engine {

namespace fs = std::filesystem;

nlohmann::json Content::ReadJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the offset of the fault; turn it into a line for the author.
        std::string text = ss.str();
        size_t upto = std::min<size_t>(e.byte ? e.byte - 1 : 0, text.size());
        int line = 1;
        for (size_t i = 0; i < upto; ++i)
            if (text[i] == '\n') ++line;
        std::string what = e.what();
        auto p = what.find("parse error");
        throw ContentError(file.string() + ":" + std::to_string(line) +
                           ": malformed JSON: " + (p == std::string::npos ? what : what.substr(p)));
    }
}

Content::Content(fs::path dir, World& scratch) : dir_(std::move(dir)) {
    fs::path buildFile = dir_ / "build.json";
    nlohmann::json build = ReadJson(buildFile);
    const std::string bf = buildFile.string();
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array() ||
        build["scenes"].empty())
        throw ContentError(bf + ": /scenes: a non-empty list of scene names");
    for (size_t i = 0; i < build["scenes"].size(); ++i) {
        const auto& s = build["scenes"][i];
        std::string at = bf + ": /scenes/" + std::to_string(i) + ": ";
        if (!s.is_string() || s.get<std::string>().empty()) throw ContentError(at + "a scene name");
        std::string name = s.get<std::string>();
        if (IndexOf(name) >= 0) throw ContentError(at + "a scene listed once, got \"" + name + "\" again");
        fs::path file = dir_ / "scenes" / (name + ".json");
        if (!fs::exists(file))
            throw ContentError(at + "a scene file " + file.string() + ", which does not exist");
        scenes_.push_back(name);
        sceneDocs_.push_back(ReadJson(file));
    }
    fs::path assetDir = dir_ / "assets";
    if (fs::is_directory(assetDir)) {
        std::vector<fs::path> files;
        for (auto& e : fs::directory_iterator(assetDir))
            if (e.path().extension() == ".json") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (auto& f : files) assets_[f.stem().string()] = ReadJson(f);
    }
    // Build every scene and asset once, without running anything, so bad data stops the game at
    // start instead of in the middle of a scene change.
    for (size_t i = 0; i < scenes_.size(); ++i)
        for (GameObject* root : SceneBuilder::BuildScene(scratch, sceneDocs_[i], SceneFile(int(i))))
            scratch.Discard(root);
    for (auto& [name, doc] : assets_)
        scratch.Discard(SceneBuilder::BuildAsset(scratch, doc, AssetFile(name)));
}

int Content::IndexOf(std::string_view scene) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i] == scene) return int(i);
    return -1;
}

std::string Content::SceneFile(int index) const {
    return (dir_ / "scenes" / (scenes_.at(index) + ".json")).string();
}

const nlohmann::json* Content::Asset(std::string_view name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : &it->second;
}

std::string Content::AssetFile(std::string_view name) const {
    return (dir_ / "assets" / (std::string(name) + ".json")).string();
}

}  // namespace ws::engine
