/*
 * Builds two GL programs, one that multiplies a texture by the vertex colour and one that uses the
 * colour alone. Both go through linkProgram with the same vertex shader, so they take the same
 * attributes and the same u_transform and differ only in their fragment source. A failure at any
 * step deletes what was made so far, writes the reason to error unless that is null, and returns
 * 0. The context must be current, and the caller owns the program it gets back.
 */
#include "gl/GlesShaders.h"

#include <vector>

namespace engine {
namespace {

// Positions arrive in design units; u_transform maps them to clip space (xy scale, zw offset).
constexpr const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_uv;
uniform vec4 u_transform;
varying lowp vec4 v_color;
varying highp vec2 v_uv;
void main() {
    gl_Position = vec4(a_position * u_transform.xy + u_transform.zw, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";

// A 2048-wide atlas needs more than mediump's 10 bits to address its texels.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying lowp vec4 v_color;
varying vec2 v_uv;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

// The shared vertex shader still writes v_uv; GLSL ES lets a fragment shader leave out a varying
// it does not read.
constexpr const char* kPlainFragmentShader = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

std::string infoLog(const GlesApi& gl, GLuint object, bool program) {
    GLint length = 0;
    if (program)
        gl.GetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        gl.GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the closing NUL in this length, so 1 means an empty log and 0 means none.
    if (length <= 1) return "no log";
    std::vector<char> text(size_t(length), '\0');
    if (program)
        gl.GetProgramInfoLog(object, length, nullptr, text.data());
    else
        gl.GetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

GLuint compile(const GlesApi& gl, GLenum kind, const char* source, std::string* error) {
    GLuint shader = gl.CreateShader(kind);
    if (!shader) {
        if (error) *error = "cannot make a shader";
        return 0;
    }
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log belongs to the shader object, so it has to be read before the delete below.
        if (error)
            *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     " shader does not compile: " + infoLog(gl, shader, false);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram(const GlesApi& gl, const char* fragmentSource, std::string* error) {
    const GLuint vertex = compile(gl, GL_VERTEX_SHADER, kVertexShader, error);
    if (!vertex) return 0;
    const GLuint fragment = compile(gl, GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        gl.DeleteShader(vertex);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    if (program) {
        gl.AttachShader(program, vertex);
        gl.AttachShader(program, fragment);
        // Bound slots take effect only at the next link, so this must come before LinkProgram.
        // Fixed slots let one vertex layout serve both programs.
        gl.BindAttribLocation(program, kPositionAttribute, "a_position");
        gl.BindAttribLocation(program, kColorAttribute, "a_color");
        gl.BindAttribLocation(program, kUvAttribute, "a_uv");
        gl.LinkProgram(program);
        GLint ok = GL_FALSE;
        gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            if (error) *error = "shaders do not link: " + infoLog(gl, program, true);
            gl.DeleteProgram(program);
            // The deleted name must not reach the caller; the function goes on so that both
            // shaders are still released.
            program = 0;
        }
    } else if (error) {
        *error = "cannot make a shader program";
    }
    // The program keeps them while it lives.
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    return program;
}

}  // namespace

GLuint linkSpriteProgram(const GlesApi& gl, std::string* error) { return linkProgram(gl, kFragmentShader, error); }

GLuint linkPlainProgram(const GlesApi& gl, std::string* error) { return linkProgram(gl, kPlainFragmentShader, error); }

}  // namespace engine
