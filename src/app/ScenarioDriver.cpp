#include "app/ScenarioDriver.h"

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <iostream>

#include "app/ValueText.h"
#include "platform/SceneObjects.h"
#include "platform/Widgets.h"

namespace ws::app {

std::map<std::string, ScenarioCommand>& ScenarioDriver::Commands() {
    static std::map<std::string, ScenarioCommand> commands;
    return commands;
}

void ScenarioDriver::AddCommand(const std::string& name, ScenarioCommand cmd) {
    Commands()[name] = std::move(cmd);
}

ScenarioDriver::ScenarioDriver(engine::Runtime& rt, std::string file) : rt_(rt), file_(std::move(file)) {
    RegisterBuiltins();
}

void ScenarioDriver::Fail(const std::string& expected, const std::string& got) {
    throw ScenarioStop{1, "expected " + expected + ", got " + got};
}

void ScenarioDriver::Bad(const std::string& what) { throw ScenarioStop{2, what}; }

std::vector<std::string> ScenarioDriver::Tokenize(const std::string& line, bool& ok) {
    std::vector<std::string> out;
    ok = true;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string tok;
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
        const ScenarioCommand& c = it->second;
        if (argc < c.minArgs || (c.maxArgs >= 0 && argc > c.maxArgs)) {
            error = at + toks[0] + " takes " + std::to_string(c.minArgs) +
                    (c.maxArgs == c.minArgs ? ""
                     : c.maxArgs < 0        ? " or more"
                                            : " to " + std::to_string(c.maxArgs)) +
                    " argument(s), got " + std::to_string(argc);
            return false;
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
        ~Hold() { rt.HoldLoads(false); }
    } hold(rt_);
    Commands().at(cmd).run(*this, args);
}

void ScenarioDriver::RunFrames(long n) {
    for (long i = 0; i < n && !rt_.quitRequested(); ++i) rt_.Frame();
}

void ScenarioDriver::Value(const std::string& what, const std::string& v) {
    rt_.Write("value", what + "=" + v);
}

std::pair<std::string, std::string> ScenarioDriver::SplitMember(const std::string& s) {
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
            if (text == "none") break;
            // A shown object first; as a scene binding may, an argument can name a hidden one.
            a.obj = FindObject(text);
            if (!a.obj) a.obj = FindObject(text, true);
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
    const FieldDesc* f = cls.FindField(field, &owner);
    if (!f) Bad("unknown field \"" + member + "\"");
    Component* c = LiveComponent(cls);
    return {f->type, f->addr(owner->self(c))};
}

Object* ScenarioDriver::RefTarget(const std::string& member) {
    FieldRef f = ComponentField(member);
    if (f.type->kind != Kind::ObjectRef && f.type->kind != Kind::ComponentRef)
        Bad("\"" + member + "\" is not a reference field");
    return f.type->getRef(f.addr);
}

size_t ScenarioDriver::FindLine(const std::string& kind, const std::string& detail, size_t from) {
    const auto& lines = rt_.transcript().lines();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].kind == kind && lines[i].detail == detail) return i;
    return std::string::npos;
}

namespace {
GameObject* ObjectOf(Object* o) {
    if (auto* g = dynamic_cast<GameObject*>(o)) return g;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
    return nullptr;
}
std::string Join(const std::vector<std::string>& a, size_t from) {
    std::string s;
    for (size_t i = from; i < a.size(); ++i) s += (i > from ? " " : "") + a[i];
    return s;
}
}  // namespace

