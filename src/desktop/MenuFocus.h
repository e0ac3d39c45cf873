#pragma once
// The focus of the menus and dialogs for the keyboard and a controller: which button or slider
// the next Enter (or A) presses. It moves among the controls the last frame let the player reach
// (a dialog's buttons while it is up), by direction (the arrows, the d-pad, the stick) or in
// reading order (Tab, Shift+Tab). The interface draws a ring around it while it is shown: from
// the first such key until the mouse moves.
#include <vector>

#include "desktop/InterfacePass.h"

namespace ws::desktop {

class MenuFocus {
public:
    enum class Step { Up, Down, Left, Right, Next, Previous };

    // Moves the focus among `controls` (only their buttons and sliders count). With nothing
    // focused yet, or the focused control out of reach, the first step only shows the focus: on
    // the first control in reading order for Next, the last for Previous, else on the largest
    // (the screen's main action).
    // False when there is no control to focus.
    bool Move(const std::vector<InterfacePass::Control>& controls, Step step);
    // The focused control among `controls`, or null.
    const InterfacePass::Control* Find(const std::vector<InterfacePass::Control>& controls) const;
    ObjectId focused() const { return shown_ ? focused_ : ObjectId{}; }
    void Hide() { shown_ = false; }

private:
    ObjectId focused_;
    bool shown_ = false;
};

}  // namespace ws::desktop
