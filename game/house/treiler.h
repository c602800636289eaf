#pragma once
// A forward drift: every frame its own object moves along the way it faces by 0.6 m per
// second of frame time, whatever the frame rate, for as long as it exists.

#include "engine/core/behaviour.h"

namespace game {

class treiler : public engine::Behaviour {
public:
    void update() override;
};

}  // namespace game
