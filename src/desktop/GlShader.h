#pragma once
// One linked program from vertex and fragment source; the target's version line and precision
// (desktop/Gl.h) go in front of both, so each shader is written once for every target.
#include <cstdint>
#include <string>

namespace ws::desktop {

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // False with the compiler's or linker's message in `error`. `defines` (lines of "#define ...")
    // go after the version line, in front of both shaders: one source, several programs.
    bool Build(const char* vertex, const char* fragment, std::string& error, const char* defines = "");
    void Use() const;
    int Uniform(const char* name) const;

private:
    uint32_t program_ = 0;
};

}  // namespace ws::desktop
