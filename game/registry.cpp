/*
 * Fills a component registry under string names: script types, screens with their JSON files, and
 * pointers to shared variables. register_all is the way in; its first call adds the engine's
 * components and then runs the three helpers in turn. The helpers keep no state of their own and
 * write only to the registry they are given.
 */
#include "game/registry.h"

#include <string>

#include "engine/scene/engine_components.h"
#include "engine/scene/registry.h"
#include "game/hazards/hazards_registry.h"
#include "game/house/house_registry.h"
#include "game/player/player_registry.h"
#include "game/player/rules_registry.h"
#include "game/screens/Animation.h"
#include "game/screens/adscene.h"
#include "game/screens/avastseen.h"
#include "game/screens/hardscene.h"
#include "game/screens/keyboard.h"
#include "game/screens/opsetus.h"
#include "game/state/screens.h"
#include "game/screens/surnudstseen.h"
#include "game/screens/tovu.h"
#include "game/screens/voidustseen.h"
#include "game/state/shared_state.h"

namespace game {

namespace {

// The string is the name a script is registered under and is written apart from the type, so
// renaming a class leaves its registered name as it was. The last four calls hand the same
// registry to the player, rules, house and hazard groups, which add their own scripts.
void register_scripts(engine::ComponentRegistry& r) {
    r.add<surnudstseen>("surnudstseen");
    r.add<hardscene>("hardscene");
    r.add<keyboard>("keyboard");
    r.add<tovu>("tovu");
    r.add<Animation>("Animation");
    r.add<avastseen>("avastseen");
    r.add<opsetus>("opsetus");
    r.add<voidustseen>("voidustseen");
    r.add<adscene>("adscene");
    register_player_scripts(r);
    register_rules_scripts(r);
    register_house_scripts(r);
    register_hazard_scripts(r);
}

void register_screens(engine::ComponentRegistry& r) {
    // The file name is derived from the screen name: a screen called "abc" would be registered
    // with "abc.json". Adding a name to screen::all is therefore enough to register it here,
    // provided its file follows the same pattern.
    for (const char* name : screen::all) r.add_screen(name, std::string(name) + ".json");
}

// Each entry passes the address of a field, not its value, so the shared objects must outlive any
// use of these pointers. The string repeats the object and field names. The prefix matters: laser
// and laser2 both have a kaslaser1tootab and a mitusekunditaeglane, and they are separate
// variables.
void register_shared_variables(engine::ComponentRegistry& r) {
    r.add_variable("ontrigger.kaspulkees", &shared::ontrigger.kaspulkees);
    r.add_variable("ontrigger.onkaes", &shared::ontrigger.onkaes);
    r.add_variable("ontrigger.misasi", &shared::ontrigger.misasi);
    r.add_variable("ontrigger.kasvoodiall", &shared::ontrigger.kasvoodiall);
    r.add_variable("ontrigger.mitmespaev", &shared::ontrigger.mitmespaev);
    r.add_variable("ontrigger.canmove", &shared::ontrigger.canmove);
    r.add_variable("ontrigger.koodpeal", &shared::ontrigger.koodpeal);
    r.add_variable("ontrigger.lukkonpeal", &shared::ontrigger.lukkonpeal);
    r.add_variable("ontrigger.peidab", &shared::ontrigger.peidab);
    r.add_variable("ontrigger.kassureb", &shared::ontrigger.kassureb);
    r.add_variable("ontrigger.nuudlopeta", &shared::ontrigger.nuudlopeta);
    r.add_variable("hardscene.midavajutab", &shared::hardscene.midavajutab);
    r.add_variable("hardscene.sensitivitys", &shared::hardscene.sensitivitys);
    r.add_variable("PlayerMoveController.speedMovements", &shared::PlayerMoveController.speedMovements);
    r.add_variable("enemychase.kuhulahed", &shared::enemychase.kuhulahed);
    r.add_variable("laser.kaslaser1tootab", &shared::laser.kaslaser1tootab);
    r.add_variable("laser.mitusekunditaeglane", &shared::laser.mitusekunditaeglane);
    r.add_variable("laser.algabuuesti", &shared::laser.algabuuesti);
    r.add_variable("laser2.kaslaser1tootab", &shared::laser2.kaslaser1tootab);
    r.add_variable("laser2.kaskorbeb", &shared::laser2.kaskorbeb);
    r.add_variable("laser2.mitusekunditaeglane", &shared::laser2.mitusekunditaeglane);
    r.add_variable("laser2.nullid", &shared::laser2.nullid);
}

}  // namespace

void register_all(engine::ComponentRegistry& r) {
    // The registry is the process-wide one; tests and the program may each call this.
    static bool registered = false;
    // The flag does not depend on r, so once it is set a call with a different registry adds
    // nothing to that one.
    if (registered) return;
    // Set before the work starts, so a nested call would return at once instead of registering
    // everything twice.
    registered = true;
    engine::register_engine_components(r);
    register_scripts(r);
    register_screens(r);
    register_shared_variables(r);
}

}  // namespace game
