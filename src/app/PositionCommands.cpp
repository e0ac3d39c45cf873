// Scenario command for where things stand:
//   expect-distance A B MIN MAX   the live objects A and B (names or Root/Child paths) are between
//                                 MIN and MAX units apart on the ground (height left out)
#include <cmath>
#include <string>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "platform/SceneObjects.h"

namespace ws::app {
namespace {

Vec3 PositionOf(const std::string& nameOrPath) {
    GameObject* g = FindObject(nameOrPath);
    if (!g) ScenarioDriver::Fail("a shown object named " + nameOrPath, "none");
    return g->transform().position();
}

const bool registered = [] {
    using Args = const std::vector<std::string>&;
    ScenarioDriver::AddCommand(
        "expect-distance",
        {4, 4, [](ScenarioDriver&, Args a) {
             float lo = 0, hi = 0;
             if (!ParseFloat(a[2], lo) || !ParseFloat(a[3], hi))
                 ScenarioDriver::Bad("expected MIN and MAX distances, got \"" + a[2] + "\" \"" + a[3] + "\"");
             Vec3 p = PositionOf(a[0]), q = PositionOf(a[1]);
             float d = std::hypot(p.x - q.x, p.z - q.z);
             if (d < lo || d > hi)
                 ScenarioDriver::Fail(a[0] + " and " + a[1] + " " + a[2] + " to " + a[3] + " apart",
                                      std::to_string(d));
         }});
    return true;
}();

}  // namespace
}  // namespace ws::app
