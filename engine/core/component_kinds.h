#pragma once
// Which of a few component classes a component is an instance of, for the scene modules that
// sort every component a screen loads or closes (hundreds at a time) into their lists.
//
// The answer depends on the component's class alone, so dynamic_cast is asked once for each
// class met and the answer is remembered; a later component of that class costs a look at its
// type in a short list. One per module: a scene and its modules run on one thread.

#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"

namespace engine {

template <typename... Kinds>
class ComponentKinds {
    static_assert(sizeof...(Kinds) <= 32, "one bit a kind");

public:
    using Set = std::uint32_t;

    // The bit of `T`, one of the kinds.
    template <typename T>
    static constexpr Set bit() {
        static_assert((std::is_same_v<T, Kinds> || ...), "not one of the kinds");
        Set b = 0, at = 1;
        ((b |= std::is_same_v<T, Kinds> ? at : 0, at <<= 1), ...);
        return b;
    }

    // The kinds `c` is an instance of, each as its bit.
    Set of(const Component& c) {
        const std::type_info* type = &typeid(c);
        for (const Known& k : known_)
            if (k.type == type) return k.kinds;
        const Set kinds = ask(c);
        known_.push_back({type, kinds});
        return kinds;
    }

private:
    static Set ask(const Component& c) {
        Set kinds = 0, at = 1;
        ((kinds |= dynamic_cast<const Kinds*>(&c) ? at : 0, at <<= 1), ...);
        return kinds;
    }

    struct Known {
        const std::type_info* type;
        Set kinds;
    };
    std::vector<Known> known_;
};

}  // namespace engine
