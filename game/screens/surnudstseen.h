#pragma once
// The day screen between nights. It shows the coming day's number and any interstitial advert
// that has loaded, and after 5 s starts the next night. With the counter at 6 it waits for the
// player instead: one more night for a rewarded video, or back to the difficulty choice. With
// the counter at 7 the game is over: the stored progress is cleared and the difficulty choice
// follows 5 s after the first frame. It is the only place that raises the day counter.
//
// Every sequence raises or sets the counter right after requesting its screen, in the same
// step; the load takes effect after that step, so the next screen starts with the new counter.

#include <memory>
#include <string>

#include "engine/ads/ads.h"
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace game {

class surnudstseen : public engine::Behaviour {
public:
    engine::Ref<engine::Text> paev;              // day label: "Day  " and the counter
    engine::Ref<engine::Text> manglabi;          // game-over label of the offer
    engine::Ref<engine::Button> bagaClick;       // watch an advert for one more night
    engine::Ref<engine::Button> noAdButton;      // back to the difficulty choice
    engine::Ref<engine::Text> showAdText;        // the offer's text
    engine::Ref<engine::Text> gameOverSevenDay;  // the final game-over text

    static void fields(engine::Fields<surnudstseen>& f);

    void start() override;
    void update() override;

    void ABagatClick();
    void BulangiuClick();
    void HandleRewardBasedVideoRewarded(const engine::Reward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);

private:
    engine::Routine surnuds();
    engine::Routine startNextDay();
    engine::Routine lopp();
    engine::Routine goToDificultyScreen();

    std::unique_ptr<engine::InterstitialAd> interstitial;
    std::unique_ptr<engine::RewardedAd> rewardedAd;
    bool isAdClosed = false;    // the rewarded advert reported its close
    bool isRewarded = false;    // the rewarded advert reported the reward
    bool showRewardAd = false;  // a show was asked for and not yet made
};

}  // namespace game
