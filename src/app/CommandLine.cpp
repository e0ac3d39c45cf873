/*
 * Turns the argument list into an Options value and prints the help, with each option declared
 * once for both in a CLI11 table. A Parser builds that table around an Options of its own: parsing
 * writes into its fields, the checks attached to options refuse bad values, and the filled Options
 * is copied out. Each parse or help request builds a fresh Parser, so nothing carries over between
 * calls. The remaining functions need no Parser: they word the version and the arguments for
 * output, and work out default folders from the environment, which parsing itself does not fill
 * in.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "app/BuildInfo.h"

namespace ws::app {

namespace {

// The help lays each option out as "--name VALUE" then its description, with the default and
// what it needs or excludes said in words after it, so long lines stay readable.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() { column_width(28); }
    // Flags have a type size of 0 in CLI11 and get no value name, so --headless stands alone while
    // --seed shows as "--seed N".
    std::string make_option_opts(const CLI::Option* opt) const override {
        return opt->get_type_size() != 0 && !opt->get_type_name().empty() ? " " + opt->get_type_name() : "";
    }
    std::string make_option_desc(const CLI::Option* opt) const override {
        std::string d = opt->get_description();
        if (!opt->get_default_str().empty()) d += " (default " + opt->get_default_str() + ")";
        // CLI11 keeps these options in a set of pointers, ordered by address; sorting by name
        // makes the help read the same on every run.
        auto names = [](const std::set<CLI::Option*>& set) {
            std::vector<std::string> n;
            for (const CLI::Option* o : set) n.push_back(o->get_name());
            std::sort(n.begin(), n.end());
            std::string s;
            for (size_t i = 0; i < n.size(); ++i) s += (i ? ", " : "") + n[i];
            return s;
        };
        if (!opt->get_needs().empty()) d += "; needs " + names(opt->get_needs());
        // CLI11 records an exclusion on both options, so --headless also lists --bench-frames,
        // --fps-cap, --screenshot and --touch, though it is they that declare it.
        if (!opt->get_excludes().empty()) d += "; not with " + names(opt->get_excludes());
        return Wrap(d, 100 - get_column_width());
    }
    // Words to lines of at most `width` characters (CLI11 indents the lines after the first).
    static std::string Wrap(const std::string& text, size_t width) {
        std::string out, line, word;
        std::istringstream in(text);
        while (in >> word) {
            // The 1 is the space before the word. At width 10, "one two three four" breaks after
            // "two" (7 + 1 + 5 = 13) and keeps "three four" together at exactly 10. A word longer
            // than the width gets its own line, uncut.
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        return out + line;
    }
};

// Fixed text that nothing checks against the code: the folders repeat DefaultDataDir,
// DefaultStateDir and FindContent, so a change there needs one here too.
const char* const kFooter = R"(Data and logs:
  A plain run plays on the player's save in $XDG_DATA_HOME/wavestrike (else
  ~/.local/share/wavestrike) and logs to $XDG_STATE_HOME/wavestrike/wavestrike.log (else
  ~/.local/state/wavestrike). A scenario, --autoplay, --screenshot and --bench-frames never touch
  the save: without --data-dir they play on a fresh scratch folder, named on their first line and
  removed at exit. A run on another data folder keeps its log in that folder.

Content folder, the first that holds build.json:
  --content DIR; $WAVESTRIKE_CONTENT; content/ beside the program; ../share/wavestrike beside the
  program's folder (an installed or unpacked tree); the install prefix's share/wavestrike.

Environment:
  WAVESTRIKE_CONTENT  the content folder when --content is not given
  XDG_DATA_HOME       where the player's save lives
  XDG_STATE_HOME      where the player's game writes its log
  XDG_CONFIG_HOME     where the player's game finds settings.json (see --settings)
  DISPLAY, WAYLAND_DISPLAY  without either the window cannot open (use --headless)

Exit codes:
  0  done: the game quit, every scenario expectation held, the campaign was won
  1  a check failed: a scenario expectation, a level the bot gave up, a soak check
  2  a usage error, bad content or scenario, a data folder that cannot be used, no window
)";

// A check whose description stays out of the help: the option's own text says what it takes.
CLI::Validator Plain(CLI::Validator v) { return v.description(""); }

// CLI11 takes an empty string as a pass and any other as the error. std::stol stops at the first
// character it cannot use, so `used` must equal the length: "12x" uses 2 of 3 and is refused. When
// it throws, for no digits or a number too large, `used` is 0 and the value is refused too.
const CLI::Validator kAboveZero(
    [](std::string& v) -> std::string {
        size_t used = 0;
        long n = 0;
        try {
            n = std::stol(v, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        return used == v.size() && used > 0 && n > 0 ? "" : "needs a whole number above 0, got \"" + v + "\"";
    },
    "");

// The table holds references to `o`, `ads` and `adsRetry`, so the results are read from this same
// object after the parse. The two strings take the words as typed; ParseCommandLine turns them
// into the bools of `o` once parsing has succeeded.
struct Parser {
    Options o;
    std::string ads = "simulated", adsRetry = "on";
    CLI::App app{"Wavestrike: a first-person shooter in three modes of 15 missions.\n", "wavestrike"};

    Parser() {
        app.formatter(std::make_shared<HelpFormatter>());
        app.get_formatter()->label("Usage", "usage");
        app.set_help_flag("-h,--help", "Print this help and exit");
        app.add_flag("--version", o.version, "Print the version and the commit it was built from, and exit");
        app.footer(kFooter);

        auto* headless =
            app.add_flag("--headless", o.headless,
                         "No window and no audio device; a fixed frame step, as fast as it goes");
        auto* scenario =
            app.add_option("--scenario", o.scenario, "Play the scenario FILE (docs/scenarios.md)")
                ->type_name("FILE");
        app.add_option("--transcript", o.transcript, "Write the transcript to FILE, - for stdout")
            ->type_name("FILE|-");
        app.add_option("--data-dir", o.dataDir,
                       "The folder of the save, the analytics store (and the log of a tool's run)")
            ->type_name("DIR");
        app.add_option("--content", o.contentDir,
                       "The content folder (build.json, scenes, assets); else $WAVESTRIKE_CONTENT, "
                       "then beside the program")
            ->type_name("DIR");
        app.add_option("--seed", o.seed, "Seed of the game's, the bot's and the ad networks' random numbers")
            ->type_name("N")
            ->capture_default_str();
        // The default text is for the help; the real default is the field's 1.0 / 60.0. strtod has
        // to consume the whole argument: 0.02 and 1 pass, while 0, 1.5 and "0.02s" do not, nor
        // does NaN, which fails the comparisons.
        app.add_option("--frame-step", o.frameStep, "Seconds of game time a headless frame advances")
            ->type_name("SECONDS")
            ->default_str("1/60")
            ->check(CLI::Validator(
                [](std::string& v) -> std::string {
                    char* end = nullptr;
                    double f = std::strtod(v.c_str(), &end);
                    return !v.empty() && end == v.c_str() + v.size() && f > 0 && f <= 1
                               ? ""
                               : "needs seconds above 0 and at most 1, got \"" + v + "\"";
                },
                ""));
        app.add_flag("--check-content", o.checkContent,
                     "Read and build every scene and asset of the content folder, run nothing, exit");

        auto* autoplay =
            app.add_flag("--autoplay", o.autoplay, "The bot plays the campaign (docs/autoplay.md)");
        autoplay->excludes(scenario);
        // Makes giving the option without --autoplay a usage error. The help takes its "needs
        // --autoplay" from the same link.
        auto needsAutoplay = [&](CLI::Option* opt) { opt->needs(autoplay); };
        needsAutoplay(app.add_option("--skill", o.skill, "How well the bot plays")
                          ->type_name("best|good|poor")
                          ->capture_default_str()
                          ->check(Plain(CLI::IsMember({"best", "good", "poor"}))));
        // The lower bound of 0 keeps the negative default from being typed, so a value below 0
        // still means that none was given; --aim-error and --hours work the same way.
        needsAutoplay(app.add_option("--reaction", o.reaction, "The bot's reaction time; default the skill's")
                          ->type_name("SECONDS")
                          ->check(Plain(CLI::Range(0.0, 1e6))));
        needsAutoplay(
            app.add_option("--aim-error", o.aimError, "The spread of the bot's aim; default the skill's")
                ->type_name("DEGREES")
                ->check(Plain(CLI::Range(0.0, 1e6))));
        needsAutoplay(
            app.add_option("--table", o.table, "Write a CSV row per mission played")->type_name("FILE.csv"));
        needsAutoplay(app.add_option("--hours", o.hours,
                                     "Stop after this much simulated time; default the campaign's end "
                                     "(a soak: 1)")
                          ->type_name("H")
                          ->check(Plain(CLI::Range(0.0, 1e6))));
        needsAutoplay(
            app.add_option("--levels", o.levels, "A mode is complete when its first N levels are won")
                ->type_name("N")
                ->capture_default_str()
                ->check(Plain(CLI::Range(1, 15))));
        needsAutoplay(app.add_option("--missions", o.missions, "Stop after N missions")
                          ->type_name("N")
                          ->check(kAboveZero));
        auto* soak =
            app.add_flag("--soak", o.soak, "Play on past the campaign with the soak's checks on every frame");
        needsAutoplay(soak);
        app.add_flag("--soak-journal", o.soakJournal,
                     "The soak writes a `stored KEY=VALUE` line per saved change")
            ->needs(soak);

        // Bound to the text, not the bool. IsMember lets just the two words through, which is why
        // one comparison after parsing settles the matter.
        app.add_option("--ads", ads, "simulated: the simulated ad networks; none: no ad network")
            ->type_name("simulated|none")
            ->capture_default_str()
            ->check(Plain(CLI::IsMember({"simulated", "none"})));
        app.add_option("--ads-config", o.adsConfig,
                       "Settings of the simulated ad networks over content/config/ads.json")
            ->type_name("FILE");
        app.add_option("--ads-retry", adsRetry, "Ad formats that are stuck load again")
            ->type_name("on|off")
            ->capture_default_str()
            ->check(Plain(CLI::IsMember({"on", "off"})));

        app.add_option("--analytics-endpoint", o.analyticsEndpoint,
                       "Send the analytics events to this OTLP/HTTP logs collector "
                       "(docs/ads-and-analytics.md); else the settings file's analytics.endpoint")
            ->type_name("URL");
        app.add_option("--settings", o.settingsFile,
                       "The settings file (JSON: analytics.endpoint, analytics.store_cap_mb, ...); the "
                       "player's own game reads $XDG_CONFIG_HOME/wavestrike/settings.json when it is there")
            ->type_name("FILE");

        app.add_option("--screenshot", o.screenshot,
                       "Write the window's frame after the scenario (or the first frame) as a PNG")
            ->type_name("FILE.png")
            ->excludes(headless);
        app.add_option("--bench-frames", o.benchFrames, "Time N frames of the window as fast as they go")
            ->type_name("N")
            ->check(kAboveZero)
            ->excludes(headless);
        // 0 is a real value here, no cap, so the check admits it; the default of -1 cannot be
        // typed and marks the option as not given.
        app.add_option("--fps-cap", o.fpsCap,
                       "Frames per second at most (default: the display's rate when vsync is off or "
                       "missing; 0: no cap)")
            ->type_name("N")
            ->check(Plain(CLI::NonNegativeNumber))
            ->excludes(headless);
        app.add_flag("--touch", o.touch, "The window shows the phone's touch controls")->excludes(headless);
    }
};

}  // namespace

std::string Usage() {
    // Nothing is parsed here, so the defaults shown are the initial ones, whatever the program was
    // started with.
    Parser p;
    return p.app.help();
}

std::string VersionText() { return std::string("wavestrike ") + kVersion + " (commit " + kCommit + ")\n"; }

std::string Describe(const std::vector<std::string>& args) {
    std::string s;
    for (std::string a : args) {
        // A name and password in an address stay out of the log.
        if (size_t scheme = a.find("://"); scheme != std::string::npos) {
            // Only an @ before the first slash after the scheme ends a name and password; one
            // further on belongs to the path. With "://" at 5 and the @ at 13, the 13 - 5 - 3 = 5
            // characters from 8 on become ***.
            size_t at = a.find('@', scheme + 3), slash = a.find('/', scheme + 3);
            if (at != std::string::npos && (slash == std::string::npos || at < slash))
                a.replace(scheme + 3, at - scheme - 3, "***");
        }
        bool plain = !a.empty() && a.find_first_of(" \t\"'\\") == std::string::npos;
        s += (s.empty() ? "" : " ") + (plain ? a : "\"" + a + "\"");
    }
    return s.empty() ? "(none)" : s;
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset. Without HOME as well, the path starts at "." and so
    // depends on the working directory.
    if (xdg && *xdg) return std::string(xdg) + "/wavestrike";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/wavestrike";
}

std::string DefaultStateDir() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/wavestrike";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/wavestrike";
}

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Parser p;
    try {
        // CLI11 takes a vector's arguments from its back, so they go in reversed.
        p.app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so it has to be caught first, or --help would come
        // back as a usage error.
        p.o.help = true;
        return p.o;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return {};
    }
    p.o.ads = p.ads == "simulated";
    p.o.adsRetry = p.adsRetry == "on";
    return p.o;
}

}  // namespace ws::app
