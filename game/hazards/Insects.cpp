/*
 * Compares the swarm's fields each frame with the values last acted on (ZapTheNumberCockroach,
 * ZapSize and rsz) and creates, destroys or rescales insects where they differ. start fills the
 * slots and records the values that the first update compares with. Slot numbers index Cockroach
 * directly, so make_room runs before the loops that go up to TheNumberCockroach.
 */
#include "game/hazards/Insects.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/scene/loader.h"
#include "game/hazards/InsetChild.h"

namespace game {

void Insects::fields(engine::Fields<Insects>& f) {
    f.field("TheNumberCockroach", &Insects::TheNumberCockroach)
        .field("Size", &Insects::Size)
        .field("SpawnEqualsSize", &Insects::SpawnEqualsSize)
        .field("SpeedMove", &Insects::SpeedMove)
        .field("Mode", &Insects::Mode)
        .field("MinX", &Insects::MinX)
        .field("MaxX", &Insects::MaxX)
        .field("MinZ", &Insects::MinZ)
        .field("MaxZ", &Insects::MaxZ)
        .field("Cockroach", &Insects::Cockroach)
        .field("CockroachPrefab", &Insects::CockroachPrefab)
        .field("RandomSize", &Insects::RandomSize)
        .field("MinSize", &Insects::MinSize)
        .field("MaxSize", &Insects::MaxSize)
        .field("TimeDestroy", &Insects::TimeDestroy);
}

void Insects::make_room() {
    // A negative count returns here too, so the cast below never sees one. The array is never
    // shortened.
    if (static_cast<int>(Cockroach.size()) >= TheNumberCockroach) return;
    engine::log("hazards: Insects on \"" + object().path() + "\" has " + std::to_string(Cockroach.size()) +
                " slots for " + std::to_string(TheNumberCockroach) + " insects; adding slots");
    Cockroach.resize(static_cast<std::size_t>(TheNumberCockroach));
}

bool Insects::is_empty(int slot) const {
    const engine::Object* insect = Cockroach[static_cast<std::size_t>(slot)].get();
    // The reference can still lead to an object already marked destroyed, so both cases count as
    // empty.
    return !insect || insect->is_destroyed();
}

// The slot must hold an insect, as it is dereferenced unchecked; callers ask is_empty first.
void Insects::set_scale(int slot, float scale) {
    Cockroach[static_cast<std::size_t>(slot)]->set_local_scale(engine::Vec3(scale));
}

// Without a template, or when the copy fails, the slot stays as it was, which is why callers test
// is_empty again afterwards. An insect already in the slot is overwritten, not destroyed.
void Insects::create_insect(int slot) {
    const engine::Object* pattern = CockroachPrefab.get();
    if (!pattern) return;
    float x = engine::random().range_float(MinX, MaxX);
    float y = object().position().y;
    float z = engine::random().range_float(MinZ, MaxZ);
    engine::Scene& scene = object().scene();
    engine::Object* insect = engine::instantiate(scene, *pattern);
    if (!insect) return;
    insect->set_position({x, y, z});
    insect->set_rotation(pattern->rotation());
    Cockroach[static_cast<std::size_t>(slot)] = insect;
    // Linked before the copy is switched on, because InsetChild does not move without its swarm.
    if (auto* child = insect->get_component<InsetChild>()) child->_Insects = this;
    insect->set_active(true);
}

void Insects::start() {
    ZapTheNumberCockroach = TheNumberCockroach;
    ZapSize = Size;
    make_room();
    for (int i = 0; i < TheNumberCockroach; ++i) {
        create_insect(i);
        // Applies even with RandomSize set: rsz is still 0, so the first update hands out the
        // random scales.
        if (!is_empty(i)) set_scale(i, Size);
    }
}

void Insects::update() {
    make_room();
    const int slots = static_cast<int>(Cockroach.size());
    if (ZapTheNumberCockroach != TheNumberCockroach) {
        if (TheNumberCockroach < ZapTheNumberCockroach) {
            // With 10 slots and a count going from 6 to 3, this visits 9 down to 3; slots already
            // empty are only logged. A negative count stops at slot 0.
            for (int i = slots - 1; i >= std::max(TheNumberCockroach, 0); --i) {
                engine::log(std::to_string(i));
                if (!is_empty(i)) object().scene().destroy(*Cockroach[static_cast<std::size_t>(i)]);
            }
        } else {
            make_room();
            for (int i = 0; i < TheNumberCockroach; ++i) {
                // Insects still alive keep their place and scale.
                if (!is_empty(i)) continue;
                create_insect(i);
                if (is_empty(i)) continue;
                if (RandomSize)
                    set_scale(i, engine::random().range_float(MinSize, MaxSize));
                else if (SpawnEqualsSize)
                    set_scale(i, Size);
            }
        }
        // Recorded even if a copy failed, so empty slots are not retried until the count changes
        // again.
        ZapTheNumberCockroach = TheNumberCockroach;
    }

    const int all = static_cast<int>(Cockroach.size());
    if (RandomSize) {
        // Later changes to MinSize or MaxSize have no effect while rsz is 1; RandomSize must be
        // off for one update before new scales are drawn.
        if (rsz == 0) {
            for (int i = 0; i < all; ++i)
                if (!is_empty(i)) set_scale(i, engine::random().range_float(MinSize, MaxSize));
            rsz = 1;
        }
    } else {
        // Leaving random sizes applies Size even if it did not change; storing ZapSize keeps the
        // next test from doing it twice.
        if (rsz == 1) {
            for (int i = 0; i < all; ++i)
                if (!is_empty(i)) set_scale(i, Size);
            ZapSize = Size;
            rsz = 0;
        }
        if (ZapSize != Size) {
            for (int i = 0; i < all; ++i)
                if (!is_empty(i)) set_scale(i, Size);
            ZapSize = Size;
        }
    }

    if (Mode == 2) {
        tm += engine::time().delta();
        if (tm >= TimeDestroy) {
            // With no insects kept there is nobody to replace.
            if (TheNumberCockroach > 0) {
                int b = engine::random().range_int(0, TheNumberCockroach);
                // Destroyed first, since create_insect overwrites the only reference kept here. If
                // the slot drawn is empty, it is simply filled.
                if (!is_empty(b)) object().scene().destroy(*Cockroach[static_cast<std::size_t>(b)]);
                create_insect(b);
            }
            tm = 0;
        }
    }
}

}  // namespace game
