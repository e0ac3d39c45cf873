// The `expect` forms that look for transcript lines. Searching forward starts after the line the
// last forward search matched for the same kind: one cursor per kind, kept by the driver and
// shared by every form (`expect event X` and `expect line event X` are the same search).
//   line KIND [TEXT]      a line `KIND TEXT` after that match; the cursor moves past it
//   no-line KIND [TEXT]   no such line after that match
//   count KIND [TEXT] N   exactly N lines of that kind in the whole run whose detail is TEXT or
//                         starts with the words of TEXT (`expect count create MedKit 1`)
//   event NAME · no-event NAME · log TEXT   short for line event, no-line event, line log
// `expect-line`, `expect-no-line` and `expect-count` are aliases kept for the scenario files.
#include <string>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"

namespace ws::app {
namespace {

using Args = const std::vector<std::string>&;
using D = ScenarioDriver;

void Count(D& d, Args a) {
    int want;
    if (!ParseInt(a.back(), want) || want < 0) D::Bad("expected a count, got \"" + a.back() + "\"");
    std::string text = D::Join(a, 1, a.size() - 1);
    int n = 0;
    for (auto& l : d.runtime().transcript().lines())
        if (l.kind == a[0] && (text.empty() || l.detail == text || l.detail.rfind(text + " ", 0) == 0)) ++n;
    if (n != want)
        D::Fail(a.back() + " " + a[0] + (text.empty() ? "" : " \"" + text + "\"") + " line(s)",
                std::to_string(n));
}

const bool registered = [] {
    D::AddExpectation("line", {1, -1, [](D& d, Args a) { d.ExpectLine(a[0], D::Join(a, 1)); }});
    D::AddExpectation("no-line", {1, -1, [](D& d, Args a) { d.ExpectNoLine(a[0], D::Join(a, 1)); }});
    D::AddExpectation("count", {2, -1, Count});
    D::AddExpectation("event", {1, -1, [](D& d, Args a) { d.ExpectLine("event", D::Join(a, 0)); }});
    D::AddExpectation("no-event", {1, -1, [](D& d, Args a) { d.ExpectNoLine("event", D::Join(a, 0)); }});
    D::AddExpectation("log", {1, -1, [](D& d, Args a) { d.ExpectLine("log", D::Join(a, 0)); }});
    D::AddAlias("expect-line", "line");
    D::AddAlias("expect-no-line", "no-line");
    D::AddAlias("expect-count", "count");
    return true;
}();

}  // namespace
}  // namespace ws::app
