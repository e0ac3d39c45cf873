/*
 * Builds the matrices and six inward-facing planes of a camera's view, which then place world
 * points in window pixels and reject spheres out of sight.
 */
#include "desktop/CameraView.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ws::desktop {

namespace {
glm::vec3 G(Vec3 v) { return {v.x, v.y, v.z}; }
}  // namespace

CameraView CameraView::From(const Transform& camera, float fovDegrees, float width, float height) {
    CameraView c;
    c.width = width;
    c.height = height;
    c.eye = G(camera.position());
    c.view = glm::lookAtLH(c.eye, c.eye + G(camera.forward()), G(camera.up()));
    c.projection =
        glm::perspectiveLH_NO(glm::radians(fovDegrees), width / std::max(height, 1.0f), 0.05f, 400.0f);
    // Transposed, so m[i] is a row of the combined matrix; row 3 plus or minus another row gives
    // one side of the clip volume.
    glm::mat4 m = glm::transpose(c.projection * c.view);
    c.planes[0] = m[3] + m[0];
    c.planes[1] = m[3] - m[0];
    c.planes[2] = m[3] + m[1];
    c.planes[3] = m[3] - m[1];
    c.planes[4] = m[3] + m[2];
    c.planes[5] = m[3] - m[2];
    // Unit normals make the dot product in SphereVisible a true distance, comparable with a
    // radius.
    for (auto& p : c.planes) p /= glm::length(glm::vec3(p));
    return c;
}

std::optional<glm::vec3> CameraView::Project(Vec3 world) const {
    glm::vec4 clip = projection * view * glm::vec4(G(world), 1);
    // Stopping at the near distance also keeps the division below away from zero.
    if (clip.w <= 0.05f) return std::nullopt;
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return glm::vec3((ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height, clip.w);
}

bool CameraView::SphereVisible(glm::vec3 centre, float radius) const {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

}  // namespace ws::desktop
