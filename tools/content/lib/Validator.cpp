// Validator.cpp: the content rules, reported per category, level and word.
#include "tools/content/lib/Validator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <rapidjson/document.h>

#include "content/format/CrosswordRules.h"
#include "content/format/Scramble.h"
#include "tools/content/lib/ClueChecks.h"
#include "tools/content/lib/Pictures.h"

namespace content {

namespace fs = std::filesystem;

// Checks crossword content at two stages: authored categories, and the built level files with
// their catalogue. A check that fails adds a fault holding the category and the level and word
// indexes, and the work mostly goes on, so one run can report many problems. The set and catalogue
// functions call the per-category ones, gather clue records as they go, and compare categories
// with each other only after the loop, when the records are complete. Indexes count from 0, and -1
// means that the fault concerns the whole level or category.
std::string Fault::describe() const {
    std::string out = category.empty() ? std::string("(no id)") : category;
    if (level >= 0) out += " level " + std::to_string(level);
    if (word >= 0) out += " word " + std::to_string(word);
    if (!answer.empty()) out += " '" + answer + "'";
    return out + ": " + message;
}

bool isSafeId(const std::string& id) {
    // The test for an empty id is needed because all_of() is true for an empty range. Ids become
    // parts of file names, so dots, slashes and upper case are left out.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool isSafePictureName(const std::string& name) {
    // Five characters are the least that leave a stem before ".png"; the size test also keeps the
    // subtraction after it from wrapping around.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0) return false;
    // Only the stem is checked here. It may hold no dot or slash, so "a.b.png" fails and a name
    // cannot lead into another folder.
    return std::all_of(name.begin(), name.end() - 4, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Fills in why only on failure, and accepts null when the reason is not wanted. The first broken
// rule found is the one reported.
bool isValidAnswer(const std::string& answer, std::string* why) {
    auto no = [&](const char* msg) {
        if (why) *why = msg;
        return false;
    };
    if (answer.empty()) return no("the answer is empty");
    // Must come before the loop: with a leading space ruled out, answer[i - 1] below is not read
    // at index 0.
    if (answer.front() == ' ' || answer.back() == ' ') return no("the answer starts or ends with a space");
    // Spaces do not count towards the limits: "ICE CREAM" has 8 letters.
    int letters = 0;
    for (size_t i = 0; i < answer.size(); ++i) {
        const char c = answer[i];
        if (c == ' ') {
            if (answer[i - 1] == ' ') return no("the answer has two spaces in a row");
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            ++letters;
        } else {
            return no("the answer may hold only letters A-Z and single spaces");
        }
    }
    if (letters < 2) return no("the answer has fewer than two letters");
    // The 16 is written out in the text, so a change to kMaxAnswerLetters must be made here too.
    if (letters > kMaxAnswerLetters) return no("the answer has more than 16 letters (the question screen has 16 keys)");
    return true;
}

namespace {

// Splits on white space, so several spaces count as one gap and "rock-and-roll" is one word.
int wordCount(const std::string& s) {
    std::istringstream in(s);
    std::string w;
    int n = 0;
    while (in >> w) ++n;
    return n;
}

// The kinds each level must mix: text (or lyrics), emojis, image, gif.
void checkKindMix(const std::string& id, int level, bool text, bool emojis, bool image, bool gif, std::vector<Fault>& out) {
    // Missing kinds are gathered into a single fault per level: one with just text and image clues
    // gets a fault ending in "emojis gif".
    std::string missing;
    if (!text) missing += " text-or-lyrics";
    if (!emojis) missing += " emojis";
    if (!image) missing += " image";
    if (!gif) missing += " gif";
    if (!missing.empty()) out.push_back({id, level, -1, "", "the level has no clue of kind:" + missing});
}

}  // namespace

// Collects faults from the category as a whole, then from each level and word, and last from the
// fairness check. An empty packagesDir leaves out the artwork lookup, so the other rules can be
// checked without the packages.
std::vector<Fault> validateAuthored(const AuthoredCategory& cat, const std::string& packagesDir) {
    std::vector<Fault> out;
    const std::string& id = cat.id;
    auto catFault = [&](std::string m) { out.push_back({id, -1, -1, "", std::move(m)}); };
    // Problems already recorded in the category are passed on first, in the same form as those
    // found here.
    for (const auto& p : cat.problems) catFault(p);
    if (!isSafeId(id)) catFault("the id '" + id + "' must be made of a-z, 0-9 and _ only");
    // Compared only when the source is known and the id itself is valid, so a bad id does not
    // cause a second fault about the file name.
    if (!cat.source.empty() && isSafeId(id) && fs::path(cat.source).filename() != id + ".json")
        catFault("the file " + fs::path(cat.source).filename().string() + " must be named " + id + ".json");
    if (cat.title.empty()) catFault("\"title\" is missing or empty");
    if (cat.desc.empty()) catFault("\"desc\" is missing or empty");
    if (!isSafeId(cat.icon)) catFault("\"icon\" '" + cat.icon + "' must be made of a-z, 0-9 and _ only");
    // A wrong number of levels is reported, but the levels that exist are still checked.
    if (static_cast<int>(cat.levels.size()) != kLevelsPerCategory)
        catFault("has " + std::to_string(cat.levels.size()) + " levels instead of 10");

    // May be null, in which case the tutorial checks on the first level are skipped.
    const TutorialWords* tutorial = tutorialWordsOf(id);
    for (size_t li = 0; li < cat.levels.size(); ++li) {
        const int L = static_cast<int>(li);
        const auto& words = cat.levels[li].words;
        const int n = static_cast<int>(words.size());
        if (n < kMinWords || n > kMaxWords)
            out.push_back({id, L, -1, "", "has " + std::to_string(n) + " words instead of 8 to 14"});
        bool text = false, emojis = false, image = false, gif = false;
        // Starts empty for each level, so an answer repeated in another level is not reported by
        // this test.
        std::set<std::string> seen;
        for (size_t wi = 0; wi < words.size(); ++wi) {
            const AuthoredWord& w = words[wi];
            const int W = static_cast<int>(wi);
            auto fault = [&](std::string m) { out.push_back({id, L, W, w.answer, std::move(m)}); };
            for (const auto& p : w.problems) fault(p);
            std::string why;
            // The board's length limit is tested only for an otherwise valid answer. One with 12
            // letters passes isValidAnswer(), which allows 16, and is then refused because it is
            // longer than the board has rows.
            if (!isValidAnswer(w.answer, &why)) fault(why);
            else if (w.letters().size() > static_cast<size_t>(kBoardRows))
                fault("the answer has " + std::to_string(w.letters().size()) + " letters; at most 10 fit the board (8 across)");
            // Duplicates are judged by letters(), the form whose length is measured against the
            // board. Empty ones are skipped, so two missing answers are not also reported as a
            // repeat.
            if (!w.letters().empty() && !seen.insert(w.letters()).second) fault("the answer appears twice in the level");
            if (w.caption.empty()) fault("\"caption\" is missing or empty");
            else if (wordCount(w.caption) > 3) fault("\"caption\" '" + w.caption + "' has more than 3 words");
            const bool pictured = w.kind == "image" || w.kind == "emojis" || w.kind == "gif";
            if (w.kind == "text") {
                // The kind counts as present even if the clue turns out faulty, so the level is
                // not also reported as lacking it.
                text = true;
                if (w.text.empty()) fault("a text clue needs a non-empty \"text\"");
            } else if (w.kind == "lyrics") {
                // Lyrics fill the same place in the mix of kinds as text.
                text = true;
                if (w.lines.empty() || w.lines.size() > 4) fault("a lyrics clue needs 1 to 4 \"lines\"");
                for (const auto& line : w.lines)
                    if (line.empty() || line.find_first_of("\r\n") != std::string::npos)
                        fault("a lyrics line is empty or holds a line break");
            } else if (w.kind == "image") {
                image = true;
                if (w.pictures.size() != 1) fault("an image clue needs exactly 1 picture");
            } else if (w.kind == "emojis") {
                emojis = true;
                if (w.pictures.empty() || w.pictures.size() > 7) fault("an emojis clue needs 1 to 7 pictures");
            } else if (w.kind == "gif") {
                gif = true;
                if (w.pictures.size() < 2 || w.pictures.size() > 8) fault("a gif clue needs 2 to 8 pictures");
                if (w.frameTimes.size() != w.pictures.size())
                    fault("a gif clue needs one \"frame_times\" entry per picture");
                // The range test is negated as a whole so that a NaN fails it too; with t < min ||
                // t > max a NaN would pass.
                for (double t : w.frameTimes)
                    if (!(t >= kMinFrameTime && t <= kMaxFrameTime))
                        fault("frame time " + std::to_string(t) + " is outside 0.1 to 3.0 seconds");
            } else {
                fault("unknown clue kind '" + w.kind + "' (text, lyrics, image, emojis, gif)");
            }
            if (pictured && w.describe.empty()) fault("a picture clue needs a \"describe\" text");
            // Also applies to an unknown kind, which pictured does not cover.
            if (!pictured && !w.pictures.empty()) fault("a " + w.kind + " clue has pictures");
            if (!packagesDir.empty())
                for (const auto& ref : w.pictures) {
                    const ResolvedPicture pic = resolvePicture(ref, packagesDir);
                    if (!pic.ok) fault(pic.error);
                }
        }
        checkKindMix(id, L, text, emojis, image, gif, out);
        if (L == 0 && tutorial) {
            // The tutorial refers to words by index from 0, so indexes 2 and 5 need at least 6
            // words.
            const int need = std::max(tutorial->across, tutorial->down) + 1;
            if (n < need) {
                out.push_back({id, 0, -1, "", "the tutorial needs word " + std::to_string(tutorial->across) +
                                                   " across and word " + std::to_string(tutorial->down) +
                                                   " down, so at least " + std::to_string(need) + " words"});
            } else {
                // Indexing is valid only in this branch, where the level has enough words. The
                // down word needs no test of its own, as the limit for each answer is already the
                // number of rows.
                const AuthoredWord& a = words[static_cast<size_t>(tutorial->across)];
                if (a.letters().size() > static_cast<size_t>(kBoardColumns))
                    out.push_back({id, 0, tutorial->across, a.answer,
                                   "the across tutorial word has more than 8 letters"});
            }
        }
    }
    // Runs once over the clues of the whole category, after the tests of single words.
    auto fair = checkFairness(cluesOf(cat));
    out.insert(out.end(), fair.begin(), fair.end());
    return out;
}

// Applies the rules to finished levels, where each word also has a position, a direction and a
// number. With an empty puzzlesDir, picture names are checked but the files are not looked for.
// Unlike validateAuthored() it does not run the fairness check; the catalogue function does that.
std::vector<Fault> validateBuilt(const std::string& id, const LevelFile& file, const std::string& puzzlesDir) {
    std::vector<Fault> out;
    if (!isSafeId(id)) out.push_back({id, -1, -1, "", "the id '" + id + "' must be made of a-z, 0-9 and _ only"});
    if (static_cast<int>(file.levels.size()) != kLevelsPerCategory)
        out.push_back({id, -1, -1, "", "has " + std::to_string(file.levels.size()) + " levels instead of 10"});
    const TutorialWords* tutorial = tutorialWordsOf(id);
    for (size_t li = 0; li < file.levels.size(); ++li) {
        const int L = static_cast<int>(li);
        const Level& level = file.levels[li];
        const int n = static_cast<int>(level.size());
        if (n < kMinWords || n > kMaxWords)
            out.push_back({id, L, -1, "", "has " + std::to_string(n) + " words instead of 8 to 14"});
        bool text = false, emojis = false, image = false, gif = false;
        std::set<std::string> seen;
        for (size_t wi = 0; wi < level.size(); ++wi) {
            const LevelWord& w = level[wi];
            const int W = static_cast<int>(wi);
            auto fault = [&](std::string m) { out.push_back({id, L, W, w.word, std::move(m)}); };
            std::string missing;
            const auto& h = w.has;
            // The first entry names std::pair, and the element type of the list is deduced from it
            // for the bare braces that follow. The flags tell whether a key was present, and
            // absent keys are joined into one fault.
            for (auto [present, name] : {std::pair{h.word, "word"}, {h.number, "number"}, {h.row, "row"},
                                         {h.column, "column"}, {h.orientation, "orientation"}, {h.hintType, "hint-type"},
                                         {h.hintText, "hint-text"}, {h.imageCategory, "image-category"}, {h.images, "images"}})
                if (!present) missing += std::string(" \"") + name + "\"";
            if (!missing.empty()) fault("the word object lacks" + missing);
            std::string why;
            if (!isValidAnswer(w.word, &why)) fault(why);
            if (!w.letters().empty() && !seen.insert(w.letters()).second) fault("the answer appears twice in the level");
            if (w.orientation != "across" && w.orientation != "down")
                fault("orientation '" + w.orientation + "' is neither \"across\" nor \"down\"");
            if (w.imageCategory.empty()) fault("\"image-category\" is empty");
            const std::string& t = w.hintType;
            if (t == "text") {
                text = true;
                // An array in "hint-text" is meant for gif frame times, so a text clue must have a
                // plain string.
                if (w.hintTextIsArray || w.hintText.empty()) fault("a text clue needs a non-empty \"hint-text\" string");
                else if (w.hintText[0] == '\r') {
                    // A leading '\r' marks the text as lyrics and is removed before counting.
                    // Lines are newlines plus one, so "\rla la\nda da" has 2. An empty body would
                    // count as 1 line and therefore has its own test.
                    const std::string body = w.hintText.substr(1);
                    const long lines = std::count(body.begin(), body.end(), '\n') + 1;
                    if (body.empty() || lines > 4) fault("song lyrics need 1 to 4 lines");
                }
                if (!w.images.empty()) fault("a text clue has images");
            } else if (t == "image" || t == "emojis" || t == "gif") {
                (t == "image" ? image : t == "emojis" ? emojis : gif) = true;
                // The limits on the number of images depend on the kind; the description and file
                // checks further down are shared by all three.
                const size_t k = w.images.size();
                if (t == "image" && k != 1) fault("an image clue needs exactly 1 image");
                if (t == "emojis" && (k < 1 || k > 7)) fault("an emojis clue needs 1 to 7 images");
                if (t == "gif") {
                    if (k < 2) fault("a gif clue needs at least 2 frames");
                    // Frame times come from "hint-text", which must then be an array with as many
                    // entries as there are images.
                    if (!w.hintTextIsArray || w.frameTimes.size() != k)
                        fault("a gif clue needs \"hint-text\" as an array of one frame time per image");
                    for (double ft : w.frameTimes)
                        if (!(ft >= kMinFrameTime && ft <= kMaxFrameTime))
                            fault("frame time " + std::to_string(ft) + " is outside 0.1 to 3.0 seconds");
                }
                if (w.description.empty()) fault("a picture clue needs an \"image-description\"");
                for (const auto& name : w.images) {
                    // The name is checked before it is joined to a path, and a rejected one is not
                    // looked up on disk.
                    if (!isSafePictureName(name)) {
                        fault("picture name '" + name + "' is not a plain .png file name");
                        continue;
                    }
                    if (puzzlesDir.empty()) continue;
                    // Emoji pictures have their own folder; those of image and gif clues share the
                    // other one.
                    const fs::path p = fs::path(puzzlesDir) / (t == "emojis" ? "emojis" : "images") / name;
                    if (!fs::is_regular_file(p)) fault("the picture " + p.string() + " is missing");
                }
            } else {
                fault("unknown hint-type '" + t + "' (text, image, emojis, gif)");
            }
        }
        checkKindMix(id, L, text, emojis, image, gif, out);

        // From here on the level is judged as a board. The placements feed both the layout rules
        // and the expected numbering.
        const auto placements = placementsOf(level);
        for (const BoardFault& bf : checkBoard(placements)) {
            // A board fault may concern no single word, so the index is tested before it is used;
            // the answer then stays empty.
            const std::string answer = bf.word >= 0 && bf.word < n ? level[static_cast<size_t>(bf.word)].word : "";
            out.push_back({id, L, bf.word, answer, bf.message});
        }
        // Holds the expected number of each word at the word's own index in the level, so it can
        // be compared entry by entry.
        const auto numbers = crosswordNumbers(placements);
        for (size_t wi = 0; wi < level.size(); ++wi)
            if (level[wi].number != numbers[wi])
                out.push_back({id, L, static_cast<int>(wi), level[wi].word,
                               "number " + std::to_string(level[wi].number) + " should be " +
                                   std::to_string(numbers[wi]) + " (reading order of first cells)"});
        if (L == 0 && tutorial) {
            // Pairs each tutorial index with the direction that word must have. The two are
            // checked separately, so one may be reported missing while the other is still tested.
            for (auto [index, across] : {std::pair{tutorial->across, true}, {tutorial->down, false}}) {
                if (index >= n) {
                    out.push_back({id, 0, index, "", "the tutorial word " + std::to_string(index) + " is missing"});
                    continue;
                }
                const LevelWord& w = level[static_cast<size_t>(index)];
                if (w.isAcross() != across)
                    out.push_back({id, 0, index, w.word, std::string("the tutorial word must lie ") + (across ? "across" : "down")});
                if (across && w.letters().size() > static_cast<size_t>(kBoardColumns))
                    out.push_back({id, 0, index, w.word, "the across tutorial word has more than 8 letters"});
            }
        }
    }
    return out;
}

// Starts from categories.json and follows each entry to its level file. An entry that cannot be
// used gets a fault and is skipped, so the rest are still checked; only an unreadable or malformed
// catalogue ends the work early.
std::vector<Fault> validateBuiltCatalogue(const std::string& puzzlesDir) {
    std::vector<Fault> out;
    // Reports whether the file could be opened, which keeps a missing file apart from an empty
    // one.
    auto read = [](const fs::path& p, std::string& text) {
        std::ifstream in(p, std::ios::binary);
        if (!in) return false;
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        return true;
    };
    const fs::path dir(puzzlesDir);
    std::string text;
    if (!read(dir / "categories.json", text)) return {{"", -1, -1, "", "cannot read " + (dir / "categories.json").string()}};
    rapidjson::Document doc;
    // The iterative mode of RapidJSON parses without recursion, so deeply nested input does not
    // use up the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsArray()) return {{"", -1, -1, "", "categories.json is not a JSON array"}};
    std::set<std::string> ids;
    std::vector<ClueRecord> clues;
    for (const auto& entry : doc.GetArray()) {
        std::string fields[4];
        const char* names[4] = {"id", "title", "desc", "img"};
        // Starts as false for an entry that is not an object, which also keeps the loop from
        // calling FindMember() on it, as that requires an object.
        bool complete = entry.IsObject();
        for (int i = 0; i < 4 && complete; ++i) {
            auto it = entry.FindMember(names[i]);
            if (it == entry.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() == 0) complete = false;
            else fields[i] = it->value.GetString();
        }
        // Filled in if the id was read before another field failed, so the fault can still name
        // the category. Otherwise it is empty and describe() prints "(no id)".
        const std::string& id = fields[0];
        if (!complete) {
            out.push_back({id, -1, -1, "", "catalogue entry lacks one of \"id\", \"title\", \"desc\", \"img\""});
            continue;
        }
        // Must come before the level path is built, because the id goes into the file name.
        if (!isSafeId(id)) {
            out.push_back({id, -1, -1, "", "the id '" + id + "' must be made of a-z, 0-9 and _ only"});
            continue;
        }
        // A repeated id is reported, but its entry is still checked like the others.
        if (!ids.insert(id).second) out.push_back({id, -1, -1, "", "the id appears twice in the catalogue"});
        std::string bytes;
        const fs::path levelPath = dir / ("en_" + id + ".json");
        if (!read(levelPath, bytes)) {
            out.push_back({id, -1, -1, "", "the level file " + levelPath.string() + " is missing"});
            continue;
        }
        LevelFile file;
        std::string why;
        // The stored bytes go through scrambled() first, as the parser needs the plain text.
        if (!parseLevelFile(scrambled(bytes), file, &why)) {
            out.push_back({id, -1, -1, "", "the level file does not parse after unscrambling: " + why});
            continue;
        }
        auto more = validateBuilt(id, file, puzzlesDir);
        out.insert(out.end(), more.begin(), more.end());
        // The records are used twice: at once for the fairness of this category, and after the
        // loop for the comparison between categories.
        auto mine = cluesOf(id, file);
        auto fair = checkFairness(mine);
        out.insert(out.end(), fair.begin(), fair.end());
        clues.insert(clues.end(), mine.begin(), mine.end());
    }
    // Needs the clues of the whole catalogue. Categories skipped above have added none, so they
    // take no part in the comparison.
    auto across = checkAcrossCategories(clues);
    out.insert(out.end(), across.begin(), across.end());
    return out;
}

}  // namespace content

namespace content {

// The counterpart of validateBuiltCatalogue() for authored categories. It does not call the
// fairness check itself, because validateAuthored() already does so for each category.
std::vector<Fault> validateCategorySet(const std::vector<AuthoredCategory>& categories, const std::string& packagesDir) {
    std::vector<Fault> out;
    std::vector<ClueRecord> clues;
    std::set<std::string> ids;
    for (const auto& c : categories) {
        // The second category with the same id gets the fault, and both are still validated.
        if (!ids.insert(c.id).second) out.push_back({c.id, -1, -1, "", "two category files share this id"});
        auto more = validateAuthored(c, packagesDir);
        out.insert(out.end(), more.begin(), more.end());
        // Clues are gathered even from a category with faults, so clashes with other categories
        // show up in the same run.
        auto mine = cluesOf(c);
        clues.insert(clues.end(), mine.begin(), mine.end());
    }
    auto across = checkAcrossCategories(clues);
    out.insert(out.end(), across.begin(), across.end());
    return out;
}

}  // namespace content
