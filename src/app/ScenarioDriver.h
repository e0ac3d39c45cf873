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

    // Every command registers here at start-up, from the command file of its group
    // (RunCommands.cpp, CallCommands.cpp, ExpectCommands.cpp, ... in src/app/).
    static void AddCommand(const std::string& name, ScenarioCommand cmd);
    // A form of `expect`: `expect NAME ARGS...` runs `form` with ARGS (the table of expectations).
    static void AddExpectation(const std::string& name, ScenarioCommand form);
    // A second spelling kept for scenario files: `alias ARGS...` is `expect form ARGS...`. The form
    // must be registered already.
    static void AddAlias(const std::string& alias, const std::string& form);
    // Runs `expect FORM ARGS...` (args[0] is the form); exit 2 for an unknown form or a wrong count.
    void Expect(const std::vector<std::string>& args);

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

    struct FieldRef {
        const TypeDesc* type;
        void* addr;
    };
    FieldRef StaticField(const std::string& member);     // "Class.field"; exit 2 when unknown
    FieldRef ComponentField(const std::string& member);  // on the first live component
    Object* RefTarget(const std::string& member);        // what a reference field points at
    static GameObject* ObjectOf(Object* o);              // an object, or a component's object
    // The words from..to joined by single spaces.
    static std::string Join(const std::vector<std::string>& words, size_t from, size_t to = size_t(-1));

    // --- the transcript, searched forward: one cursor per line kind, for every command.
    // Where the next forward search for KIND starts (after the last line one matched).
    size_t& Cursor(const std::string& kind) { return cursors_[kind]; }
    // The next line `KIND DETAIL` from the cursor on; the cursor moves past it. Exit 1 when none.
    void ExpectLine(const std::string& kind, const std::string& detail);
    // No line `KIND DETAIL` from the cursor on; exit 1 on one.
    void ExpectNoLine(const std::string& kind, const std::string& detail);

private:
    static std::map<std::string, ScenarioCommand>& Commands();
    static std::map<std::string, ScenarioCommand>& Expectations();
    static std::vector<std::string> Tokenize(const std::string& line, bool& ok);
    void Execute(const std::string& cmd, const std::vector<std::string>& args);
    size_t FindLine(const std::string& kind, const std::string& detail) const;

    engine::Runtime& rt_;
    std::string file_;
    std::map<std::string, size_t> cursors_;
};

}  // namespace ws::app
