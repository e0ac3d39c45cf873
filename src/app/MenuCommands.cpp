// Scenario command for checking screens from outside:
//   expect-picture PATH NAME   the Image on the live object PATH shows the picture NAME
#include <string>

#include "app/ScenarioDriver.h"
#include "platform/SceneObjects.h"
#include "platform/Widgets.h"

namespace ws::app {
namespace {

const bool registered = [] {
    using Args = const std::vector<std::string>&;
    ScenarioDriver::AddCommand("expect-picture",
                               {2, 2, [](ScenarioDriver&, Args a) {
                                    GameObject* g = FindObject(a[0]);
                                    if (!g || !g->activeInHierarchy())
                                        ScenarioDriver::Fail("a live object " + a[0], "none");
                                    Image* img = g->GetComponent<Image>();
                                    if (!img) ScenarioDriver::Fail(a[0] + " to carry an image", "none");
                                    if (img->sprite.name != a[1])
                                        ScenarioDriver::Fail(a[0] + " showing " + a[1],
                                                             "\"" + img->sprite.name + "\"");
                                }});
    return true;
}();

}  // namespace
}  // namespace ws::app
