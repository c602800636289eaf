/*
 * Simulates adverts: an advert is a handle to a slot kept here, and requests, shows and manual
 * calls move that slot through its states and queue events for the script's handlers. In automatic
 * mode a request or show stores the coming state change in the slot and an event with the same due
 * time in the queue. The state catches up whenever it is looked up, while events wait for
 * deliver_events, so a script can see a change before its handler has run. Slots and events are
 * matched by id, which lets both be dropped when an advert is destroyed.
 */
#include "engine/ads/ads.h"

#include "engine/core/trace.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace engine {

namespace {

// Clocks built by adding frame times land a hair short of a due time that is a whole number of
// frames away; such an event still belongs to that frame.
constexpr double due_tolerance = 1e-9;

// With due 1.0, a clock at 0.9999999995 already counts, while 0.9999 does not. State changes and
// event delivery both use this test, so they agree on the frame.
bool is_due(double due, double now) { return due <= now + due_tolerance; }

const char* kind_name(AdKind kind) { return kind == AdKind::interstitial ? "interstitial" : "rewarded"; }

}  // namespace

// A round goes from requested to loaded, shown and closed, or from requested to failed. A new
// request is accepted from idle, closed and failed.
enum class AdProvider::State : unsigned char { idle, requested, loaded, shown, closed, failed };
// A reward has no matching State: the advert stays shown when it is earned.
enum class AdProvider::What : unsigned char { initialized, loaded, failed, reward, closed };

// The provider's record of one living advert. The advert is not owned: its destructor removes the
// slot through release, so `ad` does not dangle.
struct AdProvider::Slot {
    std::uint64_t id;
    AdKind kind;
    Advert* ad;
    State state = State::idle;
    // A change that the simulation has queued for later: the state it leads to and when.
    bool has_change = false;
    State change_to = State::idle;
    double change_at = 0;
    bool rewarded = false;     // this show has earned its reward
    double shown_at = 0;
};

struct AdProvider::Event {
    double due;
    // Orders events that share a due time by when they were queued.
    std::uint64_t sequence;
    std::uint64_t id;          // the advert's slot; 0 for the SDK's initialisation
    What what;
    std::string message;
    std::function<void()> on_complete;
};

Advert::Advert(AdProvider& provider, AdKind kind, std::string unit_id)
    : provider_(&provider), kind_(kind), unit_id_(std::move(unit_id)) {}

Advert::~Advert() {
    if (provider_) provider_->release(id_);
}

void Advert::request() {
    if (provider_) provider_->request(*this);
}

bool Advert::is_loaded() const { return provider_ && provider_->is_loaded(*this); }

void Advert::show() {
    if (provider_) provider_->show(*this);
}

AdProvider::AdProvider(AdSimulation simulation, std::function<double()> clock, Trace* trace)
    : simulation_(std::move(simulation)), clock_(std::move(clock)), trace_(trace) {}

AdProvider::~AdProvider() {
    // Clearing the back pointer keeps an advert that lives longer from calling release on a
    // destroyed provider.
    for (const std::unique_ptr<Slot>& s : slots_) s->ad->provider_ = nullptr;
}

// Without a clock time stands at 0, so changes with a positive delay do not come due, while events
// queued for now do.
double AdProvider::now() const { return clock_ ? clock_() : 0.0; }

void AdProvider::initialize(std::function<void()> on_complete) {
    ++counts_.initialized;
    trace("sdk", "initialized");
    // Id 0 belongs to no advert, since slot ids start at 1, so destroying adverts leaves this
    // event in the queue.
    queue(0, What::initialized, now(), {}, std::move(on_complete));
}

std::unique_ptr<InterstitialAd> AdProvider::create_interstitial(const std::string& unit_id) {
    // The constructor is private and open to this class as a friend, which std::make_unique is
    // not; hence the plain new.
    std::unique_ptr<InterstitialAd> ad(new InterstitialAd(*this, unit_id));
    ad->id_ = add_slot(*ad);
    return ad;
}

std::unique_ptr<RewardedAd> AdProvider::create_rewarded(const std::string& unit_id) {
    std::unique_ptr<RewardedAd> ad(new RewardedAd(*this, unit_id));
    ad->id_ = add_slot(*ad);
    return ad;
}

std::uint64_t AdProvider::add_slot(Advert& ad) {
    const std::uint64_t id = next_id_++;
    slots_.push_back(std::make_unique<Slot>(Slot{.id = id, .kind = ad.kind_, .ad = &ad}));
    return id;
}

