#pragma once
// The minimap kit's marker: an icon that follows its object on the minimap until the object
// is sent the message "hide" (a soldier's death does so).
#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class MinimapMarker : public Component {
public:
    Ref<GameObject> markerImage;  // the icon; a child object named "Marker" when empty

    void Awake() override;
    // The "hide" message.
    void hide();
};

}  // namespace ws
