/*
 * Gathers one frame's view of the scene in stages and stops early when the rest is not needed.
 * Without a camera the look keeps its defaults, and under a full-screen ad the view stays unset,
 * so users must check it.
 */
#include "desktop/FrameView.h"

#include "desktop/AdSurfacePass.h"
#include "engine/Runtime.h"
#include "platform/CharacterKit.h"

namespace ws::desktop {

GameObject* FrameView::FindCamera(engine::Runtime& rt) {
    for (const auto& go : rt.world().Objects())
        if (!go->destroyed() && go->CompareTag("MainCamera") && go->activeInHierarchy()) return go.get();
    return nullptr;
}

FrameView FrameView::Of(engine::Runtime& rt, int width, int height) {
    FrameView v;
    v.width = float(width);
    v.height = float(height);
    v.covered = AdSurfacePass::FullScreenAdUp();
    v.camera = FindCamera(rt);
    if (!v.camera) return v;
    v.look = WorldLook::Of(rt);
    GameObject* body = v.camera->parent();
    while (body && body->parent()) body = body->parent();
    v.body = body;
    if (v.covered) return v;
    float fov = 60;
    // Holding zoom narrows the field of view from 60 to 35, which magnifies the picture.
    if (const auto* player = body ? body->GetComponent<PlayerCharacter>() : nullptr)
        if (player->input.zoomHold) fov = 35;
    v.view = CameraView::From(v.camera->transform(), fov, v.width, v.height);
    return v;
}

}  // namespace ws::desktop
