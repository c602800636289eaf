/*
 * Steers the bear through one shared number, the goal kuhulahed, and the shared misasi that names
 * a dropped item. After start has found the agent, update passes the goal through an ordered chain
 * of tests and ends by turning it into a destination. The trigger handler writes the same shared
 * values between updates, so the next update carries on a chase begun there.
 */
#include "game/house/enemychase.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "game/state/shared_state.h"

namespace game {

namespace {

// The engine's approximate vector equality with zero: a squared length below 1e-10.
bool is_still(engine::Vec3 v) { return glm::dot(v, v) < 1e-10f; }

}  // namespace

void enemychase::fields(engine::Fields<enemychase>& f) {
    f.field("player", &enemychase::player)
        .field("kook", &enemychase::kook)
        .field("kelder", &enemychase::kelder)
        .field("uleminekorrus", &enemychase::uleminekorrus)
        .field("haamers", &enemychase::haamers)
        .field("votis", &enemychase::votis)
        .field("lamps", &enemychase::lamps);
}

void enemychase::pick() { shared::enemychase.kuhulahed = static_cast<float>(engine::random().range_int(1, 3)); }

bool enemychase::nearer(const engine::Ref<engine::Object>& target, float limit) const {
    const engine::Object* o = target.get();
    return o && glm::distance(object().position(), o->position()) < limit;
}

// An empty reference makes both tests false, and so does a distance equal to the limit, so farther
// is not the same as !nearer.
bool enemychase::farther(const engine::Ref<engine::Object>& target, float limit) const {
    const engine::Object* o = target.get();
    return o && glm::distance(object().position(), o->position()) > limit;
}

void enemychase::head_for(const engine::Ref<engine::Object>& target) {
    engine::NavAgent* agent = enemy.get();
    const engine::Object* o = target.get();
    if (agent && o) agent->set_destination(o->position());
}

void enemychase::start() {
    pick();
    enemy = object().get_component<engine::NavAgent>();
    const std::string who = "enemychase: \"" + object().path() + "\" ";
    if (!enemy) engine::log(who + "has no NavAgent; the bear stands still");
    const struct {
        const char* name;
        const engine::Ref<engine::Object>* ref;
    } wired[] = {{"player", &player},   {"kook", &kook},   {"kelder", &kelder}, {"uleminekorrus", &uleminekorrus},
                 {"haamers", &haamers}, {"votis", &votis}, {"lamps", &lamps}};
    for (const auto& w : wired)
        if (!*w.ref) engine::log(who + "has no " + w.name + "; the steps that need it do nothing");
}

void enemychase::update() {
    engine::NavAgent* agent = enemy.get();
    if (!agent) return;
    // This is a reference, not a copy: pick writes the shared value, and the tests below must see
    // the new goal at once.
    float& kuhulahed = shared::enemychase.kuhulahed;
    shared::OntriggerVars& ontrigger = shared::ontrigger;

    if (kuhulahed != 4) {
        agent->acceleration = 1;
        agent->angular_speed = 50;
    }
    if (kuhulahed == 4) {
        agent->acceleration = 2;
        agent->angular_speed = 100;
    }
    if (is_still(agent->velocity())) {
        ontrigger.misasi = 0;
        pick();
    }
    // Goal 0 with misasi 0 reaches none of the head_for calls below, so without a pick the agent
    // would keep its old destination.
    if (kuhulahed == 0 && ontrigger.misasi == 0) pick();
    if (ontrigger.misasi != 0 && ontrigger.onkaes) {
        ontrigger.misasi = 0;
        pick();
    }
    if (kuhulahed == 4 && ontrigger.peidab) pick();
    if (ontrigger.peidab && nearer(player, 2)) pick();
    // Clearing misasi ahead of the goal 0 blocks lets the bear leave: at 2.4 from votis with
    // misasi 1, the goal becomes 1 or 2, those blocks are skipped and a waypoint is set in this
    // same frame.
    if (ontrigger.misasi == 1 && nearer(votis, 2.5f)) {
        ontrigger.misasi = 0;
        pick();
    }
    if (ontrigger.misasi == 2 && nearer(lamps, 2.5f)) {
        ontrigger.misasi = 0;
        pick();
    }
    if (ontrigger.misasi == 3 && nearer(haamers, 2.5f)) {
        ontrigger.misasi = 0;
        pick();
    }
    if (ontrigger.misasi == 1 && kuhulahed != 4) {
        kuhulahed = 0;
        head_for(votis);
    }
    if (ontrigger.misasi == 2 && kuhulahed != 4) {
        kuhulahed = 0;
        head_for(lamps);
    }
    if (ontrigger.misasi == 3 && kuhulahed != 4) {
        kuhulahed = 0;
        head_for(haamers);
    }
    if (kuhulahed == 4 && farther(player, 15)) pick();
    // The order matters: within 1 of both uleminekorrus and kelder, goal 1 becomes 2 and then 3 in
    // one frame, whereas a 3 turned into 1 at kook is not tested against uleminekorrus until the
    // next frame.
    if (nearer(uleminekorrus, 1) && kuhulahed == 1) kuhulahed = 2;
    if (nearer(kook, 1) && kuhulahed == 3) kuhulahed = 1;
    if (nearer(kelder, 1) && kuhulahed == 2) kuhulahed = 3;

    if (kuhulahed == 1) head_for(uleminekorrus);
    if (kuhulahed == 2) head_for(kelder);
    if (kuhulahed == 3) head_for(kook);
    if (kuhulahed == 4) head_for(player);
}

void enemychase::on_trigger_enter(engine::Collider& other) {
    if (other.object().name() != "Player" || shared::ontrigger.peidab) return;
    // Clearing misasi keeps the bear from returning to the old item once the chase ends.
    shared::ontrigger.misasi = 0;
    head_for(player);
    shared::enemychase.kuhulahed = 4;
}

}  // namespace game
