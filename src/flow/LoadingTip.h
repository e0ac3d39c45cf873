#pragma once
// A tip on a loading panel: each time the panel shows, the next line of its list (scene data),
// so a player waiting for a mission learns something new about the game each time.
#include <string>
#include <vector>

#include "platform/Component.h"

namespace ws {

class LoadingTip : public Component {
public:
    std::vector<std::string> tips;

    void OnEnable() override;

private:
    static inline size_t next_ = 0;  // across scenes: the tips go round in order
};

}  // namespace ws
