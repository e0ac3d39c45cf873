/*
 * Reads a scenario file, checks each line against the registered commands, then runs the lines in
 * order on a live runtime. Commands and expectation forms sit in two tables that registrars in
 * several source files fill before main. A command stops the scenario by throwing ScenarioStop
 * through Fail or Bad, and Run turns that into a message with file and line and an exit code.
 * Checks reach game fields through the class registry, and transcript checks share one cursor per
 * line kind, so that repeated checks read forward.
 */
#include "app/ScenarioDriver.h"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "app/ValueText.h"
#include "platform/SceneObjects.h"

namespace ws::app {

// Being local to the function, the table is built on first use. A registrar in another source file
// can therefore add to it whatever the order of static initialisation.
std::map<std::string, ScenarioCommand>& ScenarioDriver::Commands() {
    static std::map<std::string, ScenarioCommand> commands;
    return commands;
}

void ScenarioDriver::AddCommand(const std::string& name, ScenarioCommand cmd) {
    // A second registration under the same name replaces the first.
    Commands()[name] = std::move(cmd);
}

ScenarioDriver::ScenarioDriver(engine::Runtime& rt, std::string file) : rt_(rt), file_(std::move(file)) {}

// "frames takes 1 argument(s), got 0", or empty when the count fits.
static std::string CountError(const std::string& name, const ScenarioCommand& c, int argc) {
    // A negative maxArgs means no upper limit. With limits 2 and -1, one argument gives "takes 2
    // or more argument(s), got 1"; with 1 and 2, none gives "takes 1 to 2 argument(s), got 0".
    if (argc >= c.minArgs && (c.maxArgs < 0 || argc <= c.maxArgs)) return {};
    return name + " takes " + std::to_string(c.minArgs) +
           (c.maxArgs == c.minArgs ? ""
            : c.maxArgs < 0        ? " or more"
                                   : " to " + std::to_string(c.maxArgs)) +
           " argument(s), got " + std::to_string(argc);
}

std::map<std::string, ScenarioCommand>& ScenarioDriver::Expectations() {
    static std::map<std::string, ScenarioCommand> forms;
    return forms;
}

void ScenarioDriver::AddExpectation(const std::string& name, ScenarioCommand form) {
    Expectations()[name] = std::move(form);
}

void ScenarioDriver::AddAlias(const std::string& alias, const std::string& form) {
    // The form must be registered before its alias, since at throws for an unknown name. The
    // limits are copied here, while the form itself is looked up by name on each run.
    const ScenarioCommand& f = Expectations().at(form);
    AddCommand(alias, {f.minArgs, f.maxArgs, [form](ScenarioDriver& d, const std::vector<std::string>& a) {
                           std::vector<std::string> args{form};
                           args.insert(args.end(), a.begin(), a.end());
                           d.Expect(args);
                       }});
}

// The first word names the form and the rest are its arguments: for "int lives 3" the count
// checked is 2. An alias comes in here directly, with the form's name put in front, so a must not
// be empty.
void ScenarioDriver::Expect(const std::vector<std::string>& a) {
    auto it = Expectations().find(a[0]);
    if (it == Expectations().end()) Bad("unknown expectation \"" + a[0] + "\"");
    if (std::string why = CountError("expect " + a[0], it->second, int(a.size()) - 1); !why.empty()) Bad(why);
    it->second.run(*this, std::vector<std::string>(a.begin() + 1, a.end()));
}

namespace {
const bool registered = [] {
    ScenarioDriver::AddCommand(
        "expect", {1, -1, [](ScenarioDriver& d, const std::vector<std::string>& a) { d.Expect(a); }});
    return true;
}();
}  // namespace

// Code 1 marks a check that did not hold; Bad's code 2 marks a command that could not be carried
// out as given.
void ScenarioDriver::Fail(const std::string& expected, const std::string& got) {
    throw ScenarioStop{1, "expected " + expected + ", got " + got};
}

void ScenarioDriver::Bad(const std::string& what) { throw ScenarioStop{2, what}; }

std::vector<std::string> ScenarioDriver::Tokenize(const std::string& line, bool& ok) {
    std::vector<std::string> out;
    ok = true;
    size_t i = 0;
    while (i < line.size()) {
        // Skipping the carriage return lets files with Windows line ends parse the same way.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A hash starts a comment only where a token would begin, so gun#2 stays one word.
        if (line[i] == '#') break;
        std::string tok;
        // Quotes count only at the start of a token, and there is no escape for a quote inside. A
        // pair of quotes with nothing between them gives an empty argument, while a"b c" splits
        // into a"b and c".
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                ok = false;
                return out;
            }
            tok = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
        }
        out.push_back(tok);
    }
    return out;
}

