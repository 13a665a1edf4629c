/*
 * Fills the function table by looking up each listed name with its gl prefix. It stops at the
 * first null, leaving earlier entries set and later ones as they were.
 */
#include "gl/GlesApi.h"

namespace engine {

bool GlesApi::load(const std::function<void*(const char*)>& lookup, std::string* missing) {
#define TALLOWBRINE_GLES_LOAD(type, name)                                    \
    name = reinterpret_cast<type>(lookup("gl" #name));                      \
    if (!name) {                                                            \
        if (missing) *missing = "gl" #name;                                 \
        return false;                                                       \
    }
    TALLOWBRINE_GLES_FUNCTIONS(TALLOWBRINE_GLES_LOAD)
#undef TALLOWBRINE_GLES_LOAD
    return true;
}

}  // namespace engine
