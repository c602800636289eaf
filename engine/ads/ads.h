#pragma once
// The advert SDK interface that scripts use, and its built-in simulated provider.
//
// Scripts create an InterstitialAd or RewardedAd for a unit id, subscribe to its events and
// request it. Events never run inside a call of the script: the provider queues them and the
// frame loop delivers them at its advert step (deliver_events), on the main thread.
//
// Guarantees scripts rely on:
//  - is_loaded() is true from the moment the loaded event is queued until show() is called;
//    show() on an advert that is not loaded does nothing;
//  - a rewarded advert's is_loaded() is false once it has been shown (one show per request);
//  - a rewarded advert's reward event is delivered no later than its closed event.
//
// Simulation (automatic mode): a request loads after `load_delay` seconds when `fill` is true,
// else fails with `failure_text`; a shown advert stays up for `show_length` seconds; a shown
// rewarded advert then reports the reward and the close together (reward first). In manual mode
// nothing happens by itself: the scenario runner calls the manual_* functions.
//
// A rewarded advert in automatic mode, load_delay 1 and show_length 5, at 60 frames a second.
// A change takes effect when it is due (a real SDK would have it arrive on its own thread);
// its handler runs at the advert step of the first frame whose clock has reached it:
//
//   clock  what happens             state      is_loaded  is_showing  handlers at the advert step
//   0.0    request()                requested  false      false
//   1.0    the load is due          loaded     true       false       on_loaded
//   2.0    show()                   shown      false      true
//   7.0    the close is due         closed     false      false       on_rewarded, then on_closed
//
// In manual mode manual_load and the others make the change at once and queue its event for
// the next advert step. Events that a handler causes (a show inside on_loaded, a new request)
// are delivered at a later advert step, never inside the one that is running.
//
// One request at a time: request() while the advert is loading, loaded or shown does nothing;
// after it has closed or failed, request() starts the next round.
//
// The provider must outlive its adverts. If it is destroyed first anyway, it detaches them:
// a detached advert reports not loaded and ignores request() and show().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Trace;

struct AdSimulation {
    bool fill = true;
    double load_delay = 1.0;       // seconds from request to loaded (or failed)
    double show_length = 5.0;      // seconds an advert stays on screen
    std::string failure_text = "No fill";
};

enum class AdKind { interstitial, rewarded };

class AdProvider;

// Base of both kinds: a handle to one advert slot of the provider. Destroying it (with the
// script that owns it) drops its queued events.
class Advert {
public:
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;
    virtual ~Advert();

    void request();                 // an empty request: no keywords, no extras
    bool is_loaded() const;
    void show();
    const std::string& unit_id() const { return unit_id_; }

protected:
    Advert(AdProvider& provider, AdKind kind, std::string unit_id);
    friend class AdProvider;

    AdProvider* provider_;          // null once the provider has gone (detached)
    AdKind kind_;
    std::string unit_id_;
    std::uint64_t id_ = 0;
};

class InterstitialAd : public Advert {
public:
    std::function<void()> on_loaded;
    std::function<void(const std::string& message)> on_failed_to_load;
    std::function<void()> on_closed;

private:
    friend class AdProvider;
    InterstitialAd(AdProvider& p, std::string unit) : Advert(p, AdKind::interstitial, std::move(unit)) {}
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

class RewardedAd : public Advert {
public:
    std::string offer;              // what watching it gives, in the player's words (the panel shows it)
    std::function<void()> on_loaded;
    std::function<void(const Reward&)> on_rewarded;
    std::function<void()> on_closed;

private:
    friend class AdProvider;
    RewardedAd(AdProvider& p, std::string unit) : Advert(p, AdKind::rewarded, std::move(unit)) {}
};

// Counts since the provider was created (the scenario runner reads them).
struct AdCounts {
    int initialized = 0;
    int interstitial_requests = 0;
    int interstitial_shows = 0;
    int rewarded_requests = 0;
    int rewarded_shows = 0;
};

class AdProvider {
public:
    // `clock` is the game clock in seconds; `trace` may be null.
    AdProvider(AdSimulation simulation, std::function<double()> clock, Trace* trace);
    AdProvider(const AdProvider&) = delete;
    AdProvider& operator=(const AdProvider&) = delete;
    ~AdProvider();

    void initialize(std::function<void()> on_complete);      // completion is queued
    std::unique_ptr<InterstitialAd> create_interstitial(const std::string& unit_id);
    std::unique_ptr<RewardedAd> create_rewarded(const std::string& unit_id);

    // The frame loop's advert step: runs the handlers of every event due by now.
    void deliver_events();

    bool manual = false;
    // Manual mode: act on the most recently created advert of that kind that is in the state
    // the call needs (loading for load and fail, shown for reward and close); false if there is
    // none, or in automatic mode. A shown rewarded advert earns one reward, and none once it
    // has been closed.
    bool manual_load(AdKind kind);
    bool manual_fail(AdKind kind, const std::string& message);
    bool manual_reward();
    bool manual_close(AdKind kind);

    bool is_showing() const;           // an advert covers the screen (the window draws a panel)
    // The advert that covers the screen: its kind, seconds since it was shown, how long the
    // simulation shows one (in manual mode it stays until the scenario closes it), and for a
    // rewarded advert its offer.
    struct Showing {
        AdKind kind;
        double elapsed;
        double length;
        const std::string* offer;
    };
    std::optional<Showing> showing() const;
    const AdCounts& counts() const { return counts_; }
    const AdSimulation& simulation() const { return simulation_; }

private:
    friend class Advert;
    enum class State : unsigned char;
    enum class What : unsigned char;
    struct Slot;
    struct Event;

    double now() const;
    std::uint64_t add_slot(Advert& ad);
    void release(std::uint64_t id);
    void request(Advert& ad);
    bool is_loaded(const Advert& ad) const;
    void show(Advert& ad);
    Slot* slot(std::uint64_t id);                  // with its due change made
    const Slot* slot(std::uint64_t id) const;      // as stored; read it through state_of
    void settle(Slot& s);                          // makes a queued change that is due
    State state_of(const Slot& s) const;           // the state with a due change made
    Slot* latest(AdKind kind, State state);
    void queue(std::uint64_t id, What what, double due, std::string message = {},
               std::function<void()> on_complete = {});
    void run(Event& event);
    void trace(const char* kind, const char* what, const std::string* message = nullptr,
               const std::string* unit = nullptr);

    AdSimulation simulation_;
    std::function<double()> clock_;
    Trace* trace_;
    AdCounts counts_;
    std::vector<std::unique_ptr<Slot>> slots_;     // in order of creation
    std::vector<Event> events_;
    std::uint64_t next_id_ = 1;
    std::uint64_t next_sequence_ = 0;
};

}  // namespace engine
