/*
 * Puts the next tip into the Text on its own object each time it is enabled.
 */
#include "flow/LoadingTip.h"

#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace ws {

void LoadingTip::OnEnable() {
    Text* t = gameObject().GetComponent<Text>();
    if (!t || tips.empty()) return;
    // The modulo wraps the ever-growing counter: 7 with 3 tips picks index 1.
    t->text = "TIP:  " + tips[next_++ % tips.size()];
}

WS_REGISTER(LoadingTip, Component) { c.Field("tips", &LoadingTip::tips); }

}  // namespace ws
