// LevelBuilder.h: finds a crossword layout for the words of one level on the 8 x 10 board.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content/format/CrosswordRules.h"

namespace content {

enum class Direction { Any, Across, Down };

struct LayoutRequest {
    std::vector<std::string> words;          // letters only, upper case
    std::vector<Direction> directions;       // one per word (missing entries mean Any)
    uint32_t seed = 1;
    int columns = kBoardColumns;
    int rows = kBoardRows;
    int attempts = 400;                      // restarts, each with its own word order
    long nodesPerAttempt = 4000;             // backtracking steps before a restart
    int branching = 6;                       // places tried per board
    bool suggest = true;                     // on failure, find words whose removal helps
};

struct LayoutResult {
    bool ok = false;
    std::vector<WordPlacement> placements;   // in the order of the request's words
    std::string failure;                     // why no layout was found
    int blockingWord = -1;                   // the word most often left without a place
    std::vector<int> removable;              // words without which a layout exists
};

// Deterministic for a given request: the same words, directions and seed give the same layout.
LayoutResult layoutLevel(const LayoutRequest& request);

}  // namespace content
