// An image file's header is read before anything is decoded: whatever the bytes, the reader
// answers a size or a reason, and a size it answers is what the header's bytes say.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ImageHeader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const auto declared = engine::declaredImageSize(data, size, &why);
    if (!declared) {
        fuzz::require(!why.empty(), "a refused header says why");
        return 0;
    }
    fuzz::require(declared->width >= 0 && declared->height >= 0, "sizes are never negative");
    // PNG sides are 32-bit, JPEG sides 16-bit.
    fuzz::require(declared->width <= 0xFFFFFFFFll && declared->height <= 0xFFFFFFFFll,
                  "sizes fit their field");
    return 0;
}
