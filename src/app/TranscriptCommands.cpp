// Scenario commands that look for transcript lines of any kind:
//   expect-line KIND [TEXT]      a line `KIND TEXT` after the last one this command matched for
//                                that kind (`expect-line cue StartSound`, `expect-line quit`)
//   expect-no-line KIND [TEXT]   no such line after that match
//   expect-count KIND [TEXT] N   exactly N lines of that kind in the whole run whose detail is
//                                TEXT or starts with the words of TEXT (`expect-count create MedKit 1`)
#include <map>
#include <string>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"

namespace ws::app {
namespace {

using Args = const std::vector<std::string>&;

std::string Join(const std::vector<std::string>& a, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i) s += (i > from ? " " : "") + a[i];
    return s;
}

// Where the next search for each kind starts; a new runtime starts over.
size_t& Cursor(ScenarioDriver& d, const std::string& kind) {
    static const engine::Runtime* owner = nullptr;
    static std::map<std::string, size_t> cursors;
    if (owner != &d.runtime()) {
        owner = &d.runtime();
        cursors.clear();
    }
    return cursors[kind];
}

size_t Find(ScenarioDriver& d, const std::string& kind, const std::string& detail) {
    const auto& lines = d.runtime().transcript().lines();
    for (size_t i = Cursor(d, kind); i < lines.size(); ++i)
        if (lines[i].kind == kind && lines[i].detail == detail) return i;
    return std::string::npos;
}

void ExpectLine(ScenarioDriver& d, Args a) {
    std::string detail = Join(a, 1, a.size());
    size_t at = Find(d, a[0], detail);
    if (at == std::string::npos) {
        std::string last = "none such";
        const auto& lines = d.runtime().transcript().lines();
        for (size_t i = Cursor(d, a[0]); i < lines.size(); ++i)
            if (lines[i].kind == a[0]) last = "none such (last: \"" + lines[i].detail + "\")";
        ScenarioDriver::Fail(a[0] + " \"" + detail + "\"", last);
    }
    Cursor(d, a[0]) = at + 1;
}

void ExpectNoLine(ScenarioDriver& d, Args a) {
    std::string detail = Join(a, 1, a.size());
    if (Find(d, a[0], detail) != std::string::npos)
        ScenarioDriver::Fail("no " + a[0] + " \"" + detail + "\"", "one");
}

void ExpectCount(ScenarioDriver& d, Args a) {
    int want;
    if (!ParseInt(a.back(), want) || want < 0)
        ScenarioDriver::Bad("expected a count, got \"" + a.back() + "\"");
    std::string text = Join(a, 1, a.size() - 1);
    int n = 0;
    for (auto& l : d.runtime().transcript().lines())
        if (l.kind == a[0] && (text.empty() || l.detail == text || l.detail.rfind(text + " ", 0) == 0)) ++n;
    if (n != want)
        ScenarioDriver::Fail(a.back() + " " + a[0] + (text.empty() ? "" : " \"" + text + "\"") + " line(s)",
                             std::to_string(n));
}

const bool registered = [] {
    ScenarioDriver::AddCommand("expect-line", {1, -1, ExpectLine});
    ScenarioDriver::AddCommand("expect-no-line", {1, -1, ExpectNoLine});
    ScenarioDriver::AddCommand("expect-count", {2, -1, ExpectCount});
    return true;
}();

}  // namespace
}  // namespace ws::app
