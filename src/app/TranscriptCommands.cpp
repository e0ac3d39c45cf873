// Scenario commands that look for transcript lines of a given kind, in order:
//   expect-cue TEXT      a `cue TEXT` line after the last one matched ("StartSound", "HitSound muted")
//   expect-no-cue TEXT   no `cue TEXT` line after the last one matched
//   expect-url URL       a `url URL` line after the last one matched
#include <map>
#include <string>

#include "app/ScenarioDriver.h"

namespace ws::app {
namespace {

std::string Join(const std::vector<std::string>& a) {
    std::string s;
    for (size_t i = 0; i < a.size(); ++i) s += (i ? " " : "") + a[i];
    return s;
}

// Where the next search for each kind starts. A new runtime (or a shorter transcript) starts over.
size_t& Cursor(ScenarioDriver& d, const std::string& kind) {
    static const engine::Runtime* owner = nullptr;
    static std::map<std::string, size_t> cursors;
    if (owner != &d.runtime()) {
        owner = &d.runtime();
        cursors.clear();
    }
    size_t& c = cursors[kind];
    if (c > d.runtime().transcript().lines().size()) c = 0;
    return c;
}

size_t Find(ScenarioDriver& d, const std::string& kind, const std::string& detail) {
    const auto& lines = d.runtime().transcript().lines();
    for (size_t i = Cursor(d, kind); i < lines.size(); ++i)
        if (lines[i].kind == kind && lines[i].detail == detail) return i;
    return std::string::npos;
}

void ExpectLine(ScenarioDriver& d, const std::string& kind, const std::string& detail) {
    size_t at = Find(d, kind, detail);
    if (at == std::string::npos) {
        std::string last = "none such";
        const auto& lines = d.runtime().transcript().lines();
        for (size_t i = Cursor(d, kind); i < lines.size(); ++i)
            if (lines[i].kind == kind) last = "none such (last: \"" + lines[i].detail + "\")";
        ScenarioDriver::Fail(kind + " \"" + detail + "\"", last);
    }
    Cursor(d, kind) = at + 1;
}

const bool registered = [] {
    using Args = const std::vector<std::string>&;
    ScenarioDriver::AddCommand("expect-cue", {1, -1, [](ScenarioDriver& d, Args a) { ExpectLine(d, "cue", Join(a)); }});
    ScenarioDriver::AddCommand("expect-url", {1, 1, [](ScenarioDriver& d, Args a) { ExpectLine(d, "url", a[0]); }});
    ScenarioDriver::AddCommand("expect-no-cue", {1, -1, [](ScenarioDriver& d, Args a) {
                                   if (Find(d, "cue", Join(a)) != std::string::npos)
                                       ScenarioDriver::Fail("no cue \"" + Join(a) + "\"", "one");
                               }});
    return true;
}();

}  // namespace
}  // namespace ws::app
