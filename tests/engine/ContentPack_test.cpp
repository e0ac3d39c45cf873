// A content file's pack (NAME.pack beside NAME.json): the same tree as the parsed file, taken only
// while it is the pack of the file as the file is now; a missing, stale or damaged one is passed
// over and the file parsed, whatever its bytes say.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/Content.h"
#include "engine/JsonDoc.h"
#include "support/TestFiles.h"

namespace ws::engine {
namespace {

namespace fs = std::filesystem;

std::string PackOf(const std::string& text) {
    return JsonDoc::Parse(text, Content::kMaxJsonDepth)->Pack(text.size(), JsonDoc::SourceHash(text));
}

std::optional<JsonDoc> Unpacked(const std::string& pack, const std::string& text, int maxDepth = 512) {
    std::unique_ptr<char[]> bytes(new char[pack.size()]);
    std::memcpy(bytes.get(), pack.data(), pack.size());
    return JsonDoc::Unpack(std::move(bytes), pack.size(), text.size(), JsonDoc::SourceHash(text), maxDepth);
}

TEST(ContentPack, HoldsTheTreeTheTextParsesTo) {
    std::vector<std::string> texts = {
        "null",
        "[]",
        "{}",
        "\"\"",
        "-0.0",
        "18446744073709551615",
        "-9223372036854775808",
        R"({"b": [1, 2.5, -3, true, null], "a": {"": "empty key", "z": [[], {}]}})",
        R"({"k": 1, "k": 2, "s": "a\"b\\c\u00e9\ud83d\ude00", "same": "a\"b\\c\u00e9\ud83d\ude00"})",
        "\xEF\xBB\xBF [\"with a byte-order mark\"]",
    };
    // The shipped scenes too: a pack of each loads what the game builds from the file.
    for (const char* scene : {"Splash", "MainMenu", "GamePlay SandStorm"})
        texts.push_back(
            test::ReadAll(fs::path(WS_SOURCE_DIR) / "content/scenes" / (std::string(scene) + ".json")));
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        const std::optional<JsonDoc> unpacked = Unpacked(PackOf(text), text);
        ASSERT_TRUE(unpacked);
        EXPECT_EQ(unpacked->root().ToJson().dump(), JsonDoc::Parse(text, 512)->root().ToJson().dump());
    }
}

TEST(ContentPack, IsRefusedForAnotherTextAndWhenDamaged) {
    const std::string text =
        R"({"objects": [{"name": "A", "components": [{"type": "Text", "text": "hi"}]}]})";
    const std::string pack = PackOf(text);
    EXPECT_FALSE(Unpacked(pack, text + " ")) << "the text has grown";
    std::string edited = text;
    edited[edited.find("hi")] = 'H';
    EXPECT_FALSE(Unpacked(pack, edited)) << "the text has changed, not its size";
    // Any byte changed, header or payload, and any part cut off.
    for (size_t at = 0; at < pack.size(); ++at) {
        std::string damaged = pack;
        damaged[at] = char(damaged[at] ^ 0x40);
        EXPECT_FALSE(Unpacked(damaged, text)) << "byte " << at;
    }
    for (size_t size : {size_t(0), size_t(63), size_t(64), pack.size() - 1})
        EXPECT_FALSE(Unpacked(pack.substr(0, size), text)) << size << " bytes";
    EXPECT_FALSE(Unpacked(pack + "x", text));
    EXPECT_FALSE(Unpacked(PackOf("[[[[]]]]"), "[[[[]]]]", 3)) << "nested deeper than the reader allows";
    EXPECT_TRUE(Unpacked(PackOf("[[[[]]]]"), "[[[[]]]]", 4));
}

// A pack whose payload hash was made to match bytes that break the tree: every place inside the
// pack and every walk finite is checked, not taken on trust.
TEST(ContentPack, IsRefusedWhenItsTreeIsUnsound) {
    const std::string text = R"({"a": [1, "two"], "b": {"c": null}})";
    const std::string pack = PackOf(text);
    auto rehashed = [](std::string p) {
        const uint64_t h = JsonDoc::HashBlock(p.data() + 64, p.size() - 64, 0);
        std::memcpy(p.data() + 24, &h, 8);
        return p;
    };
    ASSERT_TRUE(Unpacked(rehashed(pack), text));
    uint32_t values, entries;
    std::memcpy(&values, pack.data() + 32, 4);
    std::memcpy(&entries, pack.data() + 36, 4);
    const size_t kidsAt = 64 + 16 * size_t(values);
    auto withWord = [&](size_t at, uint32_t word) {
        std::string p = pack;
        std::memcpy(p.data() + at, &word, 4);
        return rehashed(p);
    };
    EXPECT_FALSE(Unpacked(withWord(kidsAt, 0), text)) << "the root as its own entry";
    EXPECT_FALSE(Unpacked(withWord(kidsAt, values), text)) << "an entry past the values";
    EXPECT_FALSE(Unpacked(withWord(kidsAt + 4, 1), text)) << "a value listed twice";
    EXPECT_FALSE(Unpacked(withWord(64 + 8, entries), text)) << "the root's entries past the table";
    EXPECT_FALSE(Unpacked(withWord(64 + 4, 0xF0000000u), text)) << "no such type";
    EXPECT_FALSE(Unpacked(withWord(64 + 16, 1u << 27), text)) << "a key past the characters";
}

// Content reads the pack beside a file only while it is that file's pack.
TEST(ContentPack, ContentTakesAFreshPackAndPassesOverAStaleMissingOrDamagedOne) {
    const fs::path dir = test::MakeTempDir("pack");
    const fs::path file = dir / "S.json", packFile = dir / "S.pack";
    const std::string text = R"({"objects": [{"name": "FromText"}]})";
    test::WriteFile(file, text);
    auto nameRead = [&] {
        return std::string(Content::ReadJson(file).root().Find("objects")[0].Find("name").Str());
    };
    EXPECT_EQ(nameRead(), "FromText") << "no pack";
    // A pack of other data claiming this text: taken, which shows the pack is what is read.
    const std::string other = R"({"objects": [{"name": "FromPack"}]})";
    const std::string claimed = JsonDoc::Parse(other, 512)->Pack(text.size(), JsonDoc::SourceHash(text));
    test::WriteFile(packFile, claimed);
    EXPECT_EQ(nameRead(), "FromPack");
    std::string damaged = claimed;
    damaged[damaged.size() - 3] ^= 1;
    test::WriteFile(packFile, damaged);
    EXPECT_EQ(nameRead(), "FromText") << "damaged";
    test::WriteFile(packFile, claimed);
    test::WriteFile(file, R"({"objects": [{"name": "Edited"}]})");
    EXPECT_EQ(nameRead(), "Edited") << "stale";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ws::engine
