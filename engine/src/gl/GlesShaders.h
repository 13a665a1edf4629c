#pragma once
// The shader pairs: texture × vertex colour, and the vertex colour alone for plain triangles (a
// texture read a pixel is what filling costs most on a software rasteriser).
#include <string>

#include "GlesApi.h"

namespace engine {

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColorAttribute = 1;
constexpr GLuint kUvAttribute = 2;

/// Compile and link a pair with the attributes at the slots above; 0 and *error on failure.
GLuint linkSpriteProgram(const GlesApi& gl, std::string* error);
GLuint linkPlainProgram(const GlesApi& gl, std::string* error);

}  // namespace engine
