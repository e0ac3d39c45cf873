// Scenario commands for checking screens from outside:
//   expect-line KIND TEXT      a transcript line `KIND TEXT` after the last one matched by this
//                              command for that kind ("show Canvas/ExitDialogue")
//   expect-no-line KIND TEXT   no such line after that match
//   expect-count KIND TEXT N   exactly N such lines in the whole run
//   (TEXT may be left out for lines without detail, e.g. `expect-line quit`)
//   expect-picture PATH NAME   the Image on the live object PATH shows the picture NAME
#include <map>
#include <string>

#include "app/ScenarioDriver.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace ws::app {
namespace {

std::string Join(const std::vector<std::string>& a, size_t from) {
    std::string s;
    for (size_t i = from; i < a.size(); ++i) s += (i > from ? " " : "") + a[i];
    return s;
}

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

size_t Find(ScenarioDriver& d, const std::string& kind, const std::string& detail, size_t from) {
    const auto& lines = d.runtime().transcript().lines();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].kind == kind && lines[i].detail == detail) return i;
    return std::string::npos;
}

const bool registered = [] {
    using Args = const std::vector<std::string>&;
    ScenarioDriver::AddCommand("expect-line", {1, -1, [](ScenarioDriver& d, Args a) {
                                   std::string detail = Join(a, 1);
                                   size_t at = Find(d, a[0], detail, Cursor(d, a[0]));
                                   if (at == std::string::npos) ScenarioDriver::Fail(a[0] + " \"" + detail + "\"", "none such");
                                   Cursor(d, a[0]) = at + 1;
                               }});
    ScenarioDriver::AddCommand("expect-no-line", {1, -1, [](ScenarioDriver& d, Args a) {
                                   std::string detail = Join(a, 1);
                                   if (Find(d, a[0], detail, Cursor(d, a[0])) != std::string::npos)
                                       ScenarioDriver::Fail("no " + a[0] + " \"" + detail + "\"", "one");
                               }});
    ScenarioDriver::AddCommand("expect-count", {2, -1, [](ScenarioDriver& d, Args a) {
                                   int want = 0;
                                   try {
                                       want = std::stoi(a.back());
                                   } catch (...) {
                                       ScenarioDriver::Bad("expected a count, got \"" + a.back() + "\"");
                                   }
                                   std::vector<std::string> mid(a.begin(), a.end() - 1);
                                   std::string detail = Join(mid, 1);
                                   int n = 0;
                                   for (auto& l : d.runtime().transcript().lines()) n += l.kind == a[0] && l.detail == detail;
                                   if (n != want)
                                       ScenarioDriver::Fail(a.back() + " " + a[0] + " \"" + detail + "\" line(s)", std::to_string(n));
                               }});
    ScenarioDriver::AddCommand("expect-picture", {2, 2, [](ScenarioDriver&, Args a) {
                                   GameObject* g = FindObject(a[0]);
                                   if (!g || !g->activeInHierarchy()) ScenarioDriver::Fail("a live object " + a[0], "none");
                                   Image* img = g->GetComponent<Image>();
                                   if (!img) ScenarioDriver::Fail(a[0] + " to carry an image", "none");
                                   if (img->sprite.name != a[1])
                                       ScenarioDriver::Fail(a[0] + " showing " + a[1], "\"" + img->sprite.name + "\"");
                               }});
    return true;
}();

}  // namespace
}  // namespace ws::app
