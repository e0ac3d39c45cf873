#pragma once
// The OpenGL API of the target: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES 3.0
// (WebGL 2) in the browser. Only the renderer's own units include this; the rest of the front-end
// sees textures and meshes as opaque handles (desktop/RenderHandles.h).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace ws::desktop {

// What every shader of the renderer starts with: the language version and, on OpenGL ES, the
// precision of floats (high: world positions run to hundreds of metres) and of samplers.
inline const char* ShaderPrelude() {
#ifdef __EMSCRIPTEN__
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n";
#else
    return "#version 330 core\n";
#endif
}

}  // namespace ws::desktop
