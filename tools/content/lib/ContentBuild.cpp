// ContentBuild.cpp: authored words to level files and the catalogue.
#include "tools/content/lib/ContentBuild.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "content/format/CrosswordRules.h"
#include "tools/content/lib/LevelBuilder.h"
#include "tools/content/lib/Pictures.h"

namespace content {

// Turns authored words into finished level files and orders and writes the catalogue that lists
// the categories. For each level, buildCategory derives a seed, asks for a layout of the bare
// letters, then joins each placement with the word object made from the authored clue, collecting
// picture jobs on the way. The seed depends on the level's index, so moving a level changes its
// seed; the unsigned arithmetic wraps on overflow. Category seed 1 gives 1000020 for level 0 and
// 1007939 for level 1.
uint32_t levelSeed(uint32_t categorySeed, int level) {
    return categorySeed * 1000003u + static_cast<uint32_t>(level) * 7919u + 17u;
}

namespace {

std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Fills everything but number, row, column and orientation, which buildCategory adds from the
// layout. Spaces stay in the word, although the layout works on letters() without them.
LevelWord wordObject(const AuthoredWord& a, const std::string& packagesDir, std::vector<PictureJob>& jobs) {
    LevelWord w;
    w.word = upper(a.answer);
    w.imageCategory = a.caption;
    if (a.kind == "text" || a.kind == "lyrics") {
        w.hintType = "text";
        if (a.kind == "text") {
            w.hintText = a.text;
        } else {
            // The leading "\r" marks the text as lyrics; cluesOf and the contact sheet rely on it.
            // Lines AB and CD become "\rAB\nCD".
            w.hintText = "\r";
            for (size_t i = 0; i < a.lines.size(); ++i) w.hintText += (i ? "\n" : "") + a.lines[i];
        }
    } else {
        w.hintType = a.kind;
        if (a.kind == "gif") {
            w.hintTextIsArray = true;
            w.frameTimes = a.frameTimes;
        }
        w.description = a.describe;
        const std::string folder = a.kind == "emojis" ? "emojis/" : "images/";
        for (const auto& ref : a.pictures) {
            const ResolvedPicture pic = resolvePicture(ref, packagesDir);
            // An unresolved picture keeps its place in the row under the name "missing.png" but
            // gets no job, so the other pictures stay in position. A picture used twice yields two
            // jobs.
            const std::string name = (pic.ok ? pic.name : "missing") + ".png";
            w.images.push_back(name);
            if (pic.ok) jobs.push_back({pic.svgPath, folder + name, pic.width, pic.height});
        }
    }
    return w;
}

}  // namespace

BuiltCategory buildCategory(const AuthoredCategory& cat, const std::string& packagesDir) {
    BuiltCategory out;
    const TutorialWords* tutorial = tutorialWordsOf(cat.id);
    for (size_t li = 0; li < cat.levels.size(); ++li) {
        const auto& words = cat.levels[li].words;
        LayoutRequest req;
        req.seed = levelSeed(cat.seed, static_cast<int>(li));
        for (const auto& w : words) req.words.push_back(w.letters());
        req.directions.assign(words.size(), Direction::Any);
        if (li == 0 && tutorial) {
            // A tutorial word number beyond the end of the level is ignored instead of writing
            // outside the list.
            if (static_cast<size_t>(tutorial->across) < words.size())
                req.directions[static_cast<size_t>(tutorial->across)] = Direction::Across;
            if (static_cast<size_t>(tutorial->down) < words.size())
                req.directions[static_cast<size_t>(tutorial->down)] = Direction::Down;
        }
        const LayoutResult layout = layoutLevel(req);
        Level level;
        if (!layout.ok) {
            // The level is still added below, only empty, so that level indices in the file keep
            // matching the authored ones.
            out.failures.push_back({static_cast<int>(li), layout.blockingWord, layout.failure});
        } else {
            const auto numbers = crosswordNumbers(layout.placements);
            for (size_t wi = 0; wi < words.size(); ++wi) {
                LevelWord w = wordObject(words[wi], packagesDir, out.pictures);
                const WordPlacement& p = layout.placements[wi];
                w.number = numbers[wi];
                // The layout counts cells from 0 and the level file from 1, so the top left cell
                // becomes row 1, column 1.
                w.row = p.row + 1;
                w.column = p.column + 1;
                w.orientation = p.across ? "across" : "down";
                level.push_back(std::move(w));
            }
        }
        out.file.levels.push_back(std::move(level));
    }
    return out;
}

// Listed ids that do not exist, or are listed twice, are dropped. With ids music, social, art,
// food and the list food, social, zoo, the result is food, art, music, social.
std::vector<std::string> catalogueOrder(const std::vector<std::string>& ids, const std::vector<std::string>& listed) {
    std::vector<std::string> out;
    for (const auto& id : listed)
        if (id != "social" && std::find(ids.begin(), ids.end(), id) != ids.end() &&
            std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    std::vector<std::string> rest;
    for (const auto& id : ids)
        if (id != "social" && std::find(out.begin(), out.end(), id) == out.end()) rest.push_back(id);
    std::sort(rest.begin(), rest.end());
    out.insert(out.end(), rest.begin(), rest.end());
    if (std::find(ids.begin(), ids.end(), "social") != ids.end()) out.push_back("social");
    return out;
}

// A file that cannot be opened gives an empty list, just like an empty file.
std::vector<std::string> readIdList(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        // On a blank line the search returns npos, which erases the whole line here; in the next
        // step npos + 1 wraps to 0, which is harmless on the empty string. Trimming "\r" copes
        // with Windows line ends.
        line.erase(0, line.find_first_not_of(" \t\r"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

// Writes the categories in the order given, so sorting is up to the caller, and the pointers must
// not be null.
std::string writeCatalogue(const std::vector<const AuthoredCategory*>& categories) {
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 2);
    w.StartArray();
    for (const AuthoredCategory* c : categories) {
        w.StartObject();
        w.Key("id"); w.String(c->id.c_str());
        w.Key("title"); w.String(c->title.c_str());
        w.Key("desc"); w.String(c->desc.c_str());
        w.Key("img"); w.String(c->icon.c_str());
        w.EndObject();
    }
    w.EndArray();
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

}  // namespace content