bool ScenarioDriver::Parse(std::istream& in, const std::string& file, std::vector<Line>& lines,
                           std::string& error) {
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        const std::string at = file + ":" + std::to_string(n) + ": ";
        bool ok;
        auto toks = Tokenize(line, ok);
        if (!ok) {
            error = at + "unclosed double quote";
            return false;
        }
        if (toks.empty()) continue;
        auto it = Commands().find(toks[0]);
        int argc = int(toks.size()) - 1;
        if (it == Commands().end()) {
            error = at + "unknown command \"" + toks[0] + "\"";
            return false;
        }
        if (std::string why = CountError(toks[0], it->second, argc); !why.empty()) {
            error = at + why;
            return false;
        }
        // The forms of `expect` are checked here too, so a typo in one stops the run before it starts.
        if (toks[0] == "expect") {
            // The count check above has made sure that toks[1] exists, because expect is
            // registered with at least one argument.
            auto form = Expectations().find(toks[1]);
            if (form == Expectations().end()) {
                error = at + "unknown expectation \"" + toks[1] + "\"";
                return false;
            }
            // One less than argc, as the form's name is not its own argument: "expect int lives 3"
            // has argc 3 and gives the form 2.
            if (std::string why = CountError("expect " + toks[1], form->second, argc - 1); !why.empty()) {
                error = at + why;
                return false;
            }
        }
        lines.push_back({n, std::move(toks)});
    }
    return true;
}

