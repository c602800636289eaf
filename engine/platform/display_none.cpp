// The display of a build without a window (NH_WINDOW off): it never opens.

#include "engine/platform/display.h"

namespace engine {

std::unique_ptr<Display> Display::open(const DisplayOptions&, std::string& why) {
    why = "this build has no window (built with NH_WINDOW off)";
    return nullptr;
}

}  // namespace engine
