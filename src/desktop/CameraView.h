#pragma once
// The first-person view of one frame: where the camera is, what it sees, and where a point of
// the world lands on screen.
#include <glm/glm.hpp>
#include <optional>

#include "platform/Math.h"
#include "platform/Object.h"

namespace ws::desktop {

struct CameraView {
    glm::mat4 view{1}, projection{1};
    glm::vec3 eye{0};
    float width = 1, height = 1;
    glm::vec4 planes[6];  // the frustum, planes facing inwards

    // The view from `camera` (the world is left-handed: +x right, +y up, +z forward).
    static CameraView From(const Transform& camera, float fovDegrees, float width, float height);
    // Window pixels from the top left and the distance along the view, or nothing behind the eye.
    std::optional<glm::vec3> Project(Vec3 world) const;
    bool SphereVisible(glm::vec3 centre, float radius) const;
};

}  // namespace ws::desktop
