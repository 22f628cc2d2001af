// Credits.h: the works the game ships that others made, with their makers and licences; one
// list for the credits page, `tavora --help` and the README.
#pragma once
#include <string>
#include <vector>

struct Credit {
    std::string work;     // "Twemoji"
    std::string used;     // what the game uses it for
    std::string author;
    std::string licence;  // "CC-BY 4.0"
    std::string link;     // where the licence or the work can be read
};

const std::vector<Credit>& gameCredits();

// The list as plain text lines ("Twemoji: the emoji clue pictures. ..."), for the terminal.
std::string creditsText();
