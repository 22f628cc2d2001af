// AssetNames.h: collects the asset names the game's code and the art manifest ask for, and
// resolves them against a built resource folder (files, or frames of its atlases).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace assets {

// Quoted literals ending in an asset extension, from the text of one source file.
std::vector<std::string> assetLiterals(const std::string& sourceText);
// Every concrete name of the manifest (frames, files, fonts, bitmap fonts and their pages,
// sounds, copies, atlases), and its printf-style patterns with their expansions.
struct NameCatalogue {
    std::set<std::string> names;
    std::vector<std::pair<std::string, std::vector<std::string>>> patterns;
    std::set<std::string> notResources;
    std::string error;
};
NameCatalogue loadCatalogue(const std::string& manifestPath);
// The concrete names a code literal stands for: itself, the manifest's expansion of the same
// pattern, or every catalogue name the pattern matches (%d, %02d, %s). Empty: unknown pattern.
std::vector<std::string> expandLiteral(const std::string& literal, const NameCatalogue& c);
// Frame names listed in an atlas plist.
std::set<std::string> plistFrames(const std::string& plistText);

}  // namespace assets
