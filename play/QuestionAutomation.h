// QuestionAutomation.h: the automation command `question` that opens and inspects the question screen.
#pragma once
#include <string>

namespace eng {
class ScriptDriver;
}
class GameLayer;

// question open WORD [known=I,J] [tags=I,N,...] [chest=I] [delay=S]
//     selects word WORD of the loaded level with the given letters known from crossing words,
//     crossword numbers on letters and chest letter, and shows the question screen (the one of
//     the running grid, or a screen of its own when no grid runs).
// question close      hides the screen as the grid does when the player closes it.
// question state      the keys, slots, numbers, clue and reports of the screen as JSON.
// question tap-key I  a touch down and up at key I's centre (in design units).
void registerQuestionAutomation(eng::ScriptDriver& driver);

// The question screen in the running scene, or null.
GameLayer* findQuestionScreen();
// The state dump of `question state` (one JSON object text, "ok" included).
std::string questionStateJson(GameLayer* layer);
