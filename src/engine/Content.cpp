#include "engine/Content.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/SceneBuilder.h"
#include "engine/World.h"
#include "platform/Registry.h"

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

namespace {

// The whole file into one buffer with a zero byte after it, grown if the file grows while read.
// A file of JsonDoc::kMaxText bytes or more is refused before it is all read.
std::unique_ptr<char[]> ReadAll(const fs::path& file, size_t& size) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string() + ": cannot be read");
    std::error_code ec;
    const uintmax_t listed = fs::file_size(file, ec);
    size_t capacity = ec || listed >= JsonDoc::kMaxText ? size_t(1) << 16 : size_t(listed) + 1;
    std::unique_ptr<char[]> buf(new char[capacity + 1]);
    size = 0;
    for (;;) {
        in.read(buf.get() + size, std::streamsize(capacity - size));
        size += size_t(in.gcount());
        if (!in || size >= JsonDoc::kMaxText) break;
        std::unique_ptr<char[]> bigger(new char[capacity * 2 + 1]);
        std::memcpy(bigger.get(), buf.get(), size);
        buf = std::move(bigger);
        capacity *= 2;
    }
    if (in.bad()) throw ContentError(file.string() + ": cannot be read");
    if (size >= JsonDoc::kMaxText)
        throw ContentError(file.string() + ": larger than " + std::to_string(JsonDoc::kMaxText >> 20) +
                           " MB, the most a content file may hold");
    buf[size] = '\0';
    return buf;
}

// The tree of `file` from its pack (NAME.pack beside NAME.json, made by the build), or nothing
// when there is none or it is not the pack of the file as it is now: the file is then parsed.
std::optional<JsonDoc> ReadPack(const fs::path& file) {
    fs::path packFile = file;
    packFile.replace_extension(".pack");
    std::ifstream pack(packFile, std::ios::binary);
    std::error_code ec;
    const uintmax_t size = pack ? fs::file_size(packFile, ec) : 0;
    if (!pack || ec || size < 64 || size >= 4 * JsonDoc::kMaxText) return std::nullopt;
    std::unique_ptr<char[]> bytes(new char[size_t(size)]);
    if (!pack.read(bytes.get(), std::streamsize(size))) return std::nullopt;
    // The file's hash, a block at a time (read, not kept).
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::unique_ptr<char[]> block(new char[JsonDoc::kHashBlock]);
    uint64_t hash = 0, length = 0;
    for (;;) {
        in.read(block.get(), std::streamsize(JsonDoc::kHashBlock));
        const size_t got = size_t(in.gcount());
        if (got > 0) hash = JsonDoc::HashBlock(block.get(), got, hash);
        length += got;
        if (got < JsonDoc::kHashBlock) break;
    }
    if (in.bad()) return std::nullopt;
    return JsonDoc::Unpack(std::move(bytes), size_t(size), length, hash, Content::kMaxJsonDepth);
}

}  // namespace

JsonDoc Content::ReadJson(const fs::path& file) {
    if (std::optional<JsonDoc> packed = ReadPack(file)) return std::move(*packed);
    // Read in place: a scene's text is copied nowhere on its way into the tree.
    size_t size = 0;
    std::unique_ptr<char[]> text = ReadAll(file, size);
    if (std::optional<JsonDoc> doc = JsonDoc::Adopt(std::move(text), size, kMaxJsonDepth))
        return std::move(*doc);
    // Refused (rarely): the text once more, as it was, for the reasons.
    std::unique_ptr<char[]> again = ReadAll(file, size);
    return ParseJson(std::string(again.get(), size), file.string());
}

