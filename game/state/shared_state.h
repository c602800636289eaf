#pragma once
// The game's state that outlives screens: class-level variables of the scripts that own them,
// one struct per owner and one instance named after it, so code reads as the game names them:
//
//   shared::ontrigger.mitmespaev += 1;
//   if (shared::PlayerMoveController.speedMovements == 2.5f) ...
//
// Every value here is created with its initial value when the program starts and lives for
// the whole run; loading a screen changes none of them. Scripts set them back at fixed
// moments of the game (a new night, the end of an escape, the menu); reset_shared_state()
// restores the initial values for a fresh run in the same process (tests).
//
// Several small sets of states are floats holding whole numbers and compared for equality
// (misasi, kasvoodiall, mitmespaev, kassureb, kuhulahed): they stay floats on purpose, so the
// comparisons and the day display behave as the game defines them.

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace game::shared {

// Owned by ontrigger, the rules of a night.
struct OntriggerVars {
    bool kaspulkees = true;                // the stick bars the escape door
    bool onkaes = false;                   // an item is carried
    float misasi = 0;                      // dropped item the bear checks: 0 none, 1 key, 2 flashlight, 3 hammer
    float kasvoodiall = 0;                 // bed the player lies under: 0 none, 1..3
    float mitmespaev = 1;                  // day counter
    bool canmove = true;                   // the joystick may move the player
    engine::Ref<engine::Object> koodpeal;  // the object tagged "kood" on the current game screen
    bool lukkonpeal = true;                // the padlock is on the escape door
    bool peidab = false;                   // the player is hidden
    float kassureb = 0;                    // 1 while a capture is under way
    int nuudlopeta = 0;                    // 1 while an escape is under way
};
inline OntriggerVars ontrigger;

// Owned by hardscene, the difficulty screen.
struct HardsceneVars {
    int midavajutab = 0;     // difficulty: 0 none chosen, 1 easy, 2 medium, 3 hard
    float sensitivitys = 0;  // sensitivity as last taken from the slider
};
inline HardsceneVars hardscene;

// Owned by PlayerMoveController, the player's walking.
struct PlayerMoveControllerVars {
    float speedMovements = 2.5f;  // metres per second at full deflection; exactly 2.5 means not slowed
};
inline PlayerMoveControllerVars PlayerMoveController;

// Owned by enemychase, the bear.
struct EnemychaseVars {
    float kuhulahed = 0;  // goal: 0 dropped item, 1 upper floor, 2 basement, 3 kitchen, 4 the player
};
inline EnemychaseVars enemychase;

// Owned by laser, the trap on the lower floor.
struct LaserVars {
    bool kaslaser1tootab = true;    // the beam is on
    float mitusekunditaeglane = 0;  // seconds the player stays slowed after the beam
    int algabuuesti = 0;            // 1 asks the laser to restart its cycle
};
inline LaserVars laser;

// Owned by laser2, the trap on the upper floor.
struct Laser2Vars {
    bool kaslaser1tootab = true;    // the beam is on
    bool kaskorbeb = false;         // burning: the random cycle leaves the beam alone
    float mitusekunditaeglane = 0;  // seconds the player stays slowed after the beam
    int nullid = 0;                 // 1 asks the laser to restart its cycle
};
inline Laser2Vars laser2;

// Every variable above back to its initial value.
void reset_shared_state();

}  // namespace game::shared
