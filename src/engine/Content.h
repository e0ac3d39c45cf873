#pragma once
// The game's content folder: content/build.json (the ordered scene list), scenes/NAME.json and
// assets/NAME.json (templates created by name). At start only the scene list is read and checked;
// a scene or an asset is read when it is first loaded, and checked as it is built, so a start
// costs only the first scene. The whole folder is checked where content is made: by
// `wavestrike --check-content` (CheckAll), which the tests run on the shipped content.
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/JsonDoc.h"

namespace ws::engine {

class World;

// "FILE: PATH: what was expected" (or "FILE:LINE: ..." for scenario files).
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Content {
public:
    // Reads and checks the scene list (every listed scene has its file); throws ContentError
    // naming the file and the place in it.
    explicit Content(std::filesystem::path dir);
    // Reads every scene and asset and builds each once in `scratch` without running anything,
    // and checks that every sound, model and picture they name has its file; throws the first
    // ContentError.
    void CheckAll(World& scratch) const;

    const std::vector<std::string>& scenes() const { return scenes_; }
    int IndexOf(std::string_view scene) const;  // -1 when not in the build
    // Read on first use and kept; throws ContentError for a file that does not parse.
    const JsonDoc& Scene(int index) const;
    std::string SceneFile(int index) const;
    // Null when there is no such asset file; throws ContentError for one that does not parse.
    const JsonDoc* Asset(std::string_view name) const;
    std::string AssetFile(std::string_view name) const;
    const std::filesystem::path& dir() const { return dir_; }

    // Arrays and objects nest at most this deep in a content file (the shipped scenes reach 20).
    static constexpr int kMaxJsonDepth = 512;

    // A content file's tree: from its pack (NAME.pack beside NAME.json, made by the build's
    // ws_pack_content) when that is the pack of the file as it is now, else parsed.
    static JsonDoc ReadJson(const std::filesystem::path& file);
    // `text` as JSON; any fault is a ContentError naming `file`, the line and, where the parser
    // stopped inside a value, the path to it.
    static JsonDoc ParseJson(const std::string& text, const std::string& file);

private:
    void CheckMedia(const JsonDoc& doc, const std::string& file) const;

    std::filesystem::path dir_;
    std::vector<std::string> scenes_;
    mutable std::vector<std::optional<JsonDoc>> sceneDocs_;
    mutable std::map<std::string, std::optional<JsonDoc>, std::less<>> assets_;  // by file found
};

}  // namespace ws::engine
