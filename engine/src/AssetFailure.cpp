#include "engine/AssetFailure.h"

#include <utility>

namespace engine {
namespace {

AssetFailureListener& listener() {
    static AssetFailureListener instance;
    return instance;
}

}  // namespace

void reportAssetFailure(const std::string& file) {
    // A copy: the listener may replace itself.
    if (const AssetFailureListener current = listener()) current(file);
}

void setAssetFailureListener(AssetFailureListener replacement) { listener() = std::move(replacement); }

}  // namespace engine
