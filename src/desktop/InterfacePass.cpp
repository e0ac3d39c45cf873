#include "desktop/InterfacePass.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Runtime.h"
#include "kits/TouchControls.h"
#include "platform/RectTransform.h"

namespace ws::desktop {

namespace {

Color Scaled(Color c, float k, float alpha = 1) { return {c.r * k, c.g * k, c.b * k, c.a * alpha}; }
Color Rgb(int hex, float a = 1) {
    return {float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f,
            a};
}

bool IsCanvas(const GameObject& root) { return root.GetComponent<RectTransform>() != nullptr; }

// Degrees the object is turned about the view axis, clockwise on screen.
float ScreenAngle(const GameObject& go) {
    Vec3 right = go.transform().rotation() * Vec3::Right();
    return -std::atan2(right.y, right.x) * 180.0f / 3.14159265f;
}

// A panel over the whole of its parent that takes the pointer: a mission's pause panel, the
// tutorial, the settings screen, the ad's loading panel.
bool FullPanel(const GameObject& go) {
    const RectTransform* r = go.GetComponent<RectTransform>();
    return r && r->modal && r->anchorMin.x == 0 && r->anchorMin.y == 0 && r->anchorMax.x == 1 &&
           r->anchorMax.y == 1;
}

// The last such panel shown in drawing order from `go` on, else `top`.
const GameObject* LastFullPanel(const GameObject& go, const GameObject* top) {
    if (!go.activeSelf() || go.destroyed()) return top;
    if (FullPanel(go)) top = &go;
    for (const GameObject* child : go.children()) top = LastFullPanel(*child, top);
    return top;
}

bool Within(const GameObject* go, const GameObject& ancestor) {
    for (; go; go = go->parent())
        if (go == &ancestor) return true;
    return false;
}

}  // namespace

void InterfacePass::Draw(engine::Runtime& rt, float width, float height,
                         const std::optional<CameraView>& camera, const Pointer& pointer) {
    targets_.clear();
    stands_.clear();
    letters_.clear();
    covers_.clear();
    modal_ = crosshair_ = false;
    screen_ = {0, 0, width, height};
    const float scale = RectTransform::LayoutScale(width, height);
    if (camera) DrawWorldWidgets(rt, *camera, scale);
    topPanel_ = nullptr;
    for (GameObject* root : rt.world().Roots())
        if (!root->destroyed() && IsCanvas(*root)) topPanel_ = LastFullPanel(*root, topPanel_);
    for (GameObject* root : rt.world().Roots())
        if (!root->destroyed() && root->activeSelf() && IsCanvas(*root))
            DrawTree(*root, {0, 0, width, height}, scale, pointer, nullptr);
    if (pointer.focus)
        for (const Control& c : Reachable())
            if (c.widget->id() == pointer.focus) {
                DrawFocus(c.rect, scale);
                break;
            }
    r_.FlushQuads();
}

void InterfacePass::DrawFocus(const Rect& r, float scale) {
    // A bright frame just outside the control, over a dark one, so it reads on light and dark
    // panels alike.
    const float gap = 4 * scale, t = std::max(2.0f, 3 * scale);
    for (auto [pad, thick, colour] :
         {std::tuple{gap + t, t + 2, Rgb(0x000000, 0.6f)}, {gap, t, Rgb(0xffd24a, 1)}}) {
        const Rect o{r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
        r_.Quad({o.x, o.y, o.w, thick}, colour);
        r_.Quad({o.x, o.y + o.h - thick, o.w, thick}, colour);
        r_.Quad({o.x, o.y, thick, o.h}, colour);
        r_.Quad({o.x + o.w - thick, o.y, thick, o.h}, colour);
    }
}

void InterfacePass::DrawTree(GameObject& go, const Rect& parent, float scale, const Pointer& pointer,
                             Button* within) {
    if (!go.activeSelf() || go.destroyed()) return;
    const bool touchControl = go.GetComponent<TouchButton>() || go.GetComponent<TouchStick>();
    if (touchControl && !touch_) return;
    // Of the panels over the whole window only the last is shown: the pause panel hides the
    // tutorial under it, rather than mixing its title and buttons with the tutorial's.
    if (FullPanel(go) && !Within(topPanel_, go)) return;
    const RectTransform* layout = go.GetComponent<RectTransform>();
    Rect rect = layout ? layout->Place(parent, scale) : parent;
    if (layout && layout->modal) {
        modal_ = true;
        // A dialog smaller than the window dims what it covers, so the eye goes to it, and
        // everything drawn before it is out of the pointer's reach until it is answered.
        if (rect.w < screen_.w || rect.h < screen_.h) r_.Quad(screen_, Rgb(0x000000, 0.55f));
        targets_.push_back({nullptr, screen_});
    }
    Button* button = go.GetComponent<Button>();
    if (button && !button->enabled()) button = nullptr;
    const Image* img = go.GetComponent<Image>();
    if (img && img->enabled()) {
        DrawImage(*img, go, rect, scale, button, pointer);
        // Pictures on a button (its icon, its lock) are part of what the pointer presses.
        if (!button) targets_.back().widget = within;
    } else if (button) {
        // A button without a picture still looks like one.
        Image plain;
        DrawImage(plain, go, rect, scale, button, pointer);
    }
    if (const Slider* s = go.GetComponent<Slider>(); s && s->enabled()) {
        DrawSlider(*s, rect, scale);
        targets_.push_back({const_cast<Slider*>(s), rect});
    }
    if (const Text* t = go.GetComponent<Text>(); t && t->enabled())
        if (Rect ink = DrawText(*t, rect, scale); ink.w > 0) letters_.push_back({&go, ink});
    if (touchControl) DrawTouchControl(go, rect, scale);
    if (const ModelStand* stand = go.GetComponent<ModelStand>(); stand && stand->enabled() && stand_) {
        r_.FlushQuads();  // what is drawn so far lies behind the model
        if (stand_(rect)) stands_.push_back({rect, targets_.size()});
    }
    const float inner = layout ? layout->ChildScale(rect, scale) : scale;
    for (GameObject* child : go.children()) DrawTree(*child, rect, inner, pointer, button ? button : within);
}

void InterfacePass::DrawImage(const Image& img, const GameObject& go, const Rect& rect, float scale,
                              const Button* button, const Pointer& pointer) {
    SpriteLook look = looks_.For(img.sprite, button != nullptr);
    if (auto c = Color::Parse(img.color))
        look.color = {look.color.r * c->r, look.color.g * c->g, look.color.b * c->b, look.color.a * c->a};
    if (button) {
        targets_.push_back({const_cast<Button*>(button), rect});
        bool hovered = rect.Contains(pointer.at);
        if (!button->interactable)
            look.color = Scaled(look.color, 0.45f, 0.7f);
        else if (pointer.pressed.get() == button && hovered)
            look.color = Scaled(look.color, 0.72f);
        else if (hovered && !pointer.pressed)
            look.color = Scaled(look.color, 1.25f);
    } else {
        // A picture over a button keeps the pointer off it; an invisible one lets it through.
        targets_.push_back({nullptr, look.visible && img.raycastTarget ? rect : Rect{}});
    }
    if (!look.visible) return;
    if (look.outline) {
        crosshair_ = true;
        // The crosshair: four ticks round a dot, with a dark edge so it reads on any ground.
        Vec2 c = rect.Center();
        float len = std::max(6.0f, std::min(rect.w, rect.h) * 0.3f), th = std::max(2.0f, 2.5f * scale),
              gap = len * 0.6f;
        for (int pass = 0; pass < 2; ++pass) {
            Color col = pass == 0 ? Rgb(0x000000, 0.5f) : look.color;
            float e = pass == 0 ? 1.5f : 0;
            r_.Quad({c.x - gap - len - e, c.y - th / 2 - e, len + 2 * e, th + 2 * e}, col);
            r_.Quad({c.x + gap - e, c.y - th / 2 - e, len + 2 * e, th + 2 * e}, col);
            r_.Quad({c.x - th / 2 - e, c.y - gap - len - e, th + 2 * e, len + 2 * e}, col);
            r_.Quad({c.x - th / 2 - e, c.y + gap - e, th + 2 * e, len + 2 * e}, col);
            r_.Quad({c.x - th / 2 - e, c.y - th / 2 - e, th + 2 * e, th + 2 * e}, col);
        }
        return;
    }
    float angle = ScreenAngle(go);
    if (look.style == QuadStyle::Ring || look.style == QuadStyle::Disc) {
        float d = std::min(rect.w, rect.h);
        Vec2 c = rect.Center();
        r_.Quad({c.x - d / 2, c.y - d / 2, d, d}, look.color, look.style, 0, {}, {0, 0, 1, 1}, angle);
        return;
    }
    // A fill below 1 shows the left part of the picture (bars, timers).
    float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
    Rect shown{rect.x, rect.y, rect.w * fill, rect.h};
    r_.Quad(shown, look.color, QuadStyle::Fill, look.radius * scale, look.texture, {0, 0, fill, 1}, angle);
    // An opaque picture drawn after a text hides it.
    if ((look.texture || look.color.a > 0.97f) && angle == 0) covers_.push_back({shown, letters_.size()});
    if (!look.caption.empty() && !go.GetComponentInChildren<Text>(true)) {
        Text caption;
        caption.text = look.caption;
        caption.bold = true;
        caption.fontSize = std::min(34.0f, rect.h / scale * 0.42f);
        FitOnOneLine(caption, rect.w * 0.88f, scale);  // "MORE GAMES" on the menu's narrow buttons
        DrawText(caption, rect, scale);
    }
}

void InterfacePass::DrawSlider(const Slider& s, const Rect& r, float scale) {
    float span = s.maxValue - s.minValue;
    float f = span != 0 ? std::clamp((s.value - s.minValue) / span, 0.0f, 1.0f) : 0;
    float th = std::max(6.0f, r.h * 0.35f);
    Rect track{r.x, r.y + (r.h - th) / 2, r.w, th};
    // A track lighter than the panels and the dimmed world it sits on, so it shows on both.
    r_.Quad(track, Rgb(0x4a5262, 0.9f), QuadStyle::Fill, th / 2);
    r_.Quad({track.x, track.y, track.w * f, track.h}, Rgb(0xf0b429), QuadStyle::Fill, th / 2);
    float knob = std::max(th * 2, std::min(r.h, 28 * scale));
    r_.Quad({track.x + track.w * f - knob / 2, r.y + (r.h - knob) / 2, knob, knob}, Rgb(0xffffff),
            QuadStyle::Disc);
}

void InterfacePass::DrawBar(const Slider& s, const Rect& r) {
    // A health bar over a character: no knob (it is nothing to drag), and nothing at all once
    // empty, so no mark floats where a zombie fell.
    float span = s.maxValue - s.minValue;
    float f = span != 0 ? std::clamp((s.value - s.minValue) / span, 0.0f, 1.0f) : 0;
    if (f <= 0) return;
    const float edge = std::max(1.0f, r.h * 0.15f);
    r_.Quad({r.x - edge, r.y - edge, r.w + 2 * edge, r.h + 2 * edge}, Rgb(0x000000, 0.6f), QuadStyle::Fill,
            2);
    const Color fill = f > 0.5f ? Rgb(0x5fd068) : f > 0.25f ? Rgb(0xf0b429) : Rgb(0xe0453a);
    r_.Quad({r.x, r.y, r.w * f, r.h}, fill, QuadStyle::Fill, 1);
}

Rect InterfacePass::DrawText(const Text& t, const Rect& r, float scale) {
    int column = 1, row = 1;
    Text::AlignmentOf(t.alignment, column, row);
    Color c = Color::Parse(t.color).value_or(Color{});
    float px = t.fontSize * scale;
    // A drop shadow and, for light text, a thin dark outline keep it readable on any scene,
    // the pale desert as well as the night street.
    float d = std::max(1.0f, px * 0.06f);
    font_.Draw(r_, t.text, {r.x + d, r.y + d, r.w, r.h}, px, t.bold, column, row, {0, 0, 0, c.a * 0.7f});
    if (0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.5f) {
        float o = std::max(1.0f, px * 0.03f);
        for (auto [dx, dy] : {std::pair{-o, -o}, {o, -o}, {-o, o}, {o, o}})
            font_.Draw(r_, t.text, {r.x + dx, r.y + dy, r.w, r.h}, px, t.bold, column, row,
                       {0, 0, 0, c.a * 0.6f});
    }
    return font_.Draw(r_, t.text, r, px, t.bold, column, row, c);
}

void InterfacePass::DrawTouchControl(const GameObject& go, const Rect& r, float scale) {
    kits::OnScreenControls& screen = kits::TouchControls::Current().screen();
    float d = std::min(r.w, r.h);
    Vec2 c = r.Center();
    Rect disc{c.x - d / 2, c.y - d / 2, d, d};
    if (TouchStick* s = go.GetComponent<TouchStick>()) {
        targets_.push_back({s, r});
        r_.Quad(disc, Rgb(0xffffff, 0.14f), QuadStyle::Disc);
        Vec2 knob = c + Vec2{screen.Axis(s->axisX), -screen.Axis(s->axisY)} * (d / 2);
        float k = d * 0.38f;
        r_.Quad({knob.x - k / 2, knob.y - k / 2, k, k}, Rgb(0xffffff, 0.45f), QuadStyle::Disc);
        return;
    }
    TouchButton* b = go.GetComponent<TouchButton>();
    targets_.push_back({b, r});
    bool held = screen.Button(b->button);
    r_.Quad(disc, held ? Rgb(0xf0b429, 0.7f) : Rgb(0xffffff, 0.22f), QuadStyle::Disc);
    Text caption;
    caption.text = b->label.empty() ? b->button : b->label;
    caption.bold = true;
    caption.fontSize = std::min(26.0f, d / scale * 0.28f);
    FitOnOneLine(caption, d * 0.84f, scale);  // "RELOAD" inside its circle
    DrawText(caption, r, scale);
}

void InterfacePass::FitOnOneLine(Text& caption, float width, float scale) {
    const std::vector<FontAtlas::Line> lines =
        font_.Wrap(caption.text, caption.fontSize * scale, caption.bold, 1e9f);
    if (lines.size() == 1 && lines[0].width > width)
        caption.fontSize *= std::max(0.7f, width / lines[0].width);
}

void InterfacePass::DrawWorldWidgets(engine::Runtime& rt, const CameraView& cam, float scale) {
    for (const auto& goPtr : rt.world().Objects()) {
        GameObject& go = *goPtr;
        if (go.destroyed() || !go.activeInHierarchy()) continue;
        const Slider* s = go.GetComponent<Slider>();
        const Text* t = go.GetComponent<Text>();
        if (!s && !t) continue;  // pictures in the world (minimap markers) are not the view's
        const GameObject* root = &go;
        while (root->parent()) root = root->parent();
        if (IsCanvas(*root)) continue;
        auto at = cam.Project(go.transform().position());
        if (!at || at->z > 80) continue;
        // Sized as if a metre wide at the object's distance, never unreadably small.
        float metre = cam.height / (2 * std::tan(glm::radians(30.0f)) * at->z);
        float w = std::max(40 * scale, metre * 0.9f), h = std::max(8 * scale, metre * 0.12f);
        Rect rect{at->x - w / 2, at->y - h / 2, w, h};
        if (s) DrawBar(*s, rect);
        if (t && t->isActiveAndEnabled()) {
            Text copy;
            copy.text = t->text;
            copy.color = t->color;
            copy.bold = true;
            copy.fontSize = std::clamp(metre * 0.25f / scale, 14.0f, 40.0f);
            DrawText(copy, {at->x - 150 * scale, at->y - 30 * scale, 300 * scale, 60 * scale}, scale);
        }
    }
}

std::vector<InterfacePass::Control> InterfacePass::Reachable() const {
    std::vector<Control> out;
    for (size_t i = 0; i < targets_.size(); ++i) {
        const Target& t = targets_[i];
        const Component* c = t.widget.get();
        if (!c || t.rect.w <= 0 || t.rect.h <= 0) continue;
        // Tried where the window shows it: the middle of its part inside the window, or the
        // nearest point of the window for one wholly outside (a panel over the window still
        // keeps the pointer off it there).
        const float x0 = std::clamp(t.rect.x, screen_.x, screen_.x + screen_.w - 1),
                    x1 = std::clamp(t.rect.x + t.rect.w, screen_.x + 1, screen_.x + screen_.w),
                    y0 = std::clamp(t.rect.y, screen_.y, screen_.y + screen_.h - 1),
                    y1 = std::clamp(t.rect.y + t.rect.h, screen_.y + 1, screen_.y + screen_.h);
        Hit h = At({(x0 + x1) / 2, (y0 + y1) / 2});
        const Component* got = h.button        ? static_cast<const Component*>(h.button)
                               : h.slider      ? static_cast<const Component*>(h.slider)
                               : h.touchButton ? static_cast<const Component*>(h.touchButton)
                                               : static_cast<const Component*>(h.stick);
        if (got == c && (out.empty() || out.back().widget != c)) out.push_back({c, t.rect, i});
    }
    return out;
}

std::vector<std::pair<Rect, InterfacePass::Control>> InterfacePass::ModelsOverControls() const {
    std::vector<std::pair<Rect, Control>> out;
    const std::vector<Control> controls = Reachable();
    for (const Stand& s : stands_)
        for (const Control& c : controls)
            if (c.order < s.below && s.rect.Overlaps(c.rect)) out.push_back({s.rect, c});
    return out;
}

std::vector<std::pair<const GameObject*, Rect>> InterfacePass::CutByTheEdge() const {
    // Half a pixel of slack: rounding puts a letter flush with the edge a hair over it.
    const Rect inside{screen_.x - 0.5f, screen_.y - 0.5f, screen_.w + 1, screen_.h + 1};
    auto within = [&](const Rect& r) {
        return r.x >= inside.x && r.y >= inside.y && r.x + r.w <= inside.x + inside.w &&
               r.y + r.h <= inside.y + inside.h;
    };
    std::vector<std::pair<const GameObject*, Rect>> out;
    for (const Control& c : Reachable())
        if (!within(c.rect)) out.push_back({&c.widget->gameObject(), c.rect});
    for (const auto& [go, ink] : letters_)
        if (!within(ink) && go) out.push_back({go.get(), ink});
    return out;
}

std::vector<std::pair<const GameObject*, const GameObject*>> InterfacePass::LettersOverlapping() const {
    // A pixel of slack each way: the letters of two lines set close may touch at their edges.
    auto over = [](const Rect& a, const Rect& b) {
        return a.x + 1 < b.x + b.w && b.x + 1 < a.x + a.w && a.y + 1 < b.y + b.h && b.y + 1 < a.y + a.h;
    };
    // Letters an opaque picture drawn after them covers whole (a menu under the settings screen)
    // are not seen; those under a dimmed backdrop are.
    auto seen = [&](size_t i) {
        const Rect& r = letters_[i].second;
        for (const auto& [c, below] : covers_)
            if (below > i && r.x >= c.x && r.y >= c.y && r.x + r.w <= c.x + c.w && r.y + r.h <= c.y + c.h)
                return false;
        return letters_[i].first.get() != nullptr;
    };
    std::vector<std::pair<const GameObject*, const GameObject*>> out;
    for (size_t i = 0; i < letters_.size(); ++i)
        for (size_t j = i + 1; j < letters_.size(); ++j)
            if (over(letters_[i].second, letters_[j].second) && seen(i) && seen(j))
                out.push_back({letters_[i].first.get(), letters_[j].first.get()});
    return out;
}

InterfacePass::Hit InterfacePass::At(Vec2 p) const {
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
        if (!it->rect.Contains(p)) continue;
        Hit h;
        Component* c = it->widget.get();
        if (!c) {
            if (it->widget.id()) continue;  // a widget that went away since the frame was drawn
            return h;                       // a picture above anything clickable
        }
        h.button = dynamic_cast<Button*>(c);
        h.slider = dynamic_cast<Slider*>(c);
        h.touchButton = dynamic_cast<TouchButton*>(c);
        h.stick = dynamic_cast<TouchStick*>(c);
        h.rect = it->rect;
        return h;
    }
    return {};
}

}  // namespace ws::desktop
