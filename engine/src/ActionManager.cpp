// Runs every node's actions once a frame. Callbacks inside a step may add, stop or remove actions
// and targets (or remove the target node itself), so while an update iterates nothing is erased:
// removed entries become holes that are swept out when the frame's pass is over.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

namespace {

struct Entry {
    Action* action = nullptr;  // null once removed during an update
    bool fresh = false;        // added during the current update: first stepped next frame
};

struct Element {
    Node* target = nullptr;    // retained while it has actions
    std::vector<Entry> entries;
    bool paused = false;
};

}  // namespace

struct ActionManager::Impl {
    // In order of each target's first action, so a frame's callbacks always run in the same order.
    std::vector<std::unique_ptr<Element>> elements;
    std::unordered_map<const Node*, Element*> byTarget;
    std::unordered_set<const Action*> running;
    int updating = 0;

    Element* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    /// Stops and releases the action of one entry; the entry itself stays as a hole.
    void retire(Entry& entry) {
        Action* a = std::exchange(entry.action, nullptr);
        if (!a) return;
        running.erase(a);
        a->stop();
        // May delete the action, and through it nodes it held; those may call back into us.
        a->release();
    }

    void retireAll(Element* element) {
        // Indices: a release may run code that adds to this very list.
        for (size_t i = 0; i < element->entries.size(); ++i) retire(element->entries[i]);
    }

    /// Takes the element out of the lists, then releases what it held.
    void detach(Element* element) {
        auto it = std::find_if(elements.begin(), elements.end(),
                               [&](const std::unique_ptr<Element>& e) { return e.get() == element; });
        if (it == elements.end()) return;
        std::unique_ptr<Element> owned = std::move(*it);
        elements.erase(it);
        byTarget.erase(owned->target);
        retireAll(owned.get());
        owned->target->release();
    }

    /// Outside an update: closes the holes of one element and drops it once it has none left.
    void compact(Element* element) {
        auto& entries = element->entries;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.action; }),
                      entries.end());
        if (entries.empty()) detach(element);
    }

    void sweep() {
        for (auto& element : elements) {
            auto& entries = element->entries;
            entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.action; }),
                          entries.end());
            for (Entry& entry : entries) entry.fresh = false;
        }
        // Out of every list before any target is released: a release may run code that calls back.
        std::vector<std::unique_ptr<Element>> live, dead;
        for (auto& element : elements) (element->entries.empty() ? dead : live).push_back(std::move(element));
        elements = std::move(live);
        for (auto& element : dead) byTarget.erase(element->target);
        for (auto& element : dead) element->target->release();
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        detail::logAction("addAction needs an action and a target");
        return;
    }
    if (impl_->running.count(action)) {
        detail::logAction("addAction: that action is already running");
        return;
    }
    Element* element = impl_->find(target);
    if (!element) {
        auto owned = std::make_unique<Element>();
        owned->target = target;
        owned->paused = paused;
        target->retain();
        element = owned.get();
        impl_->elements.push_back(std::move(owned));
        impl_->byTarget[target] = element;
    }
    action->retain();
    impl_->running.insert(action);
    element->entries.push_back({action, impl_->updating > 0});
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    if (impl_->updating > 0) {
        for (size_t i = 0; i < impl_->elements.size(); ++i) impl_->retireAll(impl_->elements[i].get());
        return;
    }
    while (!impl_->elements.empty()) impl_->detach(impl_->elements.front().get());
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = impl_->find(target);
    if (!element) return;
    if (impl_->updating > 0) {
        impl_->retireAll(element);
        return;
    }
    impl_->detach(element);
}

void ActionManager::removeAction(Action* action) {
    if (!action || !impl_->running.count(action)) return;
    Element* element = impl_->find(action->getOriginalTarget());
    if (!element) return;
    for (Entry& entry : element->entries) {
        if (entry.action != action) continue;
        impl_->retire(entry);
        break;
    }
    if (impl_->updating == 0) impl_->compact(element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::kInvalidTag) {
        detail::logAction("removeActionByTag: invalid tag");
        return;
    }
    Element* element = impl_->find(target);
    if (!element) return;
    for (Entry& entry : element->entries) {
        if (!entry.action || entry.action->getTag() != tag) continue;
        impl_->retire(entry);
        break;
    }
    if (impl_->updating == 0) impl_->compact(element);
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = impl_->find(target);
    if (!element) return 0;
    return static_cast<size_t>(std::count_if(element->entries.begin(), element->entries.end(),
                                             [](const Entry& e) { return e.action != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = impl_->find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = impl_->find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
    ++impl_->updating;
    // Indices, not iterators: callbacks may append targets and actions while this runs.
    for (size_t i = 0; i < impl_->elements.size(); ++i) {
        Element* element = impl_->elements[i].get();
        for (size_t j = 0; j < element->entries.size() && !element->paused; ++j) {
            Entry entry = element->entries[j];
            if (!entry.action || entry.fresh) continue;
            Action* action = entry.action;
            // Kept alive through its own step, which may stop it and drop every other reference.
            RefPtr<Action> guard(action);
            action->step(dt);
            Entry& now = element->entries[j];
            if (now.action == action && action->isDone()) impl_->retire(now);
        }
    }
    if (--impl_->updating == 0) impl_->sweep();
}

}  // namespace engine
