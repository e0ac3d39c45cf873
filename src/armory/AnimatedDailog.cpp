#include "armory/AnimatedDailog.h"

#include "armory/TextUnits.h"
#include "platform/Registry.h"

namespace ws {

void AnimatedDailog::OnEnable() {
    StartCoroutine(DisplyTimer());
    characterIndex = 0;
}

Routine AnimatedDailog::DisplyTimer() {
    while (true) {
        co_await Wait{speed};
        TypeStep();
    }
}

void AnimatedDailog::TypeStep() {
    if (!HasText()) return;
    const std::string& s = Strings[size_t(StringIndex)];
    int n = TextUnits::Length(s);
    if (characterIndex <= n) {
        Show(TextUnits::Prefix(s, characterIndex));
        ++characterIndex;
        return;
    }
    // The whole text has been on screen for one step: hand over to the next one, faster.
    if (!IsLastText()) {
        Show("");
        speed = kHandOverSpeed;
        ++StringIndex;
        characterIndex = 0;
    }
}

void AnimatedDailog::TextComplete() {
    if (!HasText()) return;
    int n = TextUnits::Length(Strings[size_t(StringIndex)]);
    // Not yet fully shown (the last step showed fewer than n characters): show it whole next.
    if (characterIndex <= n) {
        characterIndex = n;
    } else if (!IsLastText()) {
        ++StringIndex;
        characterIndex = 0;
    }
}

void AnimatedDailog::Show(std::string text) {
    if (Text* t = textArea.get()) t->text = std::move(text);
}

WS_REGISTER(AnimatedDailog, Component) {
    c.Field("textArea", &AnimatedDailog::textArea)
        .Field("Strings", &AnimatedDailog::Strings)
        .Field("speed", &AnimatedDailog::speed)
        .Field("StringIndex", &AnimatedDailog::StringIndex)
        .Field("characterIndex", &AnimatedDailog::characterIndex)
        .Op("TextComplete", &AnimatedDailog::TextComplete)
        .Op("DisplyTimer", &AnimatedDailog::DisplyTimer);
}

}  // namespace ws
