/*
 * Keeps a touch's start, previous and current positions, and builds event listeners that are
 * handed out autoreleased, so a caller that keeps one must retain it.
 */
#include "engine/Events.h"

namespace engine {

void Touch::setTouchInfo(int id, Vec2 location, bool began) {
    id_ = id;
    if (began) {
        start_ = previous_ = location_ = location;
        return;
    }
    // Save the old location before overwriting it: began at (5,5) and moved to (8,5), the touch
    // has previous (5,5).
    previous_ = location_;
    location_ = location;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* listener = new EventListenerCustom();
    listener->eventName_ = eventName;
    listener->callback = std::move(callback);
    listener->autorelease();
    return listener;
}

}  // namespace engine
