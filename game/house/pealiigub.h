#pragma once
// A script the house carries without behaviour: its start and its frame do nothing.

#include "engine/core/behaviour.h"

namespace game {

class pealiigub : public engine::Behaviour {
public:
    void start() override;
    void update() override;
};

}  // namespace game