void AdProvider::release(std::uint64_t id) {
    std::erase_if(slots_, [id](const std::unique_ptr<Slot>& s) { return s->id == id; });
    // Events already taken out by deliver_events are not in this list; run skips those when it
    // finds no slot.
    std::erase_if(events_, [id](const Event& e) { return e.id == id; });
}

// Makes the stored change at the first look after its due time; no timer does it. state_of applies
// the same test for const callers, so the two must stay in step.
void AdProvider::settle(Slot& s) {
    if (s.has_change && is_due(s.change_at, now())) {
        s.state = s.change_to;
        s.has_change = false;
    }
}

AdProvider::Slot* AdProvider::slot(std::uint64_t id) {
    for (const std::unique_ptr<Slot>& s : slots_) {
        if (s->id != id) continue;
        settle(*s);
        return s.get();
    }
    return nullptr;
}

const AdProvider::Slot* AdProvider::slot(std::uint64_t id) const {
    for (const std::unique_ptr<Slot>& s : slots_)
        if (s->id == id) return s.get();
    return nullptr;
}

AdProvider::State AdProvider::state_of(const Slot& s) const {
    return s.has_change && is_due(s.change_at, now()) ? s.change_to : s.state;
}

AdProvider::Slot* AdProvider::latest(AdKind kind, State state) {
    // Slots are in order of creation, so walking backwards finds the newest match. Each slot is
    // settled first, or a change already due would be missed.
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
        Slot& s = **it;
        settle(s);
        if (s.kind == kind && s.state == state) return &s;
    }
    return nullptr;
}

void AdProvider::request(Advert& ad) {
    Slot* s = slot(ad.id_);
    if (!s || s->state == State::requested || s->state == State::loaded || s->state == State::shown)
        return;
    ++(s->kind == AdKind::interstitial ? counts_.interstitial_requests : counts_.rewarded_requests);
    trace(kind_name(s->kind), "requested", nullptr, &ad.unit_id());
    s->state = State::requested;
    // A new round may earn a new reward.
    s->rewarded = false;
    // No change is stored, so the advert stays requested until manual_load or manual_fail.
    if (manual) return;
    const double due = now() + simulation_.load_delay;
    // The slot and the event get the same due time. A request at 3.0 with a delay of 1.0 reads as
    // loaded from 4.0, and on_loaded runs at the first advert step from then on.
    s->has_change = true;
    s->change_to = simulation_.fill ? State::loaded : State::failed;
    s->change_at = due;
    if (simulation_.fill)
        queue(s->id, What::loaded, due);
    else
        queue(s->id, What::failed, due, simulation_.failure_text);
}

bool AdProvider::is_loaded(const Advert& ad) const {
    const Slot* s = slot(ad.id_);
    return s && state_of(*s) == State::loaded;
}

void AdProvider::show(Advert& ad) {
    Slot* s = slot(ad.id_);
    // The lookup has settled the slot, so a load that is due counts here even if on_loaded has not
    // run yet.
    if (!s || s->state != State::loaded) return;
    ++(s->kind == AdKind::interstitial ? counts_.interstitial_shows : counts_.rewarded_shows);
    trace(kind_name(s->kind), "shown");
    s->state = State::shown;
    s->shown_at = now();
    if (manual) return;
    const double due = now() + simulation_.show_length;
    if (s->kind == AdKind::rewarded) {
        // Marked as earned already at the start of the show, so manual_reward cannot pay a second
        // time if the mode is switched while the advert is up.
        s->rewarded = true;
        // Queued before the close on purpose: both are due at the same time, and the lower
        // sequence number puts the reward first.
        queue(s->id, What::reward, due);
    }
    queue(s->id, What::closed, due);
    s->has_change = true;
    s->change_to = State::closed;
    s->change_at = due;
}

std::optional<AdProvider::Showing> AdProvider::showing() const {
    for (const std::unique_ptr<Slot>& s : slots_) {
        if (state_of(*s) != State::shown) continue;
        Showing shown{s->kind, now() - s->shown_at, simulation_.show_length, nullptr};
        // Borrowed from the advert, so the pointer is good only while that advert lives.
        if (s->kind == AdKind::rewarded) shown.offer = &static_cast<const RewardedAd*>(s->ad)->offer;
        return shown;
    }
    return std::nullopt;
}

