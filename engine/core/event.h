#pragma once
// A list of listeners for a widget or advert event (a button's click, a toggle's change).
//
// Each listener may name the component that owns it; a listener whose owner's object has
// been destroyed is skipped, so a handler never runs on a script that is gone. Listeners
// added while the event is being delivered first hear the next delivery.

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

template <typename... Args>
class Event {
public:
    void add_listener(std::function<void(Args...)> fn) { listeners_.push_back({ObjectId{}, false, std::move(fn)}); }
    void add_listener(const Component* owner, std::function<void(Args...)> fn) {
        listeners_.push_back({owner->object().id(), true, std::move(fn)});
    }
    template <typename B>
    void add_listener(B* owner, void (B::*method)(Args...)) {
        add_listener(owner, [owner, method](Args... args) { (owner->*method)(args...); });
    }
    void remove_all_listeners() { listeners_.clear(); }
    std::size_t listener_count() const { return listeners_.size(); }

    void invoke(Args... args) {
        std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) {
            if (listeners_[i].owned && !detail::object_table().find(listeners_[i].owner)) continue;
            auto fn = listeners_[i].fn;   // a listener may clear the list while it runs
            fn(args...);
        }
    }

private:
    struct Listener {
        ObjectId owner;
        bool owned;
        std::function<void(Args...)> fn;
    };
    std::vector<Listener> listeners_;
};

}  // namespace engine
