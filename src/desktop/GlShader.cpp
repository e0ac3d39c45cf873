/*
 * Compiles a vertex and a fragment stage from source and links them into one GL program, which the
 * object owns and deletes. Build must succeed before Use or Uniform, and a GL context must be
 * current throughout, destruction included.
 */
#include "desktop/GlShader.h"

#include "desktop/Gl.h"

namespace ws::desktop {

namespace {
GLuint Compile(GLenum kind, const char* defines, const char* src, std::string& error) {
    GLuint s = glCreateShader(kind);
    // GL joins the parts in order; the prelude leads because a #version line must precede all
    // other code.
    const char* parts[3] = {ShaderPrelude(), defines, src};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

void GlShader::Use() const { glUseProgram(program_); }

// Gives -1 for a name the linked program doesn't use; glUniform calls silently ignore that
// location.
int GlShader::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

bool GlShader::Build(const char* vertex, const char* fragment, std::string& error, const char* defines) {
    GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertex, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Still attached, the shaders are only marked here and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        // The failed program stays in program_ for the destructor to delete.
        return false;
    }
    return true;
}

}  // namespace ws::desktop
