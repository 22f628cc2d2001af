// SyncRules.h: how an upload changes the saved game, as plain functions over JSON text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "server/core/Storage.h"

namespace srv {

// An upload's "props", checked member by member.
struct Props {
    int64_t coins = 0;
    std::string cats = "{}";  // compact JSON object of category records
    std::string dqz = "{}";   // compact JSON object "YYYYMMDD" -> 0|1
    bool forced = false;      // carried "dqz": the whole-state upload
};

// nullopt when the text is not an object of the expected shape: "coins" an integer, "cats"
// an object of category records ("li" integer, "lo" integer array, "ld" object of integer
// arrays "a"/"d" and optional integer "tw"), "dqz" an object of date ids -> 0 or 1.
std::optional<Props> parseProps(const std::string& json);
// Category records of an ordinary upload replace the stored record of the same name;
// a forced upload replaces all of them.
std::string mergeCats(const std::string& stored, const std::string& incoming, bool replaceAll);
// Each day keeps the larger value (a completed quiz never goes back to started).
std::string mergeDqz(const std::string& stored, const std::string& incoming);
// "20240131" or "dailyquiz20240131" -> "20240131"; nullopt for anything else.
std::optional<std::string> quizDateId(const std::string& qname);
// The rule that keeps two devices from overwriting each other: a session may overwrite
// the saved game only when it has seen its latest change, or made it itself.
bool sessionMayWrite(const GameState& state, const Session& session);
// A decimal integer of at most 18 digits (optionally signed when allowNegative).
std::optional<int64_t> parseInt(const std::string& text, bool allowNegative = false);

}  // namespace srv
