#pragma once
// Touches (one-by-one, at scene-graph priority: the node drawn last is asked first), key
// releases and named custom events with a text payload.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Node;

class Touch {
public:
    int getId() const { return id_; }
    /// Design units, y up.
    Vec2 getLocation() const { return location_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // Set by the dispatcher.
    void setTouchInfo(int id, Vec2 location, bool began);

private:
    int id_ = 0;
    Vec2 location_, start_, previous_;
};

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    /// The node the listener being called is bound to.
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    Node* currentTarget_ = nullptr;
    bool stopped_ = false;
};

class EventCustom : public Event {
public:
    EventCustom(std::string name, std::string data) : Event(Type::Custom), name_(std::move(name)), data_(std::move(data)) {}
    const std::string& getEventName() const { return name_; }
    /// The text payload; valid while the event is dispatched.
    const std::string& getData() const { return data_; }

private:
    std::string name_;
    std::string data_;
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom };
    Type getType() const { return type_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    void setNode(Node* n) { node_ = n; }
    int getFixedPriority() const { return fixedPriority_; }
    void setFixedPriority(int p) { fixedPriority_ = p; }
    bool isRegistered() const { return registered_; }
    void setRegistered(bool r) { registered_ = r; }

protected:
    explicit EventListener(Type t) : type_(t) {}
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    /// Return true to claim the touch: the moved/ended/cancelled phases then come to this listener.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    /// A claimed touch is not offered to listeners asked after this one.
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return eventName_; }
    std::function<void(EventCustom*)> callback;

private:
    EventListenerCustom() : EventListener(Type::Custom) {}
    std::string eventName_;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    /// Bound to a node: called only while the node is running, ordered by draw order (later first).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Not bound to a node; lower priority values are asked first, before scene-graph listeners
    /// for priority < 0 and after them otherwise.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    /// Convenience: a custom listener at fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    /// Removes the listeners bound to the node (and, if recursive, to its descendants).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    size_t getListenerCount() const;

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, const std::string& data = {});
    void dispatchKeyReleased(KeyCode key);
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
