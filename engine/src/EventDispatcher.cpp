/*
 * Delivers touches, released keys and named custom events to registered listeners. Impl::ordered
 * sets the order: negative fixed priorities, then node listeners from the front of the screen to
 * the back, then the other fixed priorities. A touch is followed by its id: listeners that return
 * true from onTouchBegan claim it, and the later phases go to those claimers alone until it ends
 * or is cancelled. Handlers may add or remove listeners and start further dispatches while one is
 * running.
 */
#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {
namespace {

using ListenerList = std::vector<RefPtr<EventListener>>;

// Listeners of nodes that are not on screen (a pushed-over scene, a removed popup) hear nothing.
bool callable(const EventListener* l) {
    // Asked right before each call rather than when the order is built, since an earlier listener
    // may have disabled this one or taken its node off the screen.
    return l->isRegistered() && l->isEnabled() && (!l->getNode() || l->getNode()->isRunning());
}

struct TouchState {
    Touch touch;
    // The references keep claimers alive for the whole touch, even after they are unregistered.
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;
};

// Reverse of Node::visit: later children first, then the node, then the children behind it.
void collectInReverseDrawOrder(Node* node, const std::unordered_map<Node*, ListenerList>& byNode,
                               ListenerList& out) {
    const std::vector<Node*>& children = node->getChildren();
    // Counts the leading children with a negative z-order, which relies on the children being
    // sorted by it.
    size_t behind = 0;
    while (behind < children.size() && children[behind]->getLocalZOrder() < 0) ++behind;
    // For children A, B, C with z-orders -1, 0 and 2, the result is C, B, the node itself, then A.
    for (size_t i = children.size(); i > behind; --i) collectInReverseDrawOrder(children[i - 1], byNode, out);
    // Several listeners on one node keep their order of registration.
    if (auto it = byNode.find(node); it != byNode.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    for (size_t i = behind; i > 0; --i) collectInReverseDrawOrder(children[i - 1], byNode, out);
}

}  // namespace

struct EventDispatcher::Impl {
    ListenerList listeners;  // in order of registration
    // Keyed by touch id. Shared ownership lets a dispatch go on using its touch after a handler
    // has ended or replaced it.
    std::map<int, std::shared_ptr<TouchState>> touches;

    // Listeners whose node is in neither the overlay nor the running scene are not reached by the
    // walk and drop out. Fixed priorities -2 and 1 with one node listener give -2, the node's,
    // then 1.
    template <typename Pred>
    ListenerList ordered(Pred wanted) const {
        ListenerList before, after;
        std::unordered_map<Node*, ListenerList> byNode;
        for (const auto& l : listeners) {
            if (!wanted(l.get())) continue;
            if (l->getNode())
                byNode[l->getNode()].push_back(l);
            else
                (l->getFixedPriority() < 0 ? before : after).push_back(l);
        }
        auto byPriority = [](const auto& a, const auto& b) { return a->getFixedPriority() < b->getFixedPriority(); };
        // Stable, so equal priorities are called in order of registration.
        std::stable_sort(before.begin(), before.end(), byPriority);
        std::stable_sort(after.begin(), after.end(), byPriority);
        ListenerList out = std::move(before);
        // getInstance creates a director when there is none, so it is asked only when node
        // listeners need the trees.
        if (!byNode.empty()) {
            Director* director = Director::getInstance();
            // The overlay is drawn above every scene, so it is asked first.
            if (Node* overlay = director->getOverlayRoot()) collectInReverseDrawOrder(overlay, byNode, out);
            if (Scene* scene = director->getRunningScene()) collectInReverseDrawOrder(scene, byNode, out);
        }
        out.insert(out.end(), after.begin(), after.end());
        return out;
    }

    void add(EventListener* listener) {
        listener->setRegistered(true);
        // The list holds its own reference, so the caller need not keep the listener.
        listeners.emplace_back(listener);
    }

    template <typename Pred>
    void removeIf(Pred doomed) {
        // A partition rather than remove_if, because the removed entries must stay intact for the
        // next step.
        auto keep = std::stable_partition(listeners.begin(), listeners.end(),
                                          [&](const auto& l) { return !doomed(l.get()); });
        // The flag tells a dispatch already under way, through its own references, to skip these
        // listeners.
        for (auto it = keep; it != listeners.end(); ++it) (*it)->setRegistered(false);
        listeners.erase(keep, listeners.end());
    }
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

// Clears the registered flags too, so listeners that outlive the dispatcher can be added to
// another.
EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logError("events", "addEventListenerWithSceneGraphPriority: listener or node is null");
        return;
    }
    // A second registration would overwrite the first one's node and priority and call the
    // listener twice per event.
    if (listener->isRegistered()) {
        logError("events", "addEventListenerWithSceneGraphPriority: the listener is already added");
        return;
    }
    listener->setNode(node);
    listener->setFixedPriority(0);
    impl_->add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) {
        logError("events", "addEventListenerWithFixedPriority: listener is null");
        return;
    }
    if (listener->isRegistered()) {
        logError("events", "addEventListenerWithFixedPriority: the listener is already added");
        return;
    }
    // Drops the node of an earlier registration, which would otherwise still decide the order and
    // whether the listener is called.
    listener->setNode(nullptr);
    listener->setFixedPriority(priority);
    impl_->add(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(name, std::move(callback));
    // Priority 1 places it behind the node listeners and behind fixed priorities up to 0.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    impl_->removeIf([listener](const EventListener* l) { return l == listener; });
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    impl_->removeIf([node](const EventListener* l) { return l->getNode() == node; });
    // Each descendant takes another pass over the whole listener list, so a large subtree costs
    // nodes times listeners.
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    impl_->removeIf([&name](const EventListener* l) {
        return l->getType() == EventListener::Type::Custom &&
               static_cast<const EventListenerCustom*>(l)->getEventName() == name;
    });
}

