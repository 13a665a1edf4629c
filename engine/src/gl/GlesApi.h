/*
 * Holds the GL function pointers in one copyable table driven by a single macro list. The list is
 * expanded twice: here into null members, and in GlesApi.cpp into the lookups that fill them. load
 * must succeed before any member is called, and every listed function is required, so one missing
 * name fails the whole load. Code then calls through the table, as in gl_.Clear(...), in place of
 * the global glClear.
 */
#pragma once
// The OpenGL ES 2.0 entry points the GL backend uses, fetched at run time from whoever made the
// context (SDL on the desktop and in the page), so the engine links no GL library of its own.
#include <functional>
#include <string>

// Must stand before the include: it makes gl2.h leave out its function prototypes and keep the
// types, constants and PFN typedefs. A file that calls glClear directly by mistake then fails to
// compile here instead of at link time, unless something else declares it.
#define GL_GLES_PROTOTYPES 0
#include <GLES2/gl2.h>

namespace engine {

// A plain set of pointers, so a copy is cheap and independent of its source; GlesRenderBackend
// keeps its own and replaces it in contextRestored. The pointers belong to the context they were
// looked up for, so a new context may need a freshly loaded table.
struct GlesApi {
// To add a function, add one X line with its PFN type and its name without the gl prefix; the
// member and its lookup both follow from it. The type must match the name, since load casts the
// address without any check. Each line but the last needs its backslash. The macro stays defined
// after the struct because GlesApi.cpp expands it again.
#define TALLOWBRINE_GLES_FUNCTIONS(X)                                                                      \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                              \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                    \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                    \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                          \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                  \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                      \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                    \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                              \
    X(PFNGLCLEARPROC, Clear)                                                                              \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                    \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                              \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                              \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                              \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                              \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                            \
    X(PFNGLDISABLEPROC, Disable)                                                                          \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                \
    X(PFNGLENABLEPROC, Enable)                                                                            \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                          \
    X(PFNGLFINISHPROC, Finish)                                                                            \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                    \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                  \
    X(PFNGLGETERRORPROC, GetError)                                                                        \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                      \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                        \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                  \
    X(PFNGLGETSTRINGPROC, GetString)                                                                      \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                    \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                  \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                  \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                    \
    X(PFNGLSCISSORPROC, Scissor)                                                                          \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                    \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                              \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                              \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                      \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                    \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                  \
    X(PFNGLVIEWPORTPROC, Viewport)

// X(PFNGLCLEARPROC, Clear) becomes `PFNGLCLEARPROC Clear = nullptr;`. The null start means that an
// entry not yet loaded can be told from a loaded one.
#define TALLOWBRINE_GLES_MEMBER(type, name) type name = nullptr;
    // Expanded inside the struct, so the names are members and cannot clash with functions
    // elsewhere.
    TALLOWBRINE_GLES_FUNCTIONS(TALLOWBRINE_GLES_MEMBER)
#undef TALLOWBRINE_GLES_MEMBER

    /// Fills every entry through `lookup` ("glActiveTexture" → its address); false and *missing
    /// names the first one it could not find.
    bool load(const std::function<void*(const char*)>& lookup, std::string* missing);
};

}  // namespace engine