void ScenarioDriver::RegisterBuiltins() {
    using Args = const std::vector<std::string>&;
    auto& c = Commands();
    if (c.count("frames")) return;  // already registered by an earlier driver

    c["frames"] = {1, 1, [](ScenarioDriver& d, Args a) {
                       int n;
                       if (!ParseInt(a[0], n) || n < 0) Bad("expected a frame count, got \"" + a[0] + "\"");
                       d.RunFrames(n);
                   }};
    c["advance"] = {1, 1, [](ScenarioDriver& d, Args a) {
                        float s;
                        if (!ParseFloat(a[0], s) || s < 0) Bad("expected seconds, got \"" + a[0] + "\"");
                        // To the nearest whole frame, at least one for any time at all: at 1/60 s,
                        // `advance 4.99` runs 299 frames and `advance 0.01` one.
                        double step = d.runtime().config().frameStep;
                        long n = std::lround(s / step);
                        d.RunFrames(s > 0 ? std::max(n, 1L) : 0);
                    }};
    c["until-scene"] = {1, 2, [](ScenarioDriver& d, Args a) {
                            float max = 30;
                            if (a.size() > 1 && (!ParseFloat(a[1], max) || max < 0))
                                Bad("expected seconds, got \"" + a[1] + "\"");
                            double end = d.runtime().time.unscaled + max;
                            if (d.runtime().activeScene() == a[0]) return;
                            while (d.runtime().activeScene() != a[0]) {
                                if (d.runtime().time.unscaled + 1e-9 >= end || d.runtime().quitRequested())
                                    Fail("scene " + a[0] + " within " + FormatFloat(max) + " s",
                                         d.runtime().activeScene());
                                d.RunFrames(1);
                            }
                            // The scene that came in while waiting is handed over started (at the
                            // clock time of the change), as load-scene hands it over.
                            d.runtime().world().RunStarts();
                        }};
    c["load-scene"] = {1, 1, [](ScenarioDriver& d, Args a) {
                           int i = d.runtime().content() ? d.runtime().content()->IndexOf(a[0]) : -1;
                           if (i < 0) Bad("unknown scene \"" + a[0] + "\"");
                           // Set-up: this load happens now, not when the command is done.
                           d.runtime().HoldLoads(false);
                           d.runtime().LoadScene(i);
                           d.runtime().HoldLoads(true);
                           // Handed over started, at the same clock time the next frame would
                           // start it, so the scene's opening state can be checked at once.
                           d.runtime().world().RunStarts();
                       }};
    c["call"] = {
        1, -1, [](ScenarioDriver& d, Args a) {
            auto [clsName, method] = SplitMember(a[0]);
            const ClassInfo& cls = d.ClassNamed(clsName);
            std::vector<std::string> texts(a.begin() + 1, a.end());
            CallResult why;
            const OpDesc* op = Registry::Get().FindCall(cls, method, int(texts.size()), &why);
            if (!op && why.error == CallError::NoSuchOperation) Bad("unknown operation \"" + a[0] + "\"");
            if (!op)
                Bad(a[0] + " takes " + why.expected + " argument(s), got " + std::to_string(texts.size()));
            OpArgs args;
            for (size_t i = 0; i < texts.size(); ++i) args.push_back(d.ToArg(op->params[i], texts[i]));
            // On the live component's own class, which may bind the name itself.
            CallResult r = op->isStatic ? Registry::Get().Call(*op, nullptr, args)
                                        : Registry::Get().Call(d.LiveComponent(cls), method, args);
            if (!r) Bad(r.message);
        }};
    c["click"] = {1, 1, [](ScenarioDriver&, Args a) {
                      bool path = a[0].find('/') != std::string::npos;
                      for (Component* comp : detail::AllComponents()) {
                          auto* b = dynamic_cast<Button*>(comp);
                          if (!b || !b->gameObject().activeInHierarchy()) continue;
                          if ((path ? b->gameObject().Path() : b->gameObject().name()) != a[0]) continue;
                          // A press on a button that is not interactable does nothing, as a real tap.
                          b->Click();
                          return;
                      }
                      Fail("a shown button named " + a[0], "none");
                  }};
    c["key"] = {1, 1, [](ScenarioDriver& d, Args a) {
                    if (a[0] == "escape")
                        d.runtime().PressKey(Input::Key::Escape);
                    else if (a[0] == "delete")
                        d.runtime().PressKey(Input::Key::Delete);
                    else
                        Bad("expected escape or delete, got \"" + a[0] + "\"");
                }};
    c["set-int"] = {2, 2, [](ScenarioDriver& d, Args a) {
                        int v;
                        if (!ParseInt(a[1], v)) Bad("expected a whole number, got \"" + a[1] + "\"");
                        d.runtime().prefs().SetInt(a[0], v);
                    }};
    c["set-float"] = {2, 2, [](ScenarioDriver& d, Args a) {
                          float v;
                          if (!ParseFloat(a[1], v)) Bad("expected a number, got \"" + a[1] + "\"");
                          d.runtime().prefs().SetFloat(a[0], v);
                      }};
    c["wipe-prefs"] = {0, 0, [](ScenarioDriver& d, Args) { d.runtime().prefs().DeleteAll(); }};
    c["set-static"] = {2, -1, [](ScenarioDriver& d, Args a) {
                           FieldRef f = d.StaticField(a[0]);
                           std::string err;
                           if (!ParseValue(*f.type, f.addr, Join(a, 1), err))
                               Bad("expected " + err + ", got \"" + Join(a, 1) + "\"");
                       }};
    c["abort"] = {0, 0, [](ScenarioDriver&, Args) {
                      // As a kill would: no destructors, no flushing of anything not yet written.
                      ::kill(::getpid(), SIGKILL);
                      ::_exit(137);
                  }};
    c["expect"] = {
        1, -1, [](ScenarioDriver& d, Args a) {
            const std::string& what = a[0];
            auto need = [&](size_t n) {
                if (a.size() < n + 1) Bad("expect " + what + " needs " + std::to_string(n) + " argument(s)");
            };
            auto& rt = d.runtime();
            if (what == "scene") {
                need(1);
                if (rt.activeScene() != a[1]) Fail("scene " + a[1], rt.activeScene());
            } else if (what == "scene-index") {
                need(1);
                int i;
                if (!ParseInt(a[1], i)) Bad("expected a whole number, got \"" + a[1] + "\"");
                if (rt.activeIndex() != i) Fail("scene index " + a[1], std::to_string(rt.activeIndex()));
            } else if (what == "time-scale") {
                need(1);
                float v;
                if (!ParseFloat(a[1], v)) Bad("expected a number, got \"" + a[1] + "\"");
                if (std::fabs(rt.time.scale - v) > 1e-4f)
                    Fail("time scale " + a[1], FormatFloat(rt.time.scale));
            } else if (what == "int") {
                need(2);
                int v;
                if (!ParseInt(a[2], v)) Bad("expected a whole number, got \"" + a[2] + "\"");
                int got = rt.prefs().GetInt(a[1]);
                if (!rt.prefs().HasKey(a[1]) && v != 0) Fail(a[1] + " = " + a[2], "missing");
                if (got != v) Fail(a[1] + " = " + a[2], std::to_string(got));
            } else if (what == "float") {
                need(2);
                float v;
                if (!ParseFloat(a[2], v)) Bad("expected a number, got \"" + a[2] + "\"");
                float got = rt.prefs().GetFloat(a[1]);
                if (std::fabs(got - v) > 1e-4f) Fail(a[1] + " = " + a[2], FormatFloat(got));
            } else if (what == "missing") {
                need(1);
                if (rt.prefs().HasKey(a[1]))
                    Fail(a[1] + " missing", "an entry (int " + std::to_string(rt.prefs().GetInt(a[1])) +
                                                ", float " + FormatFloat(rt.prefs().GetFloat(a[1])) + ")");
            } else if (what == "static" || what == "field") {
                need(2);
                FieldRef f = what == "static" ? d.StaticField(a[1]) : d.ComponentField(a[1]);
                std::string err, expected = Join(a, 2);
                bool ok = MatchValue(*f.type, f.addr, expected, err);
                if (!err.empty()) Bad("expected " + err + ", got \"" + expected + "\"");
                if (!ok) Fail(a[1] + " = " + expected, FormatValue(*f.type, f.addr));
            } else if (what == "shown" || what == "hidden") {
                need(1);
                GameObject* g = ObjectOf(d.RefTarget(a[1]));
                bool shown = g && g->activeInHierarchy();
                if (shown != (what == "shown"))
                    Fail(a[1] + " " + what, g ? (shown ? "shown" : "hidden") : "none");
            } else if (what == "text") {
                need(2);
                GameObject* g = ObjectOf(d.RefTarget(a[1]));
                Text* t = g ? g->GetComponent<Text>() : nullptr;
                if (!t) Fail(a[1] + " to be a text", "none");
                if (t->text != Join(a, 2)) Fail("text \"" + Join(a, 2) + "\"", "\"" + t->text + "\"");
            } else if (what == "event" || what == "log") {
                need(1);
                std::string detail = Join(a, 1);
                size_t& cursor = what == "event" ? d.eventCursor_ : d.logCursor_;
                size_t at = d.FindLine(what, detail, cursor);
                if (at == std::string::npos) {
                    std::string last = "nothing";
                    const auto& lines = rt.transcript().lines();
                    for (size_t i = cursor; i < lines.size(); ++i)
                        if (lines[i].kind == what) last = "\"" + lines[i].detail + "\"";
                    Fail(what + " \"" + detail + "\"",
                         what == "event" && last != "nothing"
                             ? "none such (last sent: " + last + ")"
                             : (last == "nothing" ? "none such" : "none such (last: " + last + ")"));
                }
                cursor = at + 1;
            } else if (what == "no-event") {
                need(1);
                std::string detail = Join(a, 1);
                if (d.FindLine("event", detail, d.eventCursor_) != std::string::npos)
                    Fail("no event \"" + detail + "\"", "one");
            } else if (what == "picture") {
                // set: a picture is there and shown (an image must also be live and enabled)
                need(2);
                if (a[2] != "set" && a[2] != "none") Bad("expected set or none, got \"" + a[2] + "\"");
                FieldRef f = d.ComponentField(a[1]);
                const Sprite* s = nullptr;
                const Image* img = nullptr;
                if (f.type->kind == Kind::Sprite) {
                    s = static_cast<const Sprite*>(f.addr);
                } else if (f.type->kind == Kind::ObjectRef || f.type->kind == Kind::ComponentRef) {
                    GameObject* g = ObjectOf(f.type->getRef(f.addr));
                    img = g ? g->GetComponent<Image>() : nullptr;
                    if (!img) Fail(a[1] + " to be an image", "none");
                    s = &img->sprite;
                } else {
                    Bad("\"" + a[1] + "\" is neither a picture nor a reference to an image");
                }
                bool drawn = img ? img->isActiveAndEnabled() : true;
                std::string got =
                    s->empty() ? "no picture"
                    : s->rgba ? "a " + std::to_string(s->width) + "x" + std::to_string(s->height) + " picture"
                              : "picture " + s->name;
                if (!s->empty() && !drawn) got += ", not shown";
                if ((!s->empty() && drawn) != (a[2] == "set")) Fail(a[1] + " picture " + a[2], got);
            } else {
                Bad("unknown expectation \"" + what + "\"");
            }
        }};
    c["dump"] = {2, 2, [](ScenarioDriver& d, Args a) {
                     const std::string& what = a[0];
                     auto& rt = d.runtime();
                     if (what == "int")
                         d.Value(a[1], std::to_string(rt.prefs().GetInt(a[1])));
                     else if (what == "float")
                         d.Value(a[1], FormatFloat(rt.prefs().GetFloat(a[1])));
                     else if (what == "static" || what == "field") {
                         FieldRef f = what == "static" ? d.StaticField(a[1]) : d.ComponentField(a[1]);
                         d.Value(a[1], FormatValue(*f.type, f.addr));
                     } else if (what == "text") {
                         GameObject* g = ObjectOf(d.RefTarget(a[1]));
                         Text* t = g ? g->GetComponent<Text>() : nullptr;
                         d.Value(a[1], t ? t->text : "none");
                     } else
                         Bad("unknown dump \"" + what + "\"");
                 }};
}

}  // namespace ws::app