void EventDispatcher::removeAllEventListeners() {
    impl_->removeIf([](const EventListener*) { return true; });
    // Later phases of touches still in progress then find no entry and are dropped.
    impl_->touches.clear();
}

size_t EventDispatcher::getListenerCount() const { return impl_->listeners.size(); }

// --- dispatch --------------------------------------------------------------------------------
// Every dispatch works on a snapshot of listeners it holds a reference to: listeners added
// meanwhile wait for the next event, removed ones are skipped because they are unregistered.

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    if (event->getType() != Event::Type::Custom) {
        logError("events", "dispatchEvent takes custom events; use dispatchTouch or dispatchKeyReleased");
        return;
    }
    auto* custom = static_cast<EventCustom*>(event);
    const std::string name = custom->getEventName();
    const ListenerList order = impl_->ordered([&name](const EventListener* l) {
        return l->getType() == EventListener::Type::Custom &&
               static_cast<const EventListenerCustom*>(l)->getEventName() == name;
    });
    for (const auto& l : order) {
        if (!callable(l.get())) continue;
        auto* listener = static_cast<EventListenerCustom*>(l.get());
        if (!listener->callback) continue;
        // Set anew for each listener, and null for those with a fixed priority.
        custom->setCurrentTarget(listener->getNode());
        listener->callback(custom);
        if (custom->isStopped()) break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, const std::string& data) {
    // The event lives on the stack, so a callback must not keep the pointer past its return.
    EventCustom event(name, data);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchKeyReleased(KeyCode key) {
    const ListenerList order =
        impl_->ordered([](const EventListener* l) { return l->getType() == EventListener::Type::Keyboard; });
    Event event(Event::Type::Keyboard);
    for (const auto& l : order) {
        if (!callable(l.get())) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(l.get());
        if (!listener->onKeyReleased) continue;
        event.setCurrentTarget(listener->getNode());
        listener->onKeyReleased(key, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    auto& touches = impl_->touches;
    if (phase == TouchPhase::Began) {
        // A second "down" for a finger that never came up: the first touch is cancelled.
        if (touches.count(id)) dispatchTouch(TouchPhase::Cancelled, id, touches[id]->touch.getLocation());
        auto state = std::make_shared<TouchState>();
        state->touch.setTouchInfo(id, location, true);
        // Stored before any callback, so a handler that cancels this same id finds the touch.
        touches[id] = state;
        const ListenerList order = impl_->ordered(
            [](const EventListener* l) { return l->getType() == EventListener::Type::TouchOneByOne; });
        Event event(Event::Type::Touch);
        for (const auto& l : order) {
            if (!callable(l.get())) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
            if (!listener->onTouchBegan) continue;
            event.setCurrentTarget(listener->getNode());
            // Claiming and swallowing are separate. If the front listener claims without
            // swallowing and the next one claims and swallows, both get the later phases and a
            // third isn't asked.
            if (listener->onTouchBegan(&state->touch, &event)) {
                state->claimers.emplace_back(listener);
                if (listener->isSwallowTouches()) break;
            }
            if (event.isStopped()) break;
        }
        // A touch nobody claimed is forgotten. The comparison protects a newer touch that a
        // handler may have started under the same id.
        if (state->claimers.empty() && touches.count(id) && touches[id] == state) touches.erase(id);
        return;
    }

    auto it = touches.find(id);
    // Unclaimed and unknown touches end here without a call.
    if (it == touches.end()) return;
    std::shared_ptr<TouchState> state = it->second;
    // Removed before the callbacks, so a handler can begin a new touch with this id. The local
    // pointer keeps the old state alive.
    if (phase != TouchPhase::Moved) touches.erase(it);
    state->touch.setTouchInfo(id, location, false);
    Event event(Event::Type::Touch);
    const auto claimers = state->claimers;
    for (const auto& listener : claimers) {
        // While a claimer is disabled, unregistered or off screen it hears nothing, not even the
        // end or cancellation of its touch.
        if (!callable(listener.get())) continue;
        event.setCurrentTarget(listener->getNode());
        switch (phase) {
            case TouchPhase::Moved:
                if (listener->onTouchMoved) listener->onTouchMoved(&state->touch, &event);
                break;
            case TouchPhase::Ended:
                if (listener->onTouchEnded) listener->onTouchEnded(&state->touch, &event);
                break;
            case TouchPhase::Cancelled:
                if (listener->onTouchCancelled) listener->onTouchCancelled(&state->touch, &event);
                break;
            // Not reached, since Began has returned above; listed so that the switch names every
            // phase.
            case TouchPhase::Began:
                break;
        }
        // Stopping the event withholds this phase from the remaining claimers; they still get the
        // next one.
        if (event.isStopped()) break;
    }
}

}  // namespace engine
