#pragma once
// Runs a scenario file against the headless runtime: one command per line, `#` comments,
// arguments split on spaces, "double quotes" around an argument with spaces. See docs/scenarios.md.
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "platform/Registry.h"

namespace ws::app {

// A command that cannot go on: code 1 for an expectation that failed, 2 for a bad scenario.
struct ScenarioStop {
    int code;
    std::string message;  // without the FILE:LINE prefix
};

class ScenarioDriver;

struct ScenarioCommand {
    int minArgs;
    int maxArgs;  // -1: any
    std::function<void(ScenarioDriver&, const std::vector<std::string>& args)> run;
};

class ScenarioDriver {
public:
    ScenarioDriver(engine::Runtime& rt, std::string file);

    // Runs every line; returns the process exit code and writes the failure (if any) to stderr.
    int Run();

    // One command line of a scenario: its line number and its words, the command first.
    struct Line {
        int number;
        std::vector<std::string> tokens;
    };
    // Reads and checks a whole scenario: every command known, every argument count right, no
    // unclosed quote. False with `error` ("FILE:LINE: what") at the first fault.
    static bool Parse(std::istream& in, const std::string& file, std::vector<Line>& lines,
                      std::string& error);

    // Commands from other parts of the app (combat, input, network) register here at start-up.
    static void AddCommand(const std::string& name, ScenarioCommand cmd);

    // --- for command handlers
    engine::Runtime& runtime() { return rt_; }
    void RunFrames(long n);
    [[noreturn]] static void Fail(const std::string& expected, const std::string& got);  // exit 1
    [[noreturn]] static void Bad(const std::string& what);                               // exit 2
    // The first live component of a registered class; exit 1 when none is live.
    Component* LiveComponent(const ClassInfo& cls);
    const ClassInfo& ClassNamed(const std::string& name);
    // "Class.member" split; exit 2 on a bad form.
    static std::pair<std::string, std::string> SplitMember(const std::string& s);
    // Converts scenario text to an operation argument.
    OpArg ToArg(ArgKind kind, const std::string& text);
    void Value(const std::string& what, const std::string& v);  // a `value` transcript line

private:
    static std::map<std::string, ScenarioCommand>& Commands();
    static std::vector<std::string> Tokenize(const std::string& line, bool& ok);
    void Execute(const std::string& cmd, const std::vector<std::string>& args);
    void RegisterBuiltins();

    struct FieldRef {
        const TypeDesc* type;
        void* addr;
    };
    FieldRef StaticField(const std::string& member);
    FieldRef ComponentField(const std::string& member);
    Object* RefTarget(const std::string& member);
    size_t FindLine(const std::string& kind, const std::string& detail, size_t from);

    engine::Runtime& rt_;
    std::string file_;
    size_t eventCursor_ = 0;
    size_t logCursor_ = 0;
};

}  // namespace ws::app
