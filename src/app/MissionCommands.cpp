// Scenario commands that check what the wave spawners wrote to the transcript:
//   expect-spawn NAME MIN MAX   the next `spawn NAME health=H` line (after the last spawn line a
//                               forward search matched) has MIN <= H <= MAX
#include <string>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"

namespace ws::app {
namespace {

using Args = const std::vector<std::string>&;

float Number(const std::string& s) {
    float v = 0;
    if (!ParseFloat(s, v)) ScenarioDriver::Bad("expected a number, got \"" + s + "\"");
    return v;
}

void ExpectSpawn(ScenarioDriver& d, const std::string& name, float lo, float hi) {
    const auto& lines = d.runtime().transcript().lines();
    const std::string prefix = name + " health=";
    size_t& cursor = d.Cursor("spawn");
    for (size_t i = cursor; i < lines.size(); ++i) {
        if (lines[i].kind != "spawn" || lines[i].detail.rfind(prefix, 0) != 0) continue;
        cursor = i + 1;
        float h = 0;
        if (!ParseFloat(lines[i].detail.substr(prefix.size()), h))
            ScenarioDriver::Fail("a health value", "\"" + lines[i].detail + "\"");
        // The line rounds to two decimals.
        if (h < lo - 0.005f || h > hi + 0.005f)
            ScenarioDriver::Fail(name + " health within " + FormatFloat(lo) + " .. " + FormatFloat(hi),
                                 FormatFloat(h));
        return;
    }
    ScenarioDriver::Fail("spawn \"" + name + "\"", "none such");
}

const bool registered = [] {
    ScenarioDriver::AddCommand("expect-spawn", {3, 3, [](ScenarioDriver& d, Args a) {
                                                    ExpectSpawn(d, a[0], Number(a[1]), Number(a[2]));
                                                }});
    return true;
}();

}  // namespace
}  // namespace ws::app
