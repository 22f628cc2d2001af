// MenuAutomation.h: automation commands that open the menus in a given state.
#pragma once

namespace eng {
class ScriptDriver;
}

// `lobby [CATEGORY]`: a fresh lobby (deep-linked to CATEGORY when given).
// `levels CATEGORY LEVEL [unlock]`: level selection of CATEGORY with LEVEL levels done, as the
// grid leaves it after finishing a level when `unlock` is given.
// `menu-dialog`: which lobby / level-selection dialogs are showing.
void installMenuCommands(eng::ScriptDriver& driver);
