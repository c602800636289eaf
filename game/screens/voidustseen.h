#pragma once
// The victory screen after an escape: requests an interstitial advert of the SDK's test unit,
// which it never shows, and returns to the menu after 4 s whether or not the advert loaded.

#include <memory>

#include "engine/ads/ads.h"
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"

namespace game {

class voidustseen : public engine::Behaviour {
public:
    static void fields(engine::Fields<voidustseen>&) {}

    void start() override;

private:
    engine::Routine lolo();

    std::unique_ptr<engine::InterstitialAd> interstitial;
};

}  // namespace game
