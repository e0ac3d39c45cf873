// Scenario commands that act on the game as the player or a test set-up would: calls by name,
// button presses, keys, and writes to the store and to static fields.
//   call Class.Method [ARG ...] · click NAME · key escape|delete
//   set-int KEY V · set-float KEY V · wipe-prefs · set-static Class.field V · set-field Class.field V
#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "platform/SceneObjects.h"
#include "platform/Widgets.h"

namespace ws::app {
namespace {

using Args = const std::vector<std::string>&;

void Call(ScenarioDriver& d, Args a) {
    auto [clsName, method] = ScenarioDriver::SplitMember(a[0]);
    const ClassInfo& cls = d.ClassNamed(clsName);
    std::vector<std::string> texts(a.begin() + 1, a.end());
    CallResult why;
    const OpDesc* op = Registry::Get().FindCall(cls, method, int(texts.size()), &why);
    if (!op && why.error == CallError::NoSuchOperation)
        ScenarioDriver::Bad("unknown operation \"" + a[0] + "\"");
    if (!op)
        ScenarioDriver::Bad(a[0] + " takes " + why.expected + " argument(s), got " +
                            std::to_string(texts.size()));
    OpArgs args;
    for (size_t i = 0; i < texts.size(); ++i) args.push_back(d.ToArg(op->params[i], texts[i]));
    // On the live component's own class, which may bind the name itself.
    CallResult r = op->isStatic ? Registry::Get().Call(*op, nullptr, args)
                                : Registry::Get().Call(d.LiveComponent(cls), method, args);
    if (!r) ScenarioDriver::Bad(r.message);
}

void Click(ScenarioDriver&, Args a) {
    bool path = a[0].find('/') != std::string::npos;
    for (Component* comp : detail::AllComponents()) {
        auto* b = dynamic_cast<Button*>(comp);
        if (!b || !b->gameObject().activeInHierarchy()) continue;
        if ((path ? b->gameObject().Path() : b->gameObject().name()) != a[0]) continue;
        // A press on a button that is not interactable does nothing, as a real tap.
        b->Click();
        return;
    }
    ScenarioDriver::Fail("a shown button named " + a[0], "none");
}

void Key(ScenarioDriver& d, Args a) {
    if (a[0] == "escape")
        d.runtime().PressKey(Input::Key::Escape);
    else if (a[0] == "delete")
        d.runtime().PressKey(Input::Key::Delete);
    else
        ScenarioDriver::Bad("expected escape or delete, got \"" + a[0] + "\"");
}

void SetInt(ScenarioDriver& d, Args a) {
    int v;
    if (!ParseInt(a[1], v)) ScenarioDriver::Bad("expected a whole number, got \"" + a[1] + "\"");
    d.runtime().prefs().SetInt(a[0], v);
}

void SetFloat(ScenarioDriver& d, Args a) {
    float v;
    if (!ParseFloat(a[1], v)) ScenarioDriver::Bad("expected a number, got \"" + a[1] + "\"");
    d.runtime().prefs().SetFloat(a[0], v);
}

void SetStatic(ScenarioDriver& d, Args a) {
    ScenarioDriver::FieldRef f = d.StaticField(a[0]);
    std::string err, text = ScenarioDriver::Join(a, 1);
    if (!ParseValue(*f.type, f.addr, text, err))
        ScenarioDriver::Bad("expected " + err + ", got \"" + text + "\"");
}

// A field of the first live component of the class (a test's set-up: a gun's damage).
void SetField(ScenarioDriver& d, Args a) {
    ScenarioDriver::FieldRef f = d.ComponentField(a[0]);
    std::string err, text = ScenarioDriver::Join(a, 1);
    if (!ParseValue(*f.type, f.addr, text, err))
        ScenarioDriver::Bad("expected " + err + ", got \"" + text + "\"");
}

const bool registered = [] {
    ScenarioDriver::AddCommand("call", {1, -1, Call});
    ScenarioDriver::AddCommand("click", {1, 1, Click});
    ScenarioDriver::AddCommand("key", {1, 1, Key});
    ScenarioDriver::AddCommand("set-int", {2, 2, SetInt});
    ScenarioDriver::AddCommand("set-float", {2, 2, SetFloat});
    ScenarioDriver::AddCommand("wipe-prefs",
                               {0, 0, [](ScenarioDriver& d, Args) { d.runtime().prefs().DeleteAll(); }});
    ScenarioDriver::AddCommand("set-static", {2, -1, SetStatic});
    ScenarioDriver::AddCommand("set-field", {2, -1, SetField});
    return true;
}();

}  // namespace
}  // namespace ws::app
