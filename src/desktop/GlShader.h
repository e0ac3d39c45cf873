#pragma once
// One linked OpenGL program from vertex and fragment source.
#include <epoxy/gl.h>

#include <string>

namespace ws::desktop {

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // False with the compiler's or linker's message in `error`.
    bool Build(const char* vertex, const char* fragment, std::string& error);
    void Use() const { glUseProgram(program_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

}  // namespace ws::desktop
