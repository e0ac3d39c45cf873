// The content reader against nlohmann's parser, which explains its refusals: both must take the
// same texts and read the same values from them.
#include "engine/JsonDoc.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Content.h"

namespace ws::engine {
namespace {

// nlohmann's verdict on `text` and what the reader makes of it agree: refused by both, or read by
// both to the same values (dump() tells a whole number from a double).
void ReadsAsNlohmann(const std::string& text) {
    SCOPED_TRACE(text.size() > 80 ? text.substr(0, 80) + "..." : text);
    const nlohmann::json slow = nlohmann::json::parse(text, nullptr, false);
    const std::optional<JsonDoc> fast = JsonDoc::Parse(text, Content::kMaxJsonDepth);
    ASSERT_EQ(bool(fast), !slow.is_discarded());
    if (fast) {
        EXPECT_EQ(fast->root().ToJson().dump(), slow.dump());
    }
}

TEST(JsonDoc, TakesWhatNlohmannTakesAndReadsTheSameValues) {
    const char* texts[] = {
        // values and layout
        "null",
        "true",
        "false",
        " \t\r\n[1, 2 ,3]\n ",
        "{}",
        "[]",
        "[[], {}, [[]]]",
        "\"\"",
        R"({"b": 1, "a": {"c": [true, null]}})",
        // numbers: whole ones unsigned or signed, the rest doubles
        "0",
        "-0",
        "-0.0",
        "42",
        "-42",
        "18446744073709551615",
        "18446744073709551616",
        "9223372036854775807",
        "-9223372036854775808",
        "-9223372036854775809",
        "2.5",
        "0.1",
        "1e3",
        "1E+3",
        "1e-3",
        "123456789012345.6",
        "1.7976931348623157e308",
        "4.9e-324",
        "1e-400",
        "0.30000000000000004",
        "3.14159265358979323846264338327950288",
        "1e22",
        "1e23",
        "9007199254740993",
        "[0.1, 0.2, 0.7, 1.5e-10, -2.25e5]",
        // strings: escapes, surrogate pairs, UTF-8
        R"("a\"b\\c\/d\b\f\n\r\t")",
        R"("\u0041\u00e9\u20ac\ud83d\ude00")",
        R"("\u0000")",
        "\"\xc3\xa9\"",
        "\"\xe2\x82\xac\"",
        "\"\xf0\x9f\x98\x80\"",
        "\"\xef\xbb\xbf\"",
        // keys: in key order, the last of a repeated key kept
        R"({"z": 1, "a": 2, "m": 3})",
        R"({"a": 1, "a": 2})",
        R"({"a": 1, "b": 2, "a": 3})",
        R"({"\u0061": 1, "a": 2})",
        R"({"": 0, "aa": 1, "a": 2})",
        // a byte-order mark at the start
        "\xef\xbb\xbf{\"a\": 1}",
        // refused by both
        "",
        " ",
        "[1,]",
        "{\"a\": 1,}",
        "[1 2]",
        "{\"a\" 1}",
        "{1: 2}",
        "01",
        "-",
        "1.",
        ".5",
        "1e",
        "+1",
        "[1e999]",
        "-1e999",
        "tru",
        "nulll",
        "[1] x",
        "{} {}",
        "'a'",
        "\"a",
        "\"a\nb\"",
        "\"\\x\"",
        R"("\u12")",
        R"("\ud83d")",
        R"("\ude00")",
        R"("\ud83d\u0041")",
        "\"\xc3\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xff\"",
        "\xef\xbb",
        "[\"a\"\x00]",
        "NaN",
        "[Infinity]",
        "/* no */ 1",
    };
    for (const char* t : texts) ReadsAsNlohmann(t);
    ReadsAsNlohmann(std::string("\"a\0b\"", 5));
    ReadsAsNlohmann(std::string("[1]\0", 4));
    ReadsAsNlohmann(std::string("[1] \0 x", 6));
    ReadsAsNlohmann(std::string("[1,\0]", 5));
    ReadsAsNlohmann(std::string("\0", 1));
    std::string many = "{";
    for (int i = 0; i < 100; ++i)
        many += (i ? ", \"k" : "\"k") + std::to_string((i * 37) % 50) + "\": " + std::to_string(i);
    ReadsAsNlohmann(many + "}");
}

// Strings and layout are read a word at a time: each byte that ends a run (or breaks a string)
// is tried at every place in and across a word, and at the end of the text.
TEST(JsonDoc, ReadsRunsWhereverTheirEndFalls) {
    const std::string stops[] = {"\"",   "\\n",      "\x01", "\x1f",
                                 "\x7f", "\xc3\xa9", "\xff", std::string(1, '\0')};
    for (int run = 0; run <= 19; ++run) {
        const std::string plain(run, 'a');
        for (const std::string& stop : stops) {
            ReadsAsNlohmann("\"" + plain + stop + "b\"");
            ReadsAsNlohmann("[\"" + plain + stop);
        }
        for (const char* space : {"\n", "\t", "\r", " ", "\n\t "}) {
            const std::string indent = space + std::string(run, ' ');
            ReadsAsNlohmann("{" + indent + "\"a\":" + indent + "[1," + indent + "2" + indent + "]" + indent +
                            "}");
            ReadsAsNlohmann("[1" + indent);
            ReadsAsNlohmann("[1" + indent + "x]");
        }
    }
}

TEST(JsonDoc, NestsAsDeepAsTheLimitAndNoDeeper) {
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    EXPECT_TRUE(JsonDoc::Parse(nested(512), 512));
    EXPECT_FALSE(JsonDoc::Parse(nested(513), 512));
    EXPECT_FALSE(JsonDoc::Parse(nested(100000), 512)) << "no stack taken however deep";
    EXPECT_EQ(JsonTooDeepAt(nested(513), 512), 512u);
    EXPECT_EQ(JsonTooDeepAt("[\"[[[[\"]", 2), std::string_view::npos) << "brackets in strings do not count";
}

TEST(JsonDoc, FindsMembersAndKeepsItsTextAcrossAMove) {
    std::optional<JsonDoc> parsed = JsonDoc::Parse(R"({"name": "x", "list": [1, "two"], "esc": "a\tb"})", 8);
    ASSERT_TRUE(parsed);
    JsonDoc doc = std::move(*parsed);
    parsed.reset();
    const JsonValue root = doc.root();
    EXPECT_EQ(root.Find("name").Str(), "x");
    EXPECT_EQ(root.Find("esc").Str(), "a\tb");
    EXPECT_FALSE(root.Find("nam"));
    EXPECT_FALSE(root.Find("list").Find("name")) << "not an object";
    ASSERT_EQ(root.Find("list").size(), 2u);
    EXPECT_EQ(root.Find("list")[1].Str(), "two");
    EXPECT_EQ(root.KeyAt(0), "esc") << "members in key order";
}

}  // namespace
}  // namespace ws::engine