bool AdProvider::is_showing() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [this](const std::unique_ptr<Slot>& s) { return state_of(*s) == State::shown; });
}

bool AdProvider::manual_load(AdKind kind) {
    Slot* s = manual ? latest(kind, State::requested) : nullptr;
    if (!s) return false;
    s->state = State::loaded;
    queue(s->id, What::loaded, now());
    return true;
}

bool AdProvider::manual_fail(AdKind kind, const std::string& message) {
    Slot* s = manual ? latest(kind, State::requested) : nullptr;
    if (!s) return false;
    s->state = State::failed;
    queue(s->id, What::failed, now(), message);
    return true;
}

bool AdProvider::manual_reward() {
    Slot* s = manual ? latest(AdKind::rewarded, State::shown) : nullptr;
    if (!s || s->rewarded) return false;
    // The advert stays on screen; manual_close ends it, and without this call it closes with no
    // reward.
    s->rewarded = true;
    queue(s->id, What::reward, now());
    return true;
}

bool AdProvider::manual_close(AdKind kind) {
    Slot* s = manual ? latest(kind, State::shown) : nullptr;
    if (!s) return false;
    s->state = State::closed;
    queue(s->id, What::closed, now());
    return true;
}

void AdProvider::queue(std::uint64_t id, What what, double due, std::string message,
                       std::function<void()> on_complete) {
    events_.push_back(Event{.due = due, .sequence = next_sequence_++, .id = id, .what = what,
                            .message = std::move(message), .on_complete = std::move(on_complete)});
}

void AdProvider::deliver_events() {
    // The due events leave the queue before any handler runs, so a handler may request, show,
    // create or destroy adverts: what it queues waits for the next advert step.
    const double t = now();
    // Moves the due events to the back in one pass, where they can be cut off; the ones still
    // waiting keep their order.
    auto split = std::stable_partition(events_.begin(), events_.end(),
                                       [t](const Event& e) { return !is_due(e.due, t); });
    std::vector<Event> due(std::make_move_iterator(split), std::make_move_iterator(events_.end()));
    events_.erase(split, events_.end());
    // Compares time first, then queue order: events due at 7.0 with sequences 4 and 5 run as 4, 5,
    // after one due at 6.5 with sequence 9.
    std::sort(due.begin(), due.end(), [](const Event& a, const Event& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (Event& e : due) run(e);
}

void AdProvider::run(Event& event) {
    if (event.what == What::initialized) {
        if (event.on_complete) event.on_complete();
        return;
    }
    // An earlier handler of this step may have destroyed the advert: its events go with it.
    Slot* s = slot(event.id);
    if (!s) return;
    const char* kind = kind_name(s->kind);
    auto* interstitial = s->kind == AdKind::interstitial ? static_cast<InterstitialAd*>(s->ad) : nullptr;
    auto* rewarded = s->kind == AdKind::rewarded ? static_cast<RewardedAd*>(s->ad) : nullptr;
    // Handlers run from a copy: one may destroy the advert that holds it.
    auto call = [](std::function<void()> handler) {
        if (handler) handler();
    };
    switch (event.what) {
    case What::loaded:
        trace(kind, "loaded");
        call(interstitial ? interstitial->on_loaded : rewarded->on_loaded);
        break;
    case What::failed:
        trace(kind, "failed", &event.message);
        // Only interstitials have a failure handler; a rewarded advert's failure shows up in the
        // trace and in is_loaded staying false.
        if (interstitial && interstitial->on_failed_to_load) {
            auto handler = interstitial->on_failed_to_load;
            handler(event.message);
        }
        break;
    case What::reward:
        trace(kind, "reward");
        if (rewarded && rewarded->on_rewarded) {
            auto handler = rewarded->on_rewarded;
            // Pays the default Reward, one "coins".
            handler(Reward{});
        }
        break;
    case What::closed:
        trace(kind, "closed");
        call(interstitial ? interstitial->on_closed : rewarded->on_closed);
        break;
    case What::initialized: break;
    }
}

void AdProvider::trace(const char* kind, const char* what, const std::string* message, const std::string* unit) {
    // Leaves before any field is built when nobody is recording.
    if (!trace_ || !trace_->is_open()) return;
    TraceFields fields{{"kind", kind}, {"what", what}};
    if (message) fields.emplace_back("message", *message);
    if (unit) fields.emplace_back("unit", *unit);
    trace_->emit("ad", fields);
}

}  // namespace engine
