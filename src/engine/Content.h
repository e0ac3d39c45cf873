#pragma once
// The game's content folder: content/build.json (the ordered scene list), scenes/NAME.json and
// assets/NAME.json (templates created by name). Everything is read and checked when the game
// starts, so a scene change can never meet bad data half-way.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace ws::engine {

class World;

// "FILE: PATH: what was expected" (or "FILE:LINE: ..." for scenario files).
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Content {
public:
    // Reads and checks everything; throws ContentError naming the file and the place in it.
    explicit Content(std::filesystem::path dir, World& scratch);

    const std::vector<std::string>& scenes() const { return scenes_; }
    int IndexOf(std::string_view scene) const;  // -1 when not in the build
    const nlohmann::json& Scene(int index) const { return sceneDocs_.at(index); }
    std::string SceneFile(int index) const;
    const nlohmann::json* Asset(std::string_view name) const;
    std::string AssetFile(std::string_view name) const;
    const std::filesystem::path& dir() const { return dir_; }

    static nlohmann::json ReadJson(const std::filesystem::path& file);
    // `text` as JSON; any fault is a ContentError naming `file`, the line and, where the parser
    // stopped inside a value, the path to it.
    static nlohmann::json ParseJson(const std::string& text, const std::string& file);

private:
    std::filesystem::path dir_;
    std::vector<std::string> scenes_;
    std::vector<nlohmann::json> sceneDocs_;
    std::map<std::string, nlohmann::json, std::less<>> assets_;
};

}  // namespace ws::engine
