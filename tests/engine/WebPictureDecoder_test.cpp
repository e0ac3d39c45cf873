// Downloaded pictures: the formats that decode, the limits, and the hostile inputs (kept under
// tests/fuzz/picture/, where they seed the fuzz target) that must fail without a memory fault.
#include "engine/WebPictureDecoder.h"

#include <gtest/gtest.h>

#include "engine/PictureBudget.h"
#include "support/TestFiles.h"

namespace ws::test {
namespace {

// Inputs are found from the source tree, so the working directory of the test run does not matter.
// An unreadable or empty file is reported by name here, before it can pass for a picture that was
// rightly refused.
std::string Picture(const std::string& file) {
    std::string bytes = ReadAll(std::filesystem::path(WS_SOURCE_DIR) / "tests/fuzz/picture" / file);
    EXPECT_FALSE(bytes.empty()) << file;
    return bytes;
}

struct DecodeCase {
    const char* file;
    int width, height;  // 0: refused
    const char* error;  // a piece of the error when refused
};

TEST(WebPictureDecoder, DecodesPngAndJpegWithinTheLimitsAndRefusesTheRest) {
    const DecodeCase cases[] = {
        {"seed-tiny.png", 8, 8, ""},
        {"seed-palette.png", 4, 4, ""},
        {"seed-tiny.jpg", 8, 8, ""},
        {"seed-gray-progressive.jpg", 16, 16, ""},
        {"seed-wide.jpg", 1024, 256, ""},  // 2048x512, decoded at half size
        {"seed-wide.png", 0, 0, "1025x1, over the limit of 1024 pixels a side"},
        {"regression-huffman-overflow.jpg", 0, 0, "the JPEG does not decode"},
        {"regression-no-quant-table.jpg", 0, 0, "the JPEG does not decode"},
        {"regression-empty-idat.png", 0, 0, "the PNG does not decode"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.file);
        // A new budget for each case lets inUse() speak for this one picture. Its 32 MiB are far
        // above the largest result, 1024 x 256 x 4 bytes = 1 MiB, so no case here is refused for
        // lack of budget.
        engine::PictureBudget budget(32 << 20);
        Sprite s;
        std::string error;
        bool ok = engine::WebPictureDecoder::Decode(Picture(c.file), 1024, budget, "pic", s, error);
        // This has to be fatal: the checks that follow read either the error or the pixels,
        // depending on which way the case went.
        ASSERT_EQ(ok, c.width > 0) << error;
        if (!ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_TRUE(s.empty());
            EXPECT_EQ(budget.inUse(), 0u) << "a refused picture keeps no memory";
            continue;
        }
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        ASSERT_TRUE(s.rgba);
        EXPECT_EQ(s.rgba->size(), size_t(c.width) * size_t(c.height) * 4);
        // The charge is exactly the decoded pixels, four bytes each, so the 8x8 picture holds 256
        // bytes.
        EXPECT_EQ(budget.inUse(), s.rgba->size());
    }
}

TEST(WebPictureDecoder, PixelsComeOutAsStraightRgba) {
    engine::PictureBudget budget(1 << 20);
    Sprite s;
    std::string error;
    ASSERT_TRUE(engine::WebPictureDecoder::Decode(Picture("seed-palette.png"), 1024, budget, "p", s, error));
    // Palette entry 0 is transparent black, entry 1 opaque red; the picture is all entry 1.
    EXPECT_EQ(std::vector<uint8_t>(s.rgba->begin(), s.rgba->begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    // Nothing, another format's signature, a web page, and a PNG signature with no chunks after
    // it: each must be refused as ordinary bad input.
    for (const char* text : {"", "GIF89a", "<html>503</html>", "\x89PNG\r\n\x1a\n"}) {
        SCOPED_TRACE(text);
        Sprite none;
        EXPECT_FALSE(engine::WebPictureDecoder::Decode(text, 1024, budget, "x", none, error));
    }
}

TEST(WebPictureDecoder, PicturesTogetherStayWithinTheirMemory) {
    const std::string jpg = Picture("seed-wide.jpg");  // 1 MiB of pixels once decoded
    // 5 x 2^19 is 2621440 bytes. Two pictures take 2 x 1048576 = 2097152, which leaves 524288,
    // half of what the third needs.
    engine::PictureBudget budget(size_t(5) << 19);     // room for two and a half
    std::vector<Sprite> kept(3);
    std::string error;
    EXPECT_TRUE(engine::WebPictureDecoder::Decode(jpg, 1024, budget, "a", kept[0], error));
    EXPECT_TRUE(engine::WebPictureDecoder::Decode(jpg, 1024, budget, "b", kept[1], error));
    EXPECT_FALSE(engine::WebPictureDecoder::Decode(jpg, 1024, budget, "c", kept[2], error));
    EXPECT_NE(error.find("downloaded pictures already hold 2097152 of the 2621440 allowed"),
              std::string::npos)
        << error;
    // The copy shares the pixel buffer with kept[0]. The budget gets the bytes back when the last
    // sprite holding them lets go, so clearing kept[0] alone changes nothing and clearing the copy
    // drops the total from 2 MiB to 1 MiB.
    Sprite copy = kept[0];
    kept[0] = Sprite{};
    EXPECT_EQ(budget.inUse(), size_t(2) << 20) << "a copy still holds the pixels";
    copy = Sprite{};
    EXPECT_EQ(budget.inUse(), size_t(1) << 20);
    // The request refused above now fits: 1 MiB held plus 1 MiB is under the 2.5 MiB allowed.
    EXPECT_TRUE(engine::WebPictureDecoder::Decode(jpg, 1024, budget, "c", kept[2], error)) << error;
}

}  // namespace
}  // namespace ws::test
