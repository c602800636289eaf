#pragma once
// Lists of registered components, in the order they came.

#include <algorithm>
#include <vector>

namespace engine {

// Takes `value` out of `list`, which holds it at most once, and keeps the others in order. A
// closing scene takes its components out in the order they came, so the one sought stands at
// the front: finding it and moving the rest along costs far less than a pass that compares
// and moves every element.
template <typename T>
void erase_once(std::vector<T>& list, const T& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

}  // namespace engine
