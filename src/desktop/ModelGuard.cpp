/*
 * Guards the reading of a glTF model in two stages. CheckGlb looks at the raw bytes before parsing
 * and returns a reason, or an empty string to go on. SetOn then hooks the callbacks below into the
 * parser, each getting the same ModelReadRules through its user pointer. File requests pass
 * through Refusal before the disk is touched, and pictures go through DecodeInto, which draws on
 * one budget for the whole model.
 */
#include "desktop/ModelGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "engine/JsonDoc.h"
#include "engine/WebPictureDecoder.h"
#include "platform/Assets.h"

namespace ws::desktop {

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of `p`
// matters; four bytes must be readable there.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The cast holds because SetOn registers `this` as the user pointer for both the file and the
// picture callbacks.
ModelReadRules* RulesOf(void* user) { return static_cast<ModelReadRules*>(user); }

bool Exists(const std::string& path, void* user) {
    ModelReadRules& rules = *RulesOf(user);
    if (std::string why = rules.Refusal(path); !why.empty()) {
        // This callback can only answer yes or no, so the reason is kept in the rules; later
        // refusals do not replace the first.
        if (rules.refused.empty()) rules.refused = why;
        return false;
    }
    struct stat st;
    // lstat does not follow a symbolic link, so a link counts as absent here, in line with
    // O_NOFOLLOW in Read.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// No shell expansion of a path a model names (the parser's own would run `$(...)` in it).
std::string Expand(const std::string& path, void*) { return path; }

bool Read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    if (std::string why = RulesOf(user)->Refusal(path); !why.empty()) {
        if (err) *err += why + "\n";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st;
    // The type and size are taken from the open descriptor, so they describe the very file that is
    // read even if the path is replaced meanwhile.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        size_t(st.st_size) > ModelLimits::kFileBytes) {
        if (err) *err += "cannot read \"" + path + "\" (or larger than 64 MB)\n";
        if (fd >= 0) ::close(fd);
        return false;
    }
    out->resize(size_t(st.st_size));
    size_t done = 0;
    // One read may return fewer bytes than asked for, so it continues from `done` until the buffer
    // is full.
    while (done < out->size()) {
        const ssize_t n = ::read(fd, out->data() + done, out->size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    out->resize(done);
    return true;
}

bool Write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written\n";
    return false;
}

// The parser hands a picture in a buffer view over without checking the view against its buffer,
// so those wait for the model's conversion, which checks it first; pictures of their own (a
// data: URI, a file) are decoded at once.
bool Decode(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
            const unsigned char* bytes, int size, void* user) {
    if (image->bufferView >= 0) return true;
    std::string why;
    // The sign is tested before the cast, since a negative int would turn into a huge size_t.
    if (size <= 0 || !RulesOf(user)->DecodeInto(*image, bytes, size_t(size), why)) {
        if (err) *err += "image " + std::to_string(index) + ": " + (size <= 0 ? "empty" : why) + "\n";
        return false;
    }
    return true;
}

}  // namespace

std::string CheckGlb(const std::vector<uint8_t>& glb) {
    if (glb.size() > ModelLimits::kFileBytes) return "larger than 64 MB";
    // The 12-byte file header and the 8-byte header of the first chunk make 20 bytes, which the
    // fixed offsets below rely on.
    if (glb.size() < 20 || std::memcmp(glb.data(), "glTF", 4) != 0) return "not a glTF binary file";
    if (Le32(&glb[4]) != 2) return "not glTF 2";
    const uint32_t total = Le32(&glb[8]), json = Le32(&glb[12]);
    if (total > glb.size() || total < 20) return "a glTF binary file cut short";
    if (Le32(&glb[16]) != 0x4E4F534Au) return "a glTF binary file whose first chunk is not JSON";
    // `total` is at least 20 by now, so the subtraction cannot wrap: with a total of 100, the JSON
    // may take up to 80 bytes.
    if (json > total - 20) return "a JSON chunk longer than the file";
    if (json > ModelLimits::kJsonBytes) return "a JSON chunk larger than 16 MB";
    if (engine::JsonTooDeepAt(std::string_view(reinterpret_cast<const char*>(&glb[20]), json),
                              ModelLimits::kJsonDepth) != std::string_view::npos)
        return "JSON nested deeper than " + std::to_string(ModelLimits::kJsonDepth);
    return "";
}

std::string ModelReadRules::Refusal(const std::string& path) const {
    if (folder_.empty()) return "\"" + path + "\": a model read from memory reads no other file";
    // The slash keeps a sibling folder from matching: with folder "a/models", "a/models2/x.bin"
    // yields an empty name and is refused, while "a/models/x.bin" yields "x.bin".
    const std::string prefix = folder_ + "/";
    const std::string name = path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : std::string();
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return "\"" + path + "\" is not a plain file name in the model's folder";
    return "";
}

// Pictures go only to the decoders kept for hostile bytes (libpng, libjpeg-turbo: the two
// formats glTF allows), with the side checked before any pixel memory is taken.
bool ModelReadRules::DecodeInto(tinygltf::Image& image, const unsigned char* bytes, size_t size,
                                std::string& why) {
    Sprite picture;
    if (size == 0 || size > ModelLimits::kFileBytes) {
        why = "not a picture of a size that can be read";
        return false;
    }
    if (!engine::WebPictureDecoder::Decode(std::string_view(reinterpret_cast<const char*>(bytes), size),
                                           ModelLimits::kTextureSide, budget, "", picture, why))
        return false;
    image.width = picture.width;
    image.height = picture.height;
    image.component = 4;
    image.bits = 8;
    image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image.image.assign(picture.rgba->begin(), picture.rgba->end());
    return true;
}

// The parser holds a bare pointer to these rules, so they must outlive the parse.
void ModelReadRules::SetOn(tinygltf::TinyGLTF& loader) {
    loader.SetFsCallbacks({Exists, Expand, Read, Write, this});
    loader.SetImageLoader(Decode, this);
}

}  // namespace ws::desktop
