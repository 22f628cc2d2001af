// Credits.cpp: the picture artwork and the fonts, credited as their licences ask.
#include "menus/Credits.h"

// Holds the credited works in one list, built on the first call and returned by reference from
// then on, and turns it into plain text. A new work needs just a new entry; its fields are filled
// by position: work, use, author, licence, link.
const std::vector<Credit>& gameCredits() {
    static const std::vector<Credit> list = {
        {"Twemoji", "the emoji clue pictures",
         "Copyright Twitter, Inc and other contributors; the jdecked/twemoji contributors", "CC-BY 4.0",
         "creativecommons.org/licenses/by/4.0"},
        {"flag-icons", "the flag clue pictures", "Copyright Panayiotis Lipiridis and contributors", "MIT License",
         "github.com/lipis/flag-icons"},
        {"Comfortaa", "the game's rounded type and its bitmap fonts", "Johan Aakerlund", "SIL Open Font License 1.1",
         "openfontlicense.org"},
        {"Roboto", "the bold type of the buttons and numbers", "Google (Christian Robertson)", "Apache License 2.0",
         "www.apache.org/licenses/LICENSE-2.0"},
    };
    return list;
}

std::string creditsText() {
    std::string out = "Credits (licence texts in the resources: LICENSES.txt, LICENSES-pictures.txt, licenses/):\n";
    // One indented line a work, beginning for example "  flag-icons: the flag clue pictures. ".
    for (const Credit& c : gameCredits())
        out += "  " + c.work + ": " + c.used + ". " + c.author + ". " + c.licence + " (" + c.link + ")\n";
    return out;
}
