// The command line: what it accepts, what it refuses and says why, and that --help is the
// parser's own table (every option it takes is described there).
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "app/AdsSetup.h"
#include "app/AnalyticsSetup.h"
#include "app/ContentPath.h"
#include "sdk/EventDelivery.h"
#include "support/TestFiles.h"

namespace {

using ws::app::Options;
using ws::app::ParseCommandLine;

std::vector<std::string> Split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> v;
    for (std::string w; in >> w;) v.push_back(w);
    return v;
}

struct Refused {
    const char* name;
    const char* args;
    const char* error;  // the message must contain this
};

class CommandLineRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(CommandLineRefuses, WithALineNamingTheOption) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(Split(GetParam().args), error)) << GetParam().args;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRefuses,
    ::testing::Values(
        Refused{"skill_alone", "--skill good", "--skill requires --autoplay"},
        Refused{"reaction_alone", "--reaction 0.5", "--reaction requires --autoplay"},
        Refused{"aim_error_alone", "--aim-error 2", "--aim-error requires --autoplay"},
        Refused{"table_alone", "--table t.csv", "--table requires --autoplay"},
        Refused{"soak_alone", "--soak", "--soak requires --autoplay"},
        Refused{"journal_without_soak", "--autoplay --soak-journal", "--soak-journal requires --soak"},
        Refused{"autoplay_and_scenario", "--autoplay --scenario s.scn", "excludes"},
        Refused{"screenshot_headless", "--headless --screenshot a.png", "excludes"},
        Refused{"bench_headless", "--headless --bench-frames 5", "excludes"},
        Refused{"unknown_skill", "--autoplay --skill great", "great"},
        Refused{"levels_too_many", "--autoplay --levels 16", "--levels"},
        Refused{"missions_zero", "--autoplay --missions 0", "above 0"},
        Refused{"bench_not_a_number", "--bench-frames 5x", "above 0"},
        Refused{"fps_cap_negative", "--fps-cap -5", "--fps-cap"},
        Refused{"fps_cap_headless", "--headless --fps-cap 30", "excludes"},
        Refused{"frame_step_zero", "--frame-step 0", "above 0 and at most 1"},
        Refused{"seed_not_a_number", "--seed x", "--seed"},
        Refused{"value_missing", "--scenario", "--scenario"}, Refused{"ads_unknown", "--ads some", "some"},
        Refused{"unknown_option", "--bogus", "--bogus"}, Refused{"stray_word", "demo.scn", "demo.scn"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, ReadsValuesAndKeepsDefaults) {
    std::string error;
    auto o = ParseCommandLine(Split("--autoplay --skill poor --reaction 0.5 --levels 2 --missions 3 --seed 7 "
                                    "--ads none --ads-retry off --frame-step 0.02"),
                              error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->autoplay);
    EXPECT_EQ(o->skill, "poor");
    EXPECT_DOUBLE_EQ(o->reaction, 0.5);
    EXPECT_EQ(o->levels, 2);
    EXPECT_EQ(o->missions, 3);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_FALSE(o->ads);
    EXPECT_FALSE(o->adsRetry);
    EXPECT_DOUBLE_EQ(o->frameStep, 0.02);
    EXPECT_DOUBLE_EQ(o->aimError, -1);  // the skill's own
    EXPECT_EQ(ParseCommandLine(Split("--fps-cap 30"), error)->fpsCap, 30);
    EXPECT_EQ(ParseCommandLine(Split("--fps-cap 0"), error)->fpsCap, 0) << "no cap";

    auto plain = ParseCommandLine({}, error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->fpsCap, -1) << "the display's rate";
    EXPECT_TRUE(plain->dataDir.empty());  // the player's save, chosen at start
    EXPECT_FALSE(plain->IsToolRun());
    for (const char* tool : {"--scenario s.scn", "--autoplay", "--screenshot a.png", "--bench-frames 10"})
        EXPECT_TRUE(ParseCommandLine(Split(tool), error)->IsToolRun()) << tool;
}

TEST(CommandLine, HelpAndVersionAreAnsweredNotRun) {
    std::string error;
    EXPECT_TRUE(ParseCommandLine({"--help"}, error)->help);
    EXPECT_TRUE(ParseCommandLine({"-h"}, error)->help);
    EXPECT_TRUE(ParseCommandLine({"--version"}, error)->version);
    EXPECT_TRUE(std::regex_search(ws::app::VersionText(),
                                  std::regex(R"(^wavestrike \d+\.\d+\.\d+ \(commit \S+\)\n$)")))
        << ws::app::VersionText();
}

// Every option line of the help names an option the parser takes and says what it does; the
// options the parser takes are all there, --soak-journal included, with their defaults, the
// environment variables and the exit codes.
TEST(CommandLine, HelpDescribesEveryOptionTheParserTakes) {
    const std::string help = ws::app::Usage();
    std::regex optionLine(R"(^  (-h,)?(--[a-z-]+)( \S+)? +(\S.*)?$)");
    const size_t from = help.find("Options:\n");
    ASSERT_NE(from, std::string::npos);
    std::istringstream in(help.substr(from, help.find("\n\n", from) - from));  // the table, not the notes
    std::vector<std::string> listed;
    std::string line, pending;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, optionLine)) {
            listed.push_back(m[2]);
            // The value's form as written, not a check's own wording ("N:NONNEGATIVE").
            EXPECT_EQ(m[3].str().find(':'), std::string::npos) << line;
            if (m[4].length() == 0) pending = m[2];  // its description on the next line
        } else if (!pending.empty()) {
            EXPECT_TRUE(line.find_first_not_of(' ') >= 20) << pending << " has no description";
            pending.clear();
        }
    }
    const std::vector<std::string> expected = {
        "--help",       "--version",       "--headless",     "--scenario",
        "--transcript", "--data-dir",      "--content",      "--seed",
        "--frame-step", "--check-content", "--autoplay",     "--skill",
        "--reaction",   "--aim-error",     "--table",        "--hours",
        "--levels",     "--missions",      "--soak",         "--soak-journal",
        "--ads",        "--ads-config",    "--ads-retry",    "--analytics-endpoint",
        "--settings",   "--screenshot",    "--bench-frames", "--fps-cap",
        "--touch"};
    EXPECT_EQ(listed, expected);
    for (const std::string& o : listed) {  // each listed name is one the parser knows
        std::string error;
        ParseCommandLine({o}, error);
        EXPECT_EQ(error.find("not expected"), std::string::npos) << error;
    }
    for (const char* words :
         {"(default 1)", "(default best)", "needs --autoplay", "needs --soak", "WAVESTRIKE_CONTENT",
          "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "Exit codes:", "  2  a usage error"})
        EXPECT_NE(help.find(words), std::string::npos) << words;
    for (std::istringstream lines(help); std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
}

TEST(ContentPath, FirstPlaceHoldingBuildJsonInTheDocumentedOrder) {
    namespace fs = std::filesystem;
    const fs::path root = ws::test::MakeTempDir("content-path");
    auto content = [&](const fs::path& dir) {
        fs::create_directories(dir);
        std::ofstream(dir / "build.json") << "{}";
    };
    const fs::path bin = root / "prefix/bin", installed = root / "configured/share/wavestrike";
    fs::create_directories(bin);
    using ws::app::FindContent;

    // Nothing anywhere: every place named in the error.
    auto none = FindContent("", nullptr, bin, installed);
    EXPECT_TRUE(none.found.empty());
    EXPECT_EQ(none.tried.size(), 3u);
    EXPECT_NE(none.Error().find(installed.string()), std::string::npos) << none.Error();
    EXPECT_NE(none.Error().find("WAVESTRIKE_CONTENT"), std::string::npos);

    content(installed);
    EXPECT_EQ(FindContent("", nullptr, bin, installed).found, installed);
    content(root / "prefix/share/wavestrike");  // the tree the program sits in wins over the configured one
    EXPECT_EQ(FindContent("", nullptr, bin, installed).found, root / "prefix/share/wavestrike");
    content(bin / "content");  // a folder copied beside the program wins over both
    EXPECT_EQ(FindContent("", nullptr, bin, installed).found, bin / "content");
    // A folder the player names is taken as named, even one without content (the runtime then
    // names the file it cannot read); the option over the environment.
    EXPECT_EQ(FindContent("", "/elsewhere", bin, installed).found, fs::path("/elsewhere"));
    EXPECT_EQ(FindContent("/given", "/elsewhere", bin, installed).found, fs::path("/given"));
    fs::remove_all(root);
}

// The shipped ads settings (consent, pacing) are for a person playing: the window's plain start
// and the web page's plain link (web/page.js hands the game these arguments), not the runs that
// play for tests, the bot, pictures or the benchmark.
TEST(CommandLine, TheShippedAdsSettingsAreForAPersonOnDesktopAndWeb) {
    struct Case {
        const char* args;
        bool person;
    } cases[] = {
        {"", true},
        {"--content /content --data-dir /save", true},  // the web page
        {"--content /content --data-dir /save --touch", true},
        {"--content /content --data-dir /save --autoplay", false},
        {"--content /content --data-dir /save --bench-frames 300", false},
        {"--content /content --data-dir /save --scenario /bench/desktop_wave.scn", false},
        {"--headless", false},
        {"--screenshot out.png", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto opts = ParseCommandLine(Split(c.args), error);
        ASSERT_TRUE(opts) << c.args << ": " << error;
        EXPECT_EQ(ws::app::PlaysForAPerson(*opts), c.person) << c.args;
    }
}

// The analytics delivery's settings: the settings file (nested or flat keys), the command line's
// endpoint over it, nothing sent by default; a file the game cannot use is refused with its reason
// and configures nothing.
TEST(CommandLine, AnalyticsSettingsComeFromTheFileAndTheEndpointOption) {
    namespace fs = std::filesystem;
    using ws::EventDelivery;
    const fs::path dir = ws::test::MakeTempDir("settings");
    const std::string file = (dir / "settings.json").string();
    struct Case {
        const char* file;  // null: no --settings; empty: a file that is not there
        const char* args;
        const char* error;  // empty: taken
        const char* endpoint;
        double capMb, interval;
    } cases[] = {
        {nullptr, "", "", "", 5, 8},
        {R"({"analytics": {"endpoint": "http://a:4318/v1/logs", "store_cap_mb": 2, "batch_interval_s": 1}})",
         "", "", "http://a:4318/v1/logs", 2, 1},
        {R"({"analytics.endpoint": "https://a/v1/logs"})", "", "", "https://a/v1/logs", 5, 8},
        {R"({"analytics": {"endpoint": "http://a/v1/logs"}})", "--analytics-endpoint http://b/v1/logs", "",
         "http://b/v1/logs", 5, 8},
        {nullptr, "--analytics-endpoint ftp://b/", "--analytics-endpoint: an http:// or https://", "", 5, 8},
        {"", "", "cannot be read", "", 5, 8},
        {"<!doctype html>", "", "not a JSON object", "", 5, 8},
        {R"({"analytics": 5})", "", "\"analytics\" is not an object", "", 5, 8},
        {R"({"analytics": {"endpoint": "file:///etc/passwd"}})", "", "analytics.endpoint: an http://", "", 5,
         8},
        {R"({"analytics": {"endpoint": 4318}})", "", "analytics.endpoint is not text", "", 5, 8},
        {R"({"analytics": {"endpoint": "http://a/v1/logs", "store_cap_mb": 0}})", "",
         "analytics.store_cap_mb needs a number from 0.01", "", 5, 8},
        {R"({"analytics": {"batch_interval_s": "8"}})", "", "analytics.batch_interval_s needs a number", "",
         5, 8},
        {R"({"analytics": {"endpiont": "http://a/"}})", "", "unknown setting analytics.endpiont", "", 5, 8},
        {R"({"analytic": {"endpoint": "http://a/"}})", "", "unknown setting analytic (analytics)", "", 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "(no file)") + " " + c.args);
        EventDelivery::Configure({});
        std::string args = std::string("--headless --scenario x.scn ") + c.args, error;
        if (c.file && *c.file) {
            ws::test::WriteFile(file, c.file);
            args += " --settings " + file;
        } else if (c.file) {
            args += " --settings " + (dir / "none.json").string();
        }
        auto opts = ParseCommandLine(Split(args), error);
        ASSERT_TRUE(opts) << error;
        const std::string err = ws::app::PrepareAnalytics(*opts);
        if (*c.error) {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
            EXPECT_EQ(EventDelivery::Configured().endpoint, "") << "a refused file sends nothing";
            continue;
        }
        EXPECT_EQ(err, "");
        const EventDelivery::Settings got = EventDelivery::Configured();
        EXPECT_EQ(got.endpoint, c.endpoint);
        EXPECT_EQ(got.capBytes, int64_t(c.capMb * 1024 * 1024));
        EXPECT_EQ(got.interval, c.interval);
        EXPECT_EQ(got.batchMax, 500);
        EXPECT_EQ(got.maxBackoff, 600);
    }
    EventDelivery::Configure({});
    fs::remove_all(dir);
}

}  // namespace
