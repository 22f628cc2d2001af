// DailyAutomation.h: automation commands of the daily quiz.
#pragma once

namespace eng {
class ScriptDriver;
}

// `daily`: the quiz clock (synced, quiz date and time, time requests sent), the metadata and
// icon-pack state and, when the calendar runs, its month, cells (day, type, world position),
// selection, band texts, progress text, input and hint step.
// `daily calendar [YEAR MONTH]`: opens the calendar (the quiz clock's month without arguments).
void installDailyCommands(eng::ScriptDriver& driver);
