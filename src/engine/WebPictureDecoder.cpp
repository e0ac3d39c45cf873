/*
 * Picks a decoder by the leading bytes of the answer, not by its address or a content type, and
 * turns the picture into tightly packed RGBA rows, four bytes a pixel. Both decoders work in the
 * same order: read the header, settle the size against maxSide, take the memory from the budget,
 * then decode into it. A failure at any step returns false with error set and leaves the caller's
 * sprite as it was, since Done fills it only after a full decode.
 */
#include "engine/WebPictureDecoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <climits>
#include <cstring>
#include <memory>

namespace ws::engine {

namespace {

std::string Size(long w, long h) { return std::to_string(w) + "x" + std::to_string(h); }

std::string OverTheLimit(long w, long h, int maxSide) {
    return "the picture is " + Size(w, h) + ", over the limit of " + std::to_string(maxSide) +
           " pixels a side";
}

std::string NoMemory(size_t bytes, const PictureBudget& budget) {
    return "the picture needs " + std::to_string(bytes) + " bytes, and downloaded pictures already hold " +
           std::to_string(budget.inUse()) + " of the " + std::to_string(budget.limit()) + " allowed";
}

// Resets the sprite first, so nothing from an earlier use of it survives. It returns true so that
// a decoder can end with it.
bool Done(Sprite& out, const std::string& name, int w, int h, std::shared_ptr<std::vector<uint8_t>> pixels) {
    out = Sprite{};
    out.name = name;
    out.width = w;
    out.height = h;
    out.rgba = std::move(pixels);
    return true;
}

bool DecodePng(std::string_view bytes, int maxSide, PictureBudget& budget, const std::string& name,
               Sprite& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // libpng keeps its state in image.opaque; freeing is safe whether or not reading got far.
    std::unique_ptr<png_image, void (*)(png_imagep)> guard(&image, png_image_free);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("the PNG does not decode (") + image.message + ")";
        return false;
    }
    // These sizes come from the header alone, so an oversized picture is refused before any pixel
    // memory is taken.
    if (image.width == 0 || image.height == 0 || image.width > unsigned(maxSide) ||
        image.height > unsigned(maxSide)) {
        error = OverTheLimit(long(image.width), long(image.height), maxSide);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which works out the bytes from it: 1024x1024
    // in RGBA is 4194304 bytes.
    image.format = PNG_FORMAT_RGBA;
    const size_t size = PNG_IMAGE_SIZE(image);
    auto pixels = budget.Take(size);
    if (!pixels) {
        error = NoMemory(size, budget);
        return false;
    }
    // A row stride of 0 means rows without padding, which matches the size taken above.
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
        error = std::string("the PNG does not decode (") + image.message + ")";
        return false;
    }
    return Done(out, name, int(image.width), int(image.height), std::move(pixels));
}

bool DecodeJpeg(std::string_view bytes, int maxSide, PictureBudget& budget, const std::string& name,
                Sprite& out, std::string& error) {
    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
    if (!tj) {
        error = std::string("the JPEG decoder does not start (") + tjGetErrorStr2(nullptr) + ")";
        return false;
    }
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), data, size, &w, &h, &subsampling, &colorspace) != 0) {
        error = std::string("the JPEG does not decode (") + tjGetErrorStr2(tj.get()) + ")";
        return false;
    }
    // The decoder scales by whole eighths for free; take the largest size that fits.
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    int sw = 0, sh = 0;
    // With maxSide 1024, a 3000x2000 picture gives 1125x750 at 3/8, still too wide, and 750x500 at
    // 1/4, which is chosen. TJSCALED rounds up, so a side of 8192 just fits at 1/8, while 8193
    // gives 1025 and leaves sw and sh at 0.
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        // Enlarging factors are in the list too; without this a 100x100 picture would come out
        // larger than it was sent.
        if (f.num > f.denom) continue;
        int fw = TJSCALED(w, f), fh = TJSCALED(h, f);
        if (fw <= maxSide && fh <= maxSide && long(fw) * fh > long(sw) * sh) sw = fw, sh = fh;
    }
    if (w <= 0 || h <= 0 || sw == 0 || sh == 0) {
        error = OverTheLimit(w, h, maxSide);
        return false;
    }
    const size_t bytesOut = size_t(sw) * size_t(sh) * 4;
    auto pixels = budget.Take(bytesOut);
    if (!pixels) {
        error = NoMemory(bytesOut, budget);
        return false;
    }
    // A warning (damaged data) stops the decode too, and a progressive picture may not run an
    // endless list of scans.
    if (tjDecompress2(tj.get(), data, size, pixels->data(), sw, 0, sh, TJPF_RGBA,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        error = std::string("the JPEG does not decode (") + tjGetErrorStr2(tj.get()) + ")";
        return false;
    }
    // The sprite gets the scaled size, the one its pixels were decoded at.
    return Done(out, name, sw, sh, std::move(pixels));
}

}  // namespace

bool WebPictureDecoder::Decode(std::string_view bytes, int maxSide, PictureBudget& budget,
                               const std::string& name, Sprite& out, std::string& error) {
    static const char png[] = "\x89PNG\r\n\x1a\n";
    if (bytes.empty()) {
        error = "the answer is empty";
        return false;
    }
    // Keeps the length within what the JPEG call's unsigned long can hold, even where that type
    // has 32 bits.
    if (bytes.size() > size_t(INT_MAX)) {
        error = "the answer is too large to decode";
        return false;
    }
    // An answer shorter than eight bytes is safe here: substr gives what there is, and the
    // comparison fails.
    if (bytes.substr(0, 8) == std::string_view(png, 8))
        return DecodePng(bytes, maxSide, budget, name, out, error);
    if (bytes.substr(0, 3) == "\xff\xd8\xff") return DecodeJpeg(bytes, maxSide, budget, name, out, error);
    error = "not a PNG or JPEG picture";
    return false;
}

}  // namespace ws::engine
