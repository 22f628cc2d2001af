// GridAutomation.h: automation commands of the grid board: open a level directly and read the
// board's state.
#pragma once

namespace eng {
class ScriptDriver;
}

// `open-level CATEGORY [LEVEL]`: makes LEVEL (when given) the category's current level, loads
//   it and replaces the running scene with the grid. Answers {"category","level","words"}.
// `grid`: the running grid's state: {"gridPlay","gamePlay","showing","selected":[index...],
//   "solved":[bool...],"across","down" (indicator visible),"chest":index,"rows":["#..A"...]}
//   with '#' a dark cell, '.' an empty one, else its letter; index = column + row × 8.
// `cell ROW COLUMN`: the cell's centre in design units {"x","y"}.
void installGridCommands(eng::ScriptDriver& driver);
