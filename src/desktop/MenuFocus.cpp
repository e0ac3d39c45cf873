#include "desktop/MenuFocus.h"

#include <algorithm>
#include <cmath>

namespace ws::desktop {

namespace {

bool Focusable(const InterfacePass::Control& c) {
    if (const auto* b = dynamic_cast<const Button*>(c.widget)) return b->navigable;
    return dynamic_cast<const Slider*>(c.widget) != nullptr;
}

// Reading order: rows from the top (controls whose centres are within half a control's height
// share a row), left to right within a row.
bool Before(const InterfacePass::Control& a, const InterfacePass::Control& b) {
    const Vec2 pa = a.rect.Center(), pb = b.rect.Center();
    const float tolerance = std::min(a.rect.h, b.rect.h) / 2;
    if (std::fabs(pa.y - pb.y) > tolerance) return pa.y < pb.y;
    return pa.x < pb.x;
}

}  // namespace

const InterfacePass::Control* MenuFocus::Find(const std::vector<InterfacePass::Control>& controls) const {
    if (!focused_) return nullptr;
    for (const auto& c : controls)
        if (c.widget && c.widget->id() == focused_ && Focusable(c)) return &c;
    return nullptr;
}

bool MenuFocus::Move(const std::vector<InterfacePass::Control>& controls, Step step) {
    std::vector<const InterfacePass::Control*> order;
    for (const auto& c : controls)
        if (Focusable(c)) order.push_back(&c);
    if (order.empty()) {
        focused_ = {};
        return false;
    }
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return Before(*a, *b); });
    const InterfacePass::Control* current = Find(controls);
    // The first key press shows where the focus is before it moves it.
    if (!current || !shown_) {
        // Tab starts at the first control in reading order; the arrows and Enter at the screen's
        // main action, its largest control (PLAY), as a player's eye does.
        if (!current && step == Step::Next) current = order.front();
        if (!current && step == Step::Previous) current = order.back();
        if (!current) {
            current = order.front();
            for (const auto* c : order)
                if (c->rect.w * c->rect.h > current->rect.w * current->rect.h) current = c;
        }
        focused_ = current->widget->id();
        shown_ = true;
        return true;
    }
    const InterfacePass::Control* next = current;
    if (step == Step::Next || step == Step::Previous) {
        auto at = std::find(order.begin(), order.end(), current) - order.begin();
        const long n = long(order.size());
        next = order[size_t(((at + (step == Step::Next ? 1 : -1)) % n + n) % n)];
    } else {
        // The nearest control that way: distance along the step, plus twice the distance across
        // it unless the two overlap across it (a row below a wide button counts as straight
        // ahead), so a control in line wins over a nearer one off to the side.
        const Rect& a = current->rect;
        const Vec2 from = a.Center();
        float best = INFINITY;
        for (const auto* c : order) {
            if (c == current) continue;
            const Rect& b = c->rect;
            const Vec2 to = b.Center();
            const bool vertical = step == Step::Up || step == Step::Down;
            const float along = step == Step::Up     ? from.y - to.y
                                : step == Step::Down ? to.y - from.y
                                : step == Step::Left ? from.x - to.x
                                                     : to.x - from.x;
            if (along <= 1) continue;
            const bool inLine =
                vertical ? (b.x < a.x + a.w && a.x < b.x + b.w) : (b.y < a.y + a.h && a.y < b.y + b.h);
            const float across = inLine ? 0 : vertical ? std::fabs(to.x - from.x) : std::fabs(to.y - from.y);
            const float score = along + 2 * across;
            if (score < best) best = score, next = c;
        }
    }
    focused_ = next->widget->id();
    return true;
}

}  // namespace ws::desktop
