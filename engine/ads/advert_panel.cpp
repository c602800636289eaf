#include "engine/ads/advert_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ads/ads.h"
#include "engine/ui/overlay.h"

namespace engine {

void update_advert_panel(const AdProvider& ads, OverlayPanel& panel) {
    const std::optional<AdProvider::Showing> shown = ads.showing();
    panel.shown = shown.has_value();
    if (!shown) {
        panel.title.clear();
        panel.body.clear();
        return;
    }
    // Whole seconds left, rounded up, so the count reads 5 4 3 2 1 and never 0 while the
    // simulation is still showing it; in manual mode it rests at 0 until the close.
    const double left = std::max(0.0, shown->length - shown->elapsed);
    const long seconds = static_cast<long>(std::ceil(left - 1e-6));
    panel.title = "Advert";
    panel.body.clear();
    if (shown->offer && !shown->offer->empty()) {
        panel.body += *shown->offer;
        panel.body += '\n';
    }
    panel.body += "Ends in ";
    panel.body += std::to_string(seconds);
    panel.body += " s";
}

}  // namespace engine
