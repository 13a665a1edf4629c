/*
 * Registers a write-failure listener that keeps the first message it hears until take() hands it
 * over.
 */
#include "app/WriteFailureWatch.h"

#include "engine/FileWrite.h"

namespace app {

WriteFailureWatch::WriteFailureWatch() {
    engine::setWriteFailureListener([this](const std::string& what) {
        if (first_.empty()) first_ = what;
    });
}

WriteFailureWatch::~WriteFailureWatch() { engine::setWriteFailureListener(nullptr); }

std::string WriteFailureWatch::take() {
    std::string first = std::move(first_);
    // A moved-from string has no guaranteed content, and the listener stores a new failure only
    // when this is empty.
    first_.clear();
    return first;
}

}  // namespace app
