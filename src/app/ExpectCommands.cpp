// The `expect` forms that look at the game's state, and `dump`. Each form is a row of the
// expectation table (`expect FORM ARGS...`); the transcript forms are in TranscriptCommands.cpp.
//   scene NAME · scene-index N · time-scale V          the active scene, its index, the time scale
//   int KEY V · float KEY V · missing KEY                store entries
//   static Class.field V · field Class.field V           registered fields
//   shown Class.field · hidden Class.field               the object a reference field points at
//   text Class.field TEXT                                the text widget a reference points at
//   picture Class.field set|none · picture PATH NAME     pictures (`expect-picture` is an alias)
#include <cmath>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "platform/SceneObjects.h"
#include "platform/Widgets.h"

namespace ws::app {
namespace {

using Args = const std::vector<std::string>&;
using D = ScenarioDriver;

int Int(const std::string& s) {
    int v;
    if (!ParseInt(s, v)) D::Bad("expected a whole number, got \"" + s + "\"");
    return v;
}

float Float(const std::string& s) {
    float v;
    if (!ParseFloat(s, v)) D::Bad("expected a number, got \"" + s + "\"");
    return v;
}

Text* TextAt(D& d, const std::string& member) {
    GameObject* g = D::ObjectOf(d.RefTarget(member));
    return g ? g->GetComponent<Text>() : nullptr;
}

void Scene(D& d, Args a) {
    if (d.runtime().activeScene() != a[0]) D::Fail("scene " + a[0], d.runtime().activeScene());
}

void SceneIndex(D& d, Args a) {
    int i = Int(a[0]);
    if (d.runtime().activeIndex() != i)
        D::Fail("scene index " + a[0], std::to_string(d.runtime().activeIndex()));
}

void TimeScale(D& d, Args a) {
    float v = Float(a[0]);
    if (std::fabs(d.runtime().time.scale - v) > 1e-4f)
        D::Fail("time scale " + a[0], FormatFloat(d.runtime().time.scale));
}

void StoredInt(D& d, Args a) {
    int v = Int(a[1]);
    auto& prefs = d.runtime().prefs();
    if (!prefs.HasKey(a[0]) && v != 0) D::Fail(a[0] + " = " + a[1], "missing");
    if (prefs.GetInt(a[0]) != v) D::Fail(a[0] + " = " + a[1], std::to_string(prefs.GetInt(a[0])));
}

void StoredFloat(D& d, Args a) {
    float v = Float(a[1]);
    float got = d.runtime().prefs().GetFloat(a[0]);
    if (std::fabs(got - v) > 1e-4f) D::Fail(a[0] + " = " + a[1], FormatFloat(got));
}

void Missing(D& d, Args a) {
    auto& prefs = d.runtime().prefs();
    if (prefs.HasKey(a[0]))
        D::Fail(a[0] + " missing", "an entry (int " + std::to_string(prefs.GetInt(a[0])) + ", float " +
                                       FormatFloat(prefs.GetFloat(a[0])) + ")");
}

void FieldIs(const D::FieldRef& f, Args a) {
    std::string err, expected = D::Join(a, 1);
    bool ok = MatchValue(*f.type, f.addr, expected, err);
    if (!err.empty()) D::Bad("expected " + err + ", got \"" + expected + "\"");
    if (!ok) D::Fail(a[0] + " = " + expected, FormatValue(*f.type, f.addr));
}

void Shown(D& d, Args a, bool want) {
    GameObject* g = D::ObjectOf(d.RefTarget(a[0]));
    bool shown = g && g->activeInHierarchy();
    if (shown != want)
        D::Fail(a[0] + (want ? " shown" : " hidden"), g ? (shown ? "shown" : "hidden") : "none");
}

void TextIs(D& d, Args a) {
    Text* t = TextAt(d, a[0]);
    if (!t) D::Fail(a[0] + " to be a text", "none");
    std::string want = D::Join(a, 1);
    if (t->text != want) D::Fail("text \"" + want + "\"", "\"" + t->text + "\"");
}

// `set`: a picture is there and shown (an image must also be live and enabled); `none`: not.
void FieldPicture(D& d, Args a) {
    if (a[1] != "set" && a[1] != "none") D::Bad("expected set or none, got \"" + a[1] + "\"");
    D::FieldRef f = d.ComponentField(a[0]);
    const Sprite* s = nullptr;
    const Image* img = nullptr;
    if (f.type->kind == Kind::Sprite) {
        s = static_cast<const Sprite*>(f.addr);
    } else if (f.type->kind == Kind::ObjectRef || f.type->kind == Kind::ComponentRef) {
        GameObject* g = D::ObjectOf(f.type->getRef(f.addr));
        img = g ? g->GetComponent<Image>() : nullptr;
        if (!img) D::Fail(a[0] + " to be an image", "none");
        s = &img->sprite;
    } else {
        D::Bad("\"" + a[0] + "\" is neither a picture nor a reference to an image");
    }
    bool drawn = img ? img->isActiveAndEnabled() : true;
    std::string got = s->empty() ? "no picture"
                      : s->rgba
                          ? "a " + std::to_string(s->width) + "x" + std::to_string(s->height) + " picture"
                          : "picture " + s->name;
    if (!s->empty() && !drawn) got += ", not shown";
    if ((!s->empty() && drawn) != (a[1] == "set")) D::Fail(a[0] + " picture " + a[1], got);
}

// The Image on the live object at PATH shows the picture NAME.
void ObjectPicture(Args a) {
    GameObject* g = FindObject(a[0]);
    if (!g || !g->activeInHierarchy()) D::Fail("a live object " + a[0], "none");
    Image* img = g->GetComponent<Image>();
    if (!img) D::Fail(a[0] + " to carry an image", "none");
    if (img->sprite.name != a[1]) D::Fail(a[0] + " showing " + a[1], "\"" + img->sprite.name + "\"");
}

// `Class.field` when it names a registered class, else an object's name or path.
void Picture(D& d, Args a) {
    auto dot = a[0].find('.');
    if (dot != std::string::npos && Registry::Get().Find(a[0].substr(0, dot)))
        FieldPicture(d, a);
    else
        ObjectPicture(a);
}

void Dump(D& d, Args a) {
    const std::string& what = a[0];
    auto& rt = d.runtime();
    if (what == "int")
        d.Value(a[1], std::to_string(rt.prefs().GetInt(a[1])));
    else if (what == "float")
        d.Value(a[1], FormatFloat(rt.prefs().GetFloat(a[1])));
    else if (what == "static" || what == "field") {
        D::FieldRef f = what == "static" ? d.StaticField(a[1]) : d.ComponentField(a[1]);
        d.Value(a[1], FormatValue(*f.type, f.addr));
    } else if (what == "text") {
        Text* t = TextAt(d, a[1]);
        d.Value(a[1], t ? t->text : "none");
    } else
        D::Bad("unknown dump \"" + what + "\"");
}

const bool registered = [] {
    D::AddExpectation("scene", {1, 1, Scene});
    D::AddExpectation("scene-index", {1, 1, SceneIndex});
    D::AddExpectation("time-scale", {1, 1, TimeScale});
    D::AddExpectation("int", {2, 2, StoredInt});
    D::AddExpectation("float", {2, 2, StoredFloat});
    D::AddExpectation("missing", {1, 1, Missing});
    D::AddExpectation("static", {2, -1, [](D& d, Args a) { FieldIs(d.StaticField(a[0]), a); }});
    D::AddExpectation("field", {2, -1, [](D& d, Args a) { FieldIs(d.ComponentField(a[0]), a); }});
    D::AddExpectation("shown", {1, 1, [](D& d, Args a) { Shown(d, a, true); }});
    D::AddExpectation("hidden", {1, 1, [](D& d, Args a) { Shown(d, a, false); }});
    D::AddExpectation("text", {2, -1, TextIs});
    D::AddExpectation("picture", {2, 2, Picture});
    D::AddAlias("expect-picture", "picture");
    D::AddCommand("dump", {2, 2, Dump});
    return true;
}();

}  // namespace
}  // namespace ws::app
