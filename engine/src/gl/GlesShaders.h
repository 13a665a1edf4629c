#pragma once
// The one shader pair: texture × vertex colour; plain triangles sample a white texel.
#include <string>

#include "GlesApi.h"

namespace engine {

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColorAttribute = 1;
constexpr GLuint kUvAttribute = 2;

/// Compiles and links the pair with the attributes at the slots above; 0 and *error on failure.
GLuint linkSpriteProgram(const GlesApi& gl, std::string* error);

}  // namespace engine
