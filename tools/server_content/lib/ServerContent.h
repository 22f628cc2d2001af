// ServerContent.h: the game server's content tree: downloadable categories and daily quizzes.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace servercontent {

struct Counts {
    int categories = 0, levels = 0, puzzles = 0, pictures = 0;
    std::map<std::string, int> clueKinds;       // text, image, emojis, gif
    std::map<std::string, int> answers;         // distinct answers and how often each is used
    std::vector<std::string> faults;            // empty when everything validated
    std::string filterTable;                    // the daily generator's filters
};

struct CategoryOptions {
    std::string tree;          // <build>/server-content
    std::string packages;      // assets/pictures/node_modules
    std::string cache;         // rendered clue pictures
    std::string packagedDir;   // assets/content/categories: ids and answers already in the game
    std::string iconList;      // icon name -> emoji
    std::string sheets;        // review sheets folder, or empty
    int iconPackVersion = 1;
    std::vector<std::string> files;  // authored category files
};

struct DailyOptions {
    std::string tree, packages, cache, sheets;
    std::string wordnet;       // /usr/share/wordnet
    std::string data;          // tools/daily/data
    std::vector<int> months;   // yearly months (1-12) to build
    std::vector<int> dated;    // dated months (YYYYMM) to build
    std::vector<std::string> sheetMonths;  // group keys to draw ("every-02", "2017-03")
    unsigned long long seed = 2016;
    int smileyPackVersion = 1;
    int jobs = 4;
};

// Each writes its part of the tree and returns what it built; faults are listed in Counts.
Counts buildCategories(const CategoryOptions& options);
Counts buildDaily(const DailyOptions& options);

}  // namespace servercontent