int ScenarioDriver::Run() {
    std::ifstream in(file_);
    if (!in) {
        std::cerr << file_ << ": cannot be read\n";
        return 2;
    }
    // Read and check the whole file first: a typo on the last line stops the run before it starts.
    std::vector<Line> lines;
    std::string error;
    if (!Parse(in, file_, lines, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    // The first stop ends the run and later lines are not executed. Only ScenarioStop is caught;
    // other exceptions pass on to the caller.
    for (auto& [n, toks] : lines) {
        try {
            Execute(toks[0], std::vector<std::string>(toks.begin() + 1, toks.end()));
        } catch (const ScenarioStop& s) {
            std::cerr << file_ << ":" << n << ": " << s.message << "\n";
            return s.code;
        }
    }
    return 0;
}

void ScenarioDriver::Execute(const std::string& cmd, const std::vector<std::string>& args) {
    // Game code a command runs between frames (a click, a call) may ask for a synchronous load:
    // it happens when the command is done, never under the running code's feet.
    struct Hold {
        engine::Runtime& rt;
        explicit Hold(engine::Runtime& r) : rt(r) { rt.HoldLoads(true); }
        // Runs during unwinding too, so a command that throws does not leave loads held.
        ~Hold() { rt.HoldLoads(false); }
    } hold(rt_);
    Commands().at(cmd).run(*this, args);
}

void ScenarioDriver::RunFrames(long n) {
    // Quit is tested before each frame, so after a quit this returns at once and the clock stands
    // still. A loop that waits for game state must test for quit itself, or it would never end.
    for (long i = 0; i < n && !rt_.quitRequested(); ++i) rt_.Frame();
}

void ScenarioDriver::Value(const std::string& what, const std::string& v) {
    rt_.Write("value", what + "=" + v);
}

std::pair<std::string, std::string> ScenarioDriver::SplitMember(const std::string& s) {
    // Splits at the first dot, so further dots stay in the member part; ".x", "x." and "x" are
    // refused.
    auto dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size())
        Bad("expected Class.member, got \"" + s + "\"");
    return {s.substr(0, dot), s.substr(dot + 1)};
}

const ClassInfo& ScenarioDriver::ClassNamed(const std::string& name) {
    const ClassInfo* cls = Registry::Get().Find(name);
    if (!cls) Bad("unknown class \"" + name + "\"");
    return *cls;
}

// With several live instances the first in the component list is taken. Only the object's active
// state is tested, not whether the component is enabled.
Component* ScenarioDriver::LiveComponent(const ClassInfo& cls) {
    for (Component* c : detail::AllComponents())
        if (cls.isInstance(c) && c->gameObject().activeInHierarchy()) return c;
    Fail("a live " + cls.name, "none");
}

OpArg ScenarioDriver::ToArg(ArgKind kind, const std::string& text) {
    OpArg a;
    a.kind = kind;
    switch (kind) {
        case ArgKind::Int:
            if (!ParseInt(text, a.i)) Bad("expected a whole number, got \"" + text + "\"");
            break;
        case ArgKind::Float:
            if (!ParseFloat(text, a.f)) Bad("expected a number, got \"" + text + "\"");
            break;
        case ArgKind::Bool:
            if (text == "true" || text == "1")
                a.b = true;
            else if (text == "false" || text == "0")
                a.b = false;
            else
                Bad("expected true or false, got \"" + text + "\"");
            break;
        case ArgKind::String:
            a.s = text;
            break;
        case ArgKind::Object:
            // The word none leaves obj as OpArg starts it, so an object of that name cannot be
            // passed.
            if (text == "none") break;
            // A shown object first; as a scene binding may, an argument can name a hidden one.
            a.obj = FindObject(text);
            if (!a.obj) a.obj = FindObject(text, true);
            // A missing object counts as a failed check and not as a bad command, since it depends
            // on the state of the game at that moment.
            if (!a.obj) Fail("an object named \"" + text + "\"", "none");
            break;
        case ArgKind::None:
            break;
    }
    return a;
}

ScenarioDriver::FieldRef ScenarioDriver::StaticField(const std::string& member) {
    auto [cls, field] = SplitMember(member);
    const StaticFieldDesc* f = ClassNamed(cls).FindStatic(field);
    if (!f) Bad("unknown static field \"" + member + "\"");
    return {f->type, f->address};
}

ScenarioDriver::FieldRef ScenarioDriver::ComponentField(const std::string& member) {
    auto [clsName, field] = SplitMember(member);
    const ClassInfo& cls = ClassNamed(clsName);
    const ClassInfo* owner = nullptr;
    // The field may come from a base class. owner receives the class that holds it, and that
    // class's self gives the pointer which addr needs.
    const FieldDesc* f = cls.FindField(field, &owner);
    if (!f) Bad("unknown field \"" + member + "\"");
    // Looked up after the field name, so a typo is reported as one even when no instance is live.
    // The address returned lies in this component and must not be kept across frames that may
    // destroy it.
    Component* c = LiveComponent(cls);
    return {f->type, f->addr(owner->self(c))};
}

Object* ScenarioDriver::RefTarget(const std::string& member) {
    FieldRef f = ComponentField(member);
    if (f.type->kind != Kind::ObjectRef && f.type->kind != Kind::ComponentRef)
        Bad("\"" + member + "\" is not a reference field");
    return f.type->getRef(f.addr);
}

size_t ScenarioDriver::FindLine(const std::string& kind, const std::string& detail) const {
    const auto& lines = rt_.transcript().lines();
    auto it = cursors_.find(kind);
    // Starts at the kind's cursor, or at the first line if there is none yet, and leaves the
    // cursor alone.
    for (size_t i = it == cursors_.end() ? 0 : it->second; i < lines.size(); ++i)
        if (lines[i].kind == kind && lines[i].detail == detail) return i;
    return std::string::npos;
}

void ScenarioDriver::ExpectLine(const std::string& kind, const std::string& detail) {
    size_t at = FindLine(kind, detail);
    if (at == std::string::npos) {
        std::string last = "none such";
        const auto& lines = rt_.transcript().lines();
        // Each later line of the kind overwrites the text, so the message shows the latest one
        // after the cursor.
        for (size_t i = Cursor(kind); i < lines.size(); ++i)
            if (lines[i].kind == kind) last = "none such (last: \"" + lines[i].detail + "\")";
        Fail(kind + " \"" + detail + "\"", last);
    }
    // Moves past the match, so the same line cannot satisfy two checks. With matches at 0 and 2,
    // the cursor goes to 1, then 3, and a third check fails. Lines skipped on the way are out of
    // reach for later checks of this kind.
    Cursor(kind) = at + 1;
}

void ScenarioDriver::ExpectNoLine(const std::string& kind, const std::string& detail) {
    // Covers only the lines from the cursor to the present end, and moves nothing.
    if (FindLine(kind, detail) != std::string::npos) Fail("no " + kind + " \"" + detail + "\"", "one");
}

GameObject* ScenarioDriver::ObjectOf(Object* o) {
    // dynamic_cast turns null into null, so an unset reference comes out as nullptr.
    if (auto* g = dynamic_cast<GameObject*>(o)) return g;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
    return nullptr;
}

std::string ScenarioDriver::Join(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string s;
    // Words are joined by single spaces, so a longer gap in the scenario line survives only inside
    // quotes. A start past the end gives an empty string.
    for (size_t i = from; i < std::min(to, words.size()); ++i) s += (i > from ? " " : "") + words[i];
    return s;
}

}  // namespace ws::app
