#include "engine/Content.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/SceneBuilder.h"
#include "engine/World.h"

namespace ws::engine {

namespace fs = std::filesystem;

namespace {

// Replays a document that failed to parse to find where the parser stopped: the line and the
// path inside the document. The parser reports some faults (a number out of range such as
// 1e999) without a position of their own.
class FaultLocator : public nlohmann::json::json_sax_t {
public:
    explicit FaultLocator(const std::string& text) : text_(text) {}

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        frames_.back().key = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception&) override {
        size_t upto = std::min(position ? position - 1 : 0, text_.size());
        line = 1 + int(std::count(text_.begin(), text_.begin() + std::ptrdiff_t(upto), '\n'));
        for (const Frame& f : frames_) path += "/" + (f.array ? std::to_string(f.index) : f.key);
        if (path.empty()) path = "/";
        return false;
    }

    int line = 1;
    std::string path;

private:
    struct Frame {
        bool array;
        size_t index = 0;
        std::string key;
    };
    bool Value() {
        if (!frames_.empty() && frames_.back().array) frames_.back().index++;
        return true;
    }
    bool Open(bool array) {
        frames_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return Value();
    }

    const std::string& text_;
    std::vector<Frame> frames_;
};

}  // namespace

nlohmann::json Content::ReadJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw ContentError(file.string() + ": cannot be read");
    return ParseJson(ss.str(), file.string());
}

nlohmann::json Content::ParseJson(const std::string& text, const std::string& file) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        FaultLocator where(text);
        nlohmann::json::sax_parse(text, &where);
        std::string what = e.what();
        auto p = what.find("] ");  // past the library's "[json.exception.NAME.ID] " prefix
        if (p != std::string::npos) what = what.substr(p + 2);
        if (dynamic_cast<const nlohmann::json::parse_error*>(&e))
            throw ContentError(file + ":" + std::to_string(where.line) + ": malformed JSON: " + what);
        throw ContentError(file + ":" + std::to_string(where.line) + ": " + where.path + ": " + what);
    }
}

Content::Content(fs::path dir) : dir_(std::move(dir)) {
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
        std::error_code ec;
        if (!fs::exists(file, ec))
            throw ContentError(at + "a scene file " + file.string() + ", which does not exist");
        scenes_.push_back(name);
    }
    sceneDocs_.resize(scenes_.size());
    fs::path assetDir = dir_ / "assets";
    std::error_code ec;
    if (fs::is_directory(assetDir, ec)) {
        for (fs::directory_iterator it(assetDir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json") assets_[it->path().stem().string()];
        if (ec) throw ContentError(assetDir.string() + ": cannot be read: " + ec.message());
    }
}

void Content::CheckAll(World& scratch) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        scratch.Discard(SceneBuilder::BuildScene(scratch, Scene(int(i)), SceneFile(int(i))));
    for (auto& [name, doc] : assets_)
        scratch.Discard(SceneBuilder::BuildAsset(scratch, *Asset(name), AssetFile(name)));
}

const nlohmann::json& Content::Scene(int index) const {
    std::optional<nlohmann::json>& doc = sceneDocs_.at(size_t(index));
    if (!doc) doc = ReadJson(SceneFile(index));
    return *doc;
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
    if (it == assets_.end()) return nullptr;
    if (!it->second) it->second = ReadJson(AssetFile(name));
    return &*it->second;
}

std::string Content::AssetFile(std::string_view name) const {
    return (dir_ / "assets" / (std::string(name) + ".json")).string();
}

}  // namespace ws::engine
