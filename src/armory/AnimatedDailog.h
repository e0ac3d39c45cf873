#pragma once
// A dialog that types its texts out one character at a time. Each activation restarts the
// current text from its first character; a tap completes the text or moves on to the next one.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace ws {

class AnimatedDailog : public Component {
public:
    static constexpr float kHandOverSpeed = 0.045f;

    Ref<Text> textArea;
    std::vector<std::string> Strings;
    float speed = 0.1f;      // seconds between two typing steps
    int StringIndex = 0;     // the text being typed; kept across activations
    int characterIndex = 0;  // how many characters the next step shows

    void OnEnable() override;
    void TextComplete();
    Routine DisplyTimer();

    // One typing step (what DisplyTimer does after each wait).
    void TypeStep();

private:
    bool HasText() const { return StringIndex >= 0 && StringIndex < int(Strings.size()); }
    bool IsLastText() const { return StringIndex >= int(Strings.size()) - 1; }
    void Show(std::string text);
};

}  // namespace ws
