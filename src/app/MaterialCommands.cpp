// Scenario command for what a model shows:
//   expect-texture OBJECT NAME   the "_MainTex" picture of OBJECT's material is NAME ("none" for
//                                no picture); OBJECT (a name or a Root/Child path) carries either
//                                a Renderer, whose shared material is read, or a Material.
#include <string>

#include "app/ScenarioDriver.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/SceneObjects.h"

namespace ws::app {
namespace {

// Hidden objects count too: a gun model is usually hidden while another gun is shown.
GameObject* ObjectNamed(const std::string& nameOrPath) {
    bool isPath = nameOrPath.find('/') != std::string::npos;
    for (Component* c : detail::AllComponents()) {
        GameObject& g = c->gameObject();
        if ((isPath ? g.Path() : g.name()) == nameOrPath) return &g;
    }
    return nullptr;
}

const Material* MaterialOf(const std::string& object) {
    GameObject* g = ObjectNamed(object);
    if (!g) ScenarioDriver::Fail("an object named " + object, "none");
    if (auto* r = g->GetComponent<Renderer>()) {
        if (!r->sharedMaterial) ScenarioDriver::Fail(object + " to have a material", "none");
        return r->sharedMaterial.get();
    }
    if (auto* m = g->GetComponent<Material>()) return m;
    ScenarioDriver::Fail(object + " to have a Renderer or a Material", "neither");
}

const bool registered = [] {
    using Args = const std::vector<std::string>&;
    ScenarioDriver::AddCommand(
        "expect-texture", {2, 2, [](ScenarioDriver&, Args a) {
                               const Material* m = MaterialOf(a[0]);
                               std::string got = m->mainTexture.name.empty() ? "none" : m->mainTexture.name;
                               if (got != a[1]) ScenarioDriver::Fail(a[0] + " showing " + a[1], got);
                           }});
    return true;
}();

}  // namespace
}  // namespace ws::app