JsonDoc Content::ParseJson(const std::string& text, const std::string& file) {
    if (std::optional<JsonDoc> doc = JsonDoc::Parse(text, kMaxJsonDepth)) return std::move(*doc);
    // Refused: nlohmann's parser, which takes the same JSON, says why and where.
    if (size_t deep = JsonTooDeepAt(text, kMaxJsonDepth); deep != std::string::npos) {
        // The parser, replayed up to there, names the place.
        const std::string upto = text.substr(0, deep + 1);
        FaultLocator where(upto);
        nlohmann::json::sax_parse(upto, &where);
        // The path names the slot of the container that goes too deep, not a place inside it.
        std::string path = where.path.substr(0, where.path.rfind('/'));
        throw ContentError(file + ":" + std::to_string(where.line) + ": " + (path.empty() ? "/" : path) +
                           ": lists and records nested at most " + std::to_string(kMaxJsonDepth) + " deep");
    }
    nlohmann::json accepted;
    try {
        accepted = nlohmann::json::parse(text);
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
    // The two readers disagree (the fuzz target checks they never do): the text nlohmann writes
    // back is plain JSON either reads.
    if (std::optional<JsonDoc> doc = JsonDoc::Parse(accepted.dump(), kMaxJsonDepth)) return std::move(*doc);
    throw ContentError(file + ": cannot be read as JSON");
}

Content::Content(fs::path dir) : dir_(std::move(dir)) {
    fs::path buildFile = dir_ / "build.json";
    const JsonDoc buildDoc = ReadJson(buildFile);
    const std::string bf = buildFile.string();
    const JsonValue list = buildDoc.root().Find("scenes");
    if (!list || !list.IsArray() || list.empty())
        throw ContentError(bf + ": /scenes: a non-empty list of scene names");
    for (size_t i = 0; i < list.size(); ++i) {
        const JsonValue s = list[i];
        std::string at = bf + ": /scenes/" + std::to_string(i) + ": ";
        if (!s.IsString() || s.Str().empty()) throw ContentError(at + "a scene name");
        std::string name(s.Str());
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
    for (size_t i = 0; i < scenes_.size(); ++i) {
        scratch.Discard(SceneBuilder::BuildScene(scratch, Scene(int(i)), SceneFile(int(i))));
        CheckMedia(Scene(int(i)), SceneFile(int(i)));
    }
    for (auto& [name, doc] : assets_) {
        scratch.Discard(SceneBuilder::BuildAsset(scratch, *Asset(name), AssetFile(name)));
        CheckMedia(*Asset(name), AssetFile(name));
    }
}

namespace {

// Walks a built document's components for the media files they name. The game tolerates a
// missing file (silence, the plain shapes, a generated panel); the check of the folder does not.
class MediaCheck {
public:
    MediaCheck(const fs::path& dir, const std::string& file) : dir_(dir), file_(file) {}

    void Objects(JsonValue doc) {
        if (const JsonValue objects = doc.Find("objects"); objects && objects.IsArray()) {
            for (size_t i = 0; i < objects.size(); ++i) Object(objects[i], "/objects/" + std::to_string(i));
        } else {
            Object(doc, "");
        }
    }

private:
    void Object(JsonValue o, const std::string& path) {
        if (!o.IsObject()) return;
        if (const JsonValue components = o.Find("components"); components && components.IsArray())
            for (size_t i = 0; i < components.size(); ++i) {
                const JsonValue c = components[i];
                const std::string at = path + "/components/" + std::to_string(i);
                const JsonValue type = c.Find("type");
                const ClassInfo* info = type && type.IsString() ? Registry::Get().Find(type.Str()) : nullptr;
                if (!info) continue;  // the build has said so already
                for (size_t k = 0; k < c.size(); ++k)
                    if (const FieldDesc* f = info->FindField(c.KeyAt(k)))
                        Value(f->type, c[k], at + "/" + std::string(c.KeyAt(k)));
                const JsonValue model = c.Find("model");
                if (info->name == "Renderer" && model && model.IsString() && !model.Str().empty())
                    Need(std::string(model.Str()), "models", {".glb"}, at + "/model", "a model");
            }
        if (const JsonValue children = o.Find("children"); children && children.IsArray())
            for (size_t i = 0; i < children.size(); ++i)
                Object(children[i], path + "/children/" + std::to_string(i));
    }

    void Value(const TypeDesc* type, JsonValue v, const std::string& path) {
        if (type->kind == Kind::Clip && v.IsString() && !v.Str().empty()) {
            Need(std::string(v.Str()), "audio", {".wav", ".ogg"}, path, "a sound");
        } else if (type->kind == Kind::Sprite && v.IsString()) {
            // A picture is a name: textures/NAME.png when that exists, else a generated panel.
            // A name written as a file can never be found.
            const std::string name(v.Str());
            if (!Plain(name) || fs::path(name).has_extension())
                Fail(path, "a picture name (drawn from textures/NAME.png when that file exists), got \"" +
                               name + "\", a file that is never looked for");
        } else if (type->kind == Kind::List && v.IsArray()) {
            for (size_t i = 0; i < v.size(); ++i) Value(type->elem, v[i], path + "/" + std::to_string(i));
        } else if (type->kind == Kind::Struct && v.IsObject()) {
            for (size_t k = 0; k < v.size(); ++k)
                if (const FieldDesc* f = type->st->Find(v.KeyAt(k)))
                    Value(f->type, v[k], path + "/" + std::string(v.KeyAt(k)));
        }
    }

    static bool Plain(const std::string& name) {
        return name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
    }

    void Need(const std::string& name, const char* folder, std::initializer_list<const char*> exts,
              const std::string& path, const char* what) {
        std::error_code ec;
        if (Plain(name))
            for (const char* ext : exts)
                if (fs::is_regular_file(dir_ / folder / (name + ext), ec)) return;
        std::string files;
        for (const char* ext : exts)
            files += std::string(files.empty() ? "" : " or ") + folder + "/" + name + ext;
        Fail(path, std::string(what) + " whose file exists (" + files + "), got \"" + name + "\"");
    }

    [[noreturn]] void Fail(const std::string& path, const std::string& expected) {
        throw ContentError(file_ + ": " + path + ": " + expected);
    }

    const fs::path& dir_;
    const std::string& file_;
};

}  // namespace

void Content::CheckMedia(const JsonDoc& doc, const std::string& file) const {
    MediaCheck(dir_, file).Objects(doc.root());
}

const JsonDoc& Content::Scene(int index) const {
    std::optional<JsonDoc>& doc = sceneDocs_.at(size_t(index));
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

const JsonDoc* Content::Asset(std::string_view name) const {
    auto it = assets_.find(name);
    if (it == assets_.end()) return nullptr;
    if (!it->second) it->second = ReadJson(AssetFile(name));
    return &*it->second;
}

std::string Content::AssetFile(std::string_view name) const {
    return (dir_ / "assets" / (std::string(name) + ".json")).string();
}

}  // namespace ws::engine
