// Generator.cpp: candidate pools from the word data, and the month's puzzles laid out on the board.
#include "tools/daily/lib/Generator.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include <rapidjson/document.h>

#include "content/format/CrosswordRules.h"
#include "tools/content/lib/ClueChecks.h"
#include "tools/content/lib/LevelBuilder.h"
#include "tools/content/lib/Pictures.h"

namespace daily {

// Turns WordNet senses, emoji names and country flags into candidate answers with clues, then
// draws from them to lay out one crossword for each day. buildPools comes first and sorts the
// candidates by use; generateMonth takes those pools and picks, checks and places the words. Both
// report refusals to a FilterLog, which locks itself so threads can share it. Draws come from
// generators seeded with the month's seed and the day's archive name, so the same input repeats
// them, and the answers already used link each day to the ones before it.
uint64_t Rng::next() {
    // This is SplitMix64: the state moves on by a fixed step and the output is a scrambled copy of
    // it. The step is odd, so the state runs through all 64-bit values before repeating, and any
    // seed will do, zero included. Overflow of the unsigned arithmetic is part of the method.
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Folds the key in byte by byte, so the order of its characters counts, then scrambles the result
// with one Rng step to spread out keys that differ by a single digit. Changing anything here
// changes the words drawn for existing seeds.
uint64_t mixSeed(uint64_t a, const std::string& key) {
    uint64_t h = 1469598103934665603ull ^ a;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    return Rng(h).next();
}

void FilterLog::reject(Reject r, const std::string& example) {
    std::lock_guard<std::mutex> lock(mu_);
    auto& e = entries_[r];
    // The count is read before it goes up, so the example kept is that of the first refusal.
    if (e.first++ == 0) e.second = example;
}

void FilterLog::merge(const FilterLog& other) {
    // Taking both locks in one step avoids a deadlock when two threads merge a pair of logs in
    // opposite directions. A log must not be merged into itself, as that would lock one mutex
    // twice.
    std::scoped_lock lock(mu_, other.mu_);
    for (const auto& [r, e] : other.entries_) {
        auto& mine = entries_[r];
        // The example has to be settled before the counts are added, while a zero still shows that
        // this log had none of its own.
        if (mine.first == 0) mine.second = e.second;
        mine.first += e.first;
    }
}

int FilterLog::count(Reject r) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = entries_.find(r);
    return it == entries_.end() ? 0 : it->second.first;
}

std::string FilterLog::example(Reject r) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = entries_.find(r);
    return it == entries_.end() ? "" : it->second.second;
}

// No lock is taken here, because count and example each lock the same mutex, which cannot be
// locked twice by one thread. Print the table once logging has finished if the rows must agree
// with each other.
std::string FilterLog::table() const {
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "%-42s %8s  %s\n", "filter", "rejected", "example");
    out += line;
    for (Reject r : allRejects()) {
        std::snprintf(line, sizeof line, "%-42s %8d  %s\n", rejectName(r), count(r), example(r).c_str());
        out += line;
    }
    return out;
}

namespace {

// A file that cannot be read gives an empty string; loadCountries then meets a parse error and
// returns no countries.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Whether a text reveals an answer, by our rule or the content validator's.
bool reveals(const std::string& text, const std::string& answer) {
    return textGivesAway(text, answer) || !content::giveawayIn(text, answer).empty();
}

// The first caption that does not give the answer away ("Words & signs" would for WORD).
std::string fairCaption(std::initializer_list<std::string> choices, const std::string& answer) {
    // The choices are listed in order of preference, since the first fair one is returned.
    for (const auto& c : choices)
        if (!reveals(c, answer)) return c;
    return "Clue";
}

bool hasArtwork(const std::string& ref, const std::string& packagesDir) {
    return content::resolvePicture(ref, packagesDir).ok;
}

// A plural or verb form whose base is itself a lemma ("values", "entitled", "staining").
bool isInflected(const std::string& w, const WordNet& wn) {
    // The base must have three letters as a noun but only two as a verb, so that "going" is still
    // traced to "go".
    auto n = [&](const std::string& s) { return s.size() >= 3 && wn.find(s, 'n'); };
    auto v = [&](const std::string& s) { return s.size() >= 2 && wn.find(s, 'v'); };
    auto ends = [&](const char* e) {
        const size_t k = std::char_traits<char>::length(e);
        return w.size() > k + 1 && w.compare(w.size() - k, k, e) == 0;
    };
    const auto cut = [&](size_t k) { return w.substr(0, w.size() - k); };
    if (ends("ies") && n(cut(3) + "y")) return true;
    if (ends("es") && n(cut(2))) return true;
    // The "ss" test keeps words such as "glass" from being read as plurals.
    if (ends("s") && !ends("ss") && (n(cut(1)) || v(cut(1)))) return true;
    // Tries three spellings of the base: "staining" gives "stain", "making" gives "mak" and then
    // "make", and "running", with its doubled letter, gives "run".
    if (ends("ing") && (v(cut(3)) || v(cut(3) + "e") || (w.size() > 5 && w[w.size() - 4] == w[w.size() - 5] && v(cut(4)))))
        return true;
    // The same three ways for the past form: "stained" gives "stain", "entitled" gives "entitle"
    // and "stopped" gives "stop".
    if (ends("ed") && (v(cut(2)) || v(cut(1)) || (w.size() > 4 && w[w.size() - 3] == w[w.size() - 4] && v(cut(3)))))
        return true;
    return false;
}

struct Country {
    std::string code, name, capital, continent;
};

std::vector<Country> loadCountries(const std::string& packagesDir) {
    std::vector<Country> out;
    const std::string text = readText(packagesDir + "/flag-icons/country.json");
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsArray()) return out;
    for (const auto& c : doc.GetArray()) {
        if (!c.IsObject()) continue;
        Country k;
        // A field that is missing or not a string stays empty and the record is kept; an empty
        // name or capital is turned away later by isPlainWord.
        for (auto [key, dst] : {std::pair{"code", &k.code}, {"name", &k.name}, {"capital", &k.capital}, {"continent", &k.continent}}) {
            auto it = c.FindMember(key);
            if (it != c.MemberEnd() && it->value.IsString()) *dst = it->value.GetString();
        }
        out.push_back(k);
    }
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Tests the word itself first and its clue last. Each word stops at the first test it fails, so
// the order of the tests decides which row of the log it is counted in.
void addTextCandidates(const Sources& src, Pools& pools, FilterLog& log) {
    const WordNet& wn = *src.wordnet;
    std::set<std::string> done;
    for (const Lemma& l : wn.lemmas()) {
        if (done.count(l.word)) continue;
        // One candidate a word, from its most used part of speech.
        const Lemma* best = &l;
        // The comparison is strict, so on equal counts the entry met first is kept.
        for (char pos : {'n', 'v', 'a'})
            if (const Lemma* o = wn.find(l.word, pos); o && o->tagCount > best->tagCount) best = o;
        done.insert(l.word);
        const std::string& w = best->word;
        if (!isPlainWord(w)) {
            log.reject(Reject::NotPlainWord, w);
            continue;
        }
        if (wn.tagCount(w) < 8) {
            log.reject(Reject::Rare, w + " (" + std::to_string(wn.tagCount(w)) + " uses)");
            continue;
        }
        // Guards the senses[0] below. A word without senses is passed over with no log entry.
        if (best->senses.empty()) continue;
        if (best->senses[0].capitalised) {
            log.reject(Reject::ProperNoun, w);
            continue;
        }
        if (isInflected(w, wn)) {
            log.reject(Reject::Inflected, w);
            continue;
        }
        if (isBlocked(w, src.blocklist)) {
            log.reject(Reject::Blocked, w);
            continue;
        }
        if (!content::americanSpellingIn(w).empty()) {
            log.reject(Reject::AmericanSpelling, w);
            continue;
        }
        Reject first = Reject::None;
        std::string firstExample;
        bool taken = false;
        // Only the most frequent sense: a rarer one makes an unfair clue ("dog" as a person).
        const size_t tries = std::min<size_t>(best->senses.size(), 1);
        // At most one sense is tried as tries stands. If that limit is raised, the loop stops at
        // the first sense that passes, and a word with none is logged once, with its first
        // refusal.
        for (size_t si = 0; si < tries && !taken; ++si) {
            const Sense& s = best->senses[si];
            const std::string clue = clueFromGloss(s.gloss, best->pos);
            // The first test that matches names the reason. The gloss is checked for marks in its
            // raw form, because a label in parentheses such as "(informal)" is already gone from
            // the clue. A clue of 72 characters passes and one of 73 does not; it also needs 12
            // characters and three words.
            Reject why = Reject::None;
            if (s.capitalised) why = Reject::ProperNoun;
            else if (std::any_of(s.usage.begin(), s.usage.end(), isMarkedUsage)) why = Reject::MarkedUsage;
            else if (glossIsMarked(s.gloss.substr(0, s.gloss.find('"')))) why = Reject::MarkedGloss;
            else if (clue.size() < 12 || clue.size() > static_cast<size_t>(kMaxClueChars) || wordsOf(clue).size() < 3)
                why = Reject::ClueLength;
            else if (reveals(clue, w)) why = Reject::GivesAway;
            else if (!content::americanSpellingIn(clue).empty()) why = Reject::AmericanSpelling;
            else if (textIsBlocked(clue, src.blocklist)) why = Reject::Blocked;
            if (why == Reject::None) {
                Candidate c;
                c.answer = w;
                c.kind = "text";
                c.text = clue;
                c.caption = fairCaption({lexCaption(s.lexFile), "Everyday words", "Quick clue", "Definition"}, w);
                c.weight = wn.tagCount(w);
                pools.text.push_back(std::move(c));
                taken = true;
            } else if (first == Reject::None) {
                first = why;
                // When cleaning left no clue at all, the raw gloss is shown so the example still
                // says something.
                firstExample = w + ": \"" + (clue.empty() ? s.gloss : clue) + "\"";
            }
        }
        if (!taken && first != Reject::None) log.reject(first, firstExample);
    }
}

// A word fit for a picture answer: plain, known to WordNet as a common noun, not blocked.
Reject pictureWord(const std::string& w, const Sources& src) {
    if (!isPlainWord(w)) return Reject::NotPlainWord;
    const Lemma* n = src.wordnet->find(w, 'n');
    const Lemma* a = src.wordnet->find(w, 'a');
    // An adjective entry is enough, so a colour word can be an answer too. A word with neither
    // entry is counted as Rare.
    if (!n && !a) return Reject::Rare;
    if (n && !n->senses.empty() && n->senses[0].capitalised) return Reject::ProperNoun;
    if (isInflected(w, *src.wordnet)) return Reject::Inflected;
    if (isBlocked(w, src.blocklist)) return Reject::Blocked;
    if (!content::americanSpellingIn(w).empty()) return Reject::AmericanSpelling;
    return Reject::None;
}

std::string pictureCaption(const std::string& w, const WordNet& wn) {
    // The first sense that is neither a name nor marked: "taco" is food, not its slur sense.
    const Lemma* n = wn.find(w, 'n');
    std::string cap = "Picture";
    // A picture shows a thing, so only senses of things count, living things and food first:
    // "coral" is not the colour, "hyacinth" is the flower rather than the gem.
    static const int concrete[] = {5, 20, 13, 6, 8, 18, 17, 19, 15, 27};
    // Starts one past the last rank. A lexFile that is not in the list gets this same rank and so
    // cannot win.
    int best = static_cast<int>(std::size(concrete));
    if (n)
        for (const Sense& s : n->senses) {
            const auto at = std::find(std::begin(concrete), std::end(concrete), s.lexFile);
            // The rank is the position in the list, not the number itself: a sense in file 6 has
            // rank 3 and gives way to a later sense in file 5, rank 0. On equal ranks the earlier
            // sense stays.
            const int rank = static_cast<int>(at - std::begin(concrete));
            if (rank < best && !s.capitalised && std::none_of(s.usage.begin(), s.usage.end(), isMarkedUsage) &&
                !glossIsMarked(s.gloss.substr(0, s.gloss.find('"')))) {
                best = rank;
                cap = lexCaption(s.lexFile);
            }
        }
    return fairCaption({cap, "Picture", "Look closely"}, w);
}

// Works in three passes: single emoji, groups of emoji that share a keyword, then flags. The first
// pass fills byKeyword for the second, storing pointers into the emoji list, which must therefore
// not change meanwhile.
void addPictureCandidates(const Sources& src, Pools& pools, FilterLog& log) {
    const WordNet& wn = *src.wordnet;
    // Single emoji named by one common word: the picture is the clue.
    std::map<std::string, std::vector<const EmojiName*>> byKeyword;
    std::set<std::string> imageAnswers;
    for (const EmojiName& e : *src.emoji) {
        const std::string ref = "emoji:" + e.chars;
        if (e.name.find("skin tone") != std::string::npos || e.name.find("flag") != std::string::npos) continue;
        if (static_cast<unsigned char>(e.chars[0]) < 0x80) continue;  // letters, digits and signs, not pictures
        // A lead byte of 0xF0 starts the code points from U+10000 to U+3FFFF. Arrows and similar
        // signs lie lower, start with another byte, and are skipped without a log entry.
        if (!hasArtwork(ref, src.packagesDir)) {
            // Signs below the emoji planes (arrows, brackets) are not pictures at all.
            if (static_cast<unsigned char>(e.chars[0]) == 0xF0) log.reject(Reject::NoArtwork, e.name + " (" + e.chars + ")");
            continue;
        }
        // A keyword links pictures only when it is a word of their names: "chart" links bar
        // chart, chart increasing and chart decreasing; "five" does not link the hand gestures.
        const auto nameWords = wordsOf(e.name);
        static const std::set<std::string> notPictures = {"japanese", "button", "symbol", "sign", "squared", "keycap", "mark", "arrow"};
        const bool pictured = std::none_of(nameWords.begin(), nameWords.end(), [](const std::string& w) { return notPictures.count(w) > 0; });
        // This runs before the name is judged as an answer, so "bar chart", which fails below for
        // its space, still counts towards the pictures for "chart".
        for (const auto& k : e.keywords)
            if (pictured)
            if (k != e.name && std::find(nameWords.begin(), nameWords.end(), k) != nameWords.end()) byKeyword[k].push_back(&e);
        const Reject why = pictureWord(e.name, src);
        if (why != Reject::None) {
            if (why != Reject::NotPlainWord) log.reject(why, "picture " + e.name);
            continue;
        }
        // Fails when an earlier emoji had the same name, so an emoji name enters the image pool
        // once at most.
        if (!imageAnswers.insert(e.name).second) continue;
        Candidate c;
        c.answer = e.name;
        c.kind = "image";
        c.pictures = {ref};
        c.caption = pictureCaption(e.name, wn);
        // Told in words without the answer: the picture's other keywords.
        std::vector<std::string> tags;
        // Takes up to three keywords, in the order they are listed. Words that share a stem with
        // one already taken are passed over, so the description does not say the same thing twice.
        for (const auto& k : e.keywords)
            if (tags.size() < 3 && k != e.name && isPlainWord(k) && !reveals(k, e.name) && !isBlocked(k, src.blocklist) &&
                content::americanSpellingIn(k).empty() &&
                std::none_of(tags.begin(), tags.end(), [&](const std::string& t) { return stem(t) == stem(k); }))
                tags.push_back(k);
        if (tags.empty()) {
            log.reject(Reject::GivesAway, "picture " + e.name + " (no keyword but its name to tell it in words)");
            continue;
        }
        c.describe = "a picture that goes with ";
        // Joins one word as "a", two as "a and b" and three as "a, b and c".
        for (size_t i = 0; i < tags.size(); ++i) c.describe += (i ? (i + 1 == tags.size() ? " and " : ", ") : "") + tags[i];
        c.weight = wn.tagCount(e.name);
        pools.image.push_back(std::move(c));
    }
    // Three pictures that share a keyword: the keyword is the answer.
    for (const auto& [k, list] : byKeyword) {
        if (list.size() < 3 || src.vagueLinks.count(k)) continue;
        const Reject why = pictureWord(k, src);
        // A linking word needs 3 tagged uses, against 8 for a text answer. One that falls short on
        // uses alone is dropped without a log entry.
        if (why != Reject::None || wn.tagCount(k) < 3) {
            if (why != Reject::None && why != Reject::NotPlainWord) log.reject(why, "link " + k);
            continue;
        }
        // names[i] must describe refs[i], because generateMonth shuffles one set of indexes for
        // both. That is why a picture with an unfair name is taken out of refs again below.
        std::vector<std::string> refs, names;
        for (const EmojiName* e : list) {
            refs.push_back("emoji:" + e->chars);
            // The name with the linking word left blank: "shaved ___", "___ skate".
            std::string blanked;
            bool fair = true;
            for (const auto& w : wordsOf(e->name)) {
                // Words related to the answer are blanked as well as the answer itself. A blanked
                // word is not shown, so it skips the blocklist and spelling checks.
                const bool link = w == k || reveals(w, k);
                blanked += (blanked.empty() ? "" : " ") + (link ? std::string("___") : w);
                fair = fair && (link || (!isBlocked(w, src.blocklist) && content::americanSpellingIn(w).empty()));
            }
            if (!fair) {
                refs.pop_back();
                continue;
            }
            names.push_back(blanked);
        }
        // Counted again, because unfair names may have brought the group below three.
        if (refs.size() < 3) continue;
        Candidate c;
        c.answer = k;
        c.kind = "emojis";
        c.pictures = refs;     // the puzzle takes three of them
        c.caption = "What links them";
        // An interim form that generateMonth takes apart: it skips past the colon and space and
        // splits the rest at each '|'. The names hold letters, spaces and blanks, so neither mark
        // can turn up inside one. Change both places together.
        c.describe = "pictures of: ";
        c.weight = wn.tagCount(k);
        for (size_t i = 0; i < names.size(); ++i) c.describe += (i ? "|" : "") + names[i];
        pools.emojis.push_back(c);
        // The emojis pool has its copy by now, so the same candidate can be altered and moved to
        // the gif pool. The answer then stands in both pools, and the inPuzzle set keeps it from
        // being picked twice for one puzzle.
        c.kind = "gif";
        c.caption = "Spot the link";
        pools.gif.push_back(std::move(c));
    }
    // Flags: the country's name (an image) and its capital (a flag, then a city skyline).
    std::set<std::string> fair(src.countries.begin(), src.countries.end());
    for (const Country& k : loadCountries(src.packagesDir)) {
        if (!fair.count(k.code)) continue;
        const std::string flag = "flag:" + k.code;
        if (!hasArtwork(flag, src.packagesDir)) {
            log.reject(Reject::NoArtwork, "flag " + k.code);
            continue;
        }
        const std::string name = lower(k.name), capital = lower(k.capital);
        if (isPlainWord(name)) {
            Candidate c;
            c.answer = name;
            c.kind = "image";
            c.pictures = {flag};
            c.caption = "Country";
            c.describe = "the flag of a country in " + (k.continent.empty() ? std::string("the world") : k.continent);
            // Flags have no use count of their own; this fixed weight sets where they stand among
            // the counted words when the pool is sorted.
            c.weight = 50;
            pools.image.push_back(std::move(c));
        } else {
            log.reject(Reject::NotPlainWord, "country " + k.name);
        }
        if (isPlainWord(capital) && hasArtwork("emoji:🏙️", src.packagesDir)) {
            Candidate c;
            c.answer = capital;
            c.kind = "gif";
            c.pictures = {flag, "emoji:🏙️"};
            // Having frame times also marks this gif as complete. generateMonth redraws pictures
            // for a gif without them, and would try to split this description as a list of names.
            c.frameTimes = {1.2, 1.0};
            c.caption = "Capital city";
            // "the United Kingdom", "the Netherlands"; plain names go without an article.
            const bool article = k.name.rfind("United ", 0) == 0 || k.name.rfind("Netherlands", 0) == 0 ||
                                 k.name.find("Republic") != std::string::npos || k.name.find("Islands") != std::string::npos;
            c.describe = "the flag of " + std::string(article ? "the " : "") + k.name + ", then a city skyline";
            c.weight = 50;
            pools.gif.push_back(std::move(c));
        } else {
            log.reject(Reject::NotPlainWord, "capital " + k.capital);
        }
    }
}

}  // namespace

// The sort is needed by leaningPick, which takes a low position in the pool to mean a common word.
Pools buildPools(const Sources& src, FilterLog& log) {
    Pools pools;
    addTextCandidates(src, pools, log);
    addPictureCandidates(src, pools, log);
    // Most common first: the day's picks lean towards the front.
    for (auto* v : {&pools.text, &pools.image, &pools.emojis, &pools.gif})
        std::stable_sort(v->begin(), v->end(), [](const Candidate& a, const Candidate& b) {
            // Equal weights fall back to alphabetical order, so positions, and with them the
            // seeded picks, do not hang on the order in which the sources were read.
            return a.weight != b.weight ? a.weight > b.weight : a.answer < b.answer;
        });
    return pools;
}

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A pick that leans towards the common end of a pool sorted by use.
size_t leaningPick(Rng& rng, size_t n) {
    // Squaring a fraction pulls it towards zero: with 100 candidates, 0.5 gives index 25, so about
    // half the picks fall in the first quarter. The cap keeps the index inside the pool. The pool
    // must not be empty, or n - 1 would wrap round.
    const double u = rng.unit();
    return std::min(n - 1, static_cast<size_t>(static_cast<double>(n) * u * u));
}

// Whether a clue (its text, caption and description) reveals any answer of the puzzle but its
// own, or its answer holds another answer of the puzzle (or is held by one).
bool namesAnother(const Candidate& c, const std::vector<Candidate>& words) {
    for (const Candidate& o : words) {
        // Skips the candidate itself, by address or by answer, so words may already contain it.
        if (&o == &c || o.answer == c.answer) continue;
        // Looks one way: the clue of c against the other answers. Whether their clues reveal c
        // needs a call for each of them, which generateMonth makes.
        if (reveals(c.text, o.answer) || reveals(c.caption, o.answer) || reveals(c.describe, o.answer)) return true;
        const std::string& longer = o.answer.size() > c.answer.size() ? o.answer : c.answer;
        const std::string& shorter = o.answer.size() > c.answer.size() ? c.answer : o.answer;
        if (shorter.size() >= 4 && longer.find(shorter) != std::string::npos) return true;
    }
    return false;
}

// Besides building the word, this adds one job to jobs for each picture that resolves. A picture
// that does not resolve is listed as "missing.png" and gets no job.
content::LevelWord wordObject(const Candidate& c, const std::string& packagesDir, std::vector<content::PictureJob>& jobs) {
    content::LevelWord w;
    w.word = upper(c.answer);
    w.imageCategory = c.caption;
    w.hintType = c.kind;
    if (c.kind != "text") w.description = c.describe;
    if (c.kind == "text") {
        w.hintText = c.text;
    } else {
        if (c.kind == "gif") {
            w.hintTextIsArray = true;
            w.frameTimes = c.frameTimes;
        }
        // The folder goes into the job's output path but not into w.images, which holds the bare
        // file name; the name part must be the same in both.
        const std::string folder = c.kind == "emojis" ? "emojis/" : "images/";
        for (const auto& ref : c.pictures) {
            const content::ResolvedPicture pic = content::resolvePicture(ref, packagesDir);
            w.images.push_back((pic.ok ? pic.name : "missing") + ".png");
            if (pic.ok) jobs.push_back({pic.svgPath, folder + pic.name + ".png", pic.width, pic.height});
        }
    }
    return w;
}

}  // namespace

// Each day gets up to 40 attempts at drawing a full set of words and laying it out. A failed
// attempt starts again with an empty set, while the day's generator runs on, so the next draw
// differs. Days are handled in order and share the used answers, so a change to one day can alter
// later ones.
std::vector<DayPuzzle> generateMonth(const Pools& pools, const std::vector<CalendarDay>& days,
                                     uint64_t seed, const std::string& packagesDir, FilterLog& log,
                                     std::vector<std::string>& failures) {
    std::vector<DayPuzzle> out;
    std::set<std::string> used;  // answers of the month so far
    // Each month draws from its own share of the words, so a common word comes back in about
    // one month of three rather than in every month; the share depends on the month's seed only.
    auto share = [&](const std::vector<Candidate>& pool, uint64_t oneIn, size_t atLeast) {
        std::vector<Candidate> out;
        for (const Candidate& c : pool)
            if (mixSeed(seed, "share-" + c.answer) % oneIn == 0) out.push_back(c);
        // Falls back to the whole pool when the share is too thin. For 31 days the text share must
        // hold 248 words; a pool of 600 would give about 200, so all 600 are used. The share keeps
        // the pool's order, so it is still sorted by use.
        return out.size() >= atLeast ? out : pool;
    };
    const std::vector<Candidate> textPool = share(pools.text, 3, days.size() * 8);
    const std::vector<Candidate> imagePool = share(pools.image, 2, days.size() * 3);
    for (const CalendarDay& day : days) {
        const Date& date = day.date;
        const std::string& archive = day.archive;
        Rng rng(mixSeed(seed, archive));
        bool done = false;
        for (int attempt = 0; attempt < 40 && !done; ++attempt) {
            std::vector<Candidate> words;
            std::set<std::string> inPuzzle;
            // Takes one candidate from a pool; picture pools hand out a few of their pictures.
            auto take = [&](const std::vector<Candidate>& pool, bool lean) -> bool {
                // Refused picks use up tries as well, so a pool with nothing left to offer ends in
                // false rather than in an endless loop.
                for (int tries = 0; tries < 200 && !pool.empty(); ++tries) {
                    const Candidate& c = pool[lean ? leaningPick(rng, pool.size()) : rng.below(pool.size())];
                    if (inPuzzle.count(c.answer)) continue;
                    if (textGivesAway(day.label, c.answer)) {
                        log.reject(Reject::GivesAway, c.answer + " (the day's label \"" + day.label + "\")");
                        continue;
                    }
                    // A word drawn again is logged again, so this count is of refused draws, not
                    // of different words.
                    if (used.count(c.answer)) {
                        log.reject(Reject::MonthRepeat, c.answer);
                        continue;
                    }
                    // Long words make boards that do not close; take them now and then.
                    if (c.answer.size() > 6 && rng.unit() > 0.3) continue;
                    // Works on a copy, because the pool is shared by all the days and keeps the
                    // full picture list.
                    Candidate pick = c;
                    if ((pick.kind == "emojis" || pick.kind == "gif") && pick.frameTimes.empty()) {
                        std::vector<std::string> refs = pick.pictures, names;
                        // Undoes the interim description: the text after ": " is split at the
                        // bars, giving one name for each picture.
                        std::string list = pick.describe.substr(pick.describe.find(':') + 2);
                        for (size_t p = 0; p <= list.size();) {
                            const size_t bar = list.find('|', p);
                            names.push_back(list.substr(p, bar == std::string::npos ? std::string::npos : bar - p));
                            if (bar == std::string::npos) break;
                            p = bar + 1;
                        }
                        std::vector<size_t> order(refs.size());
                        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
                        // Shuffles indexes rather than the pictures, so each picture keeps its
                        // name. With the names "shaved ___", "___ cream" and "___ skate" and the
                        // order 2, 0, 1, the text becomes "pictures of ___ skate, shaved ___ and
                        // ___ cream".
                        for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.below(i)]);
                        const size_t n = 3;
                        pick.pictures.clear();
                        pick.describe = "pictures of ";
                        for (size_t i = 0; i < n && i < order.size(); ++i) {
                            pick.pictures.push_back(refs[order[i]]);
                            pick.describe += (i ? (i + 1 == n ? " and " : ", ") : "") + names[order[i]];
                        }
                        if (pick.kind == "gif") pick.frameTimes.assign(pick.pictures.size(), 0.9);
                    }
                    // Checks the new clue against the words already chosen; the reverse check has
                    // to wait until the pick is in the list.
                    if (namesAnother(pick, words)) {
                        log.reject(Reject::NamesOther, pick.answer + ": \"" + (pick.text.empty() ? pick.caption : pick.text) + "\"");
                        continue;
                    }
                    words.push_back(std::move(pick));
                    // Now the earlier clues are checked against the new answer. On a clash the
                    // word is logged before pop_back, since pick was moved from and words.back()
                    // is the copy that remains.
                    if (namesAnother(words.back(), words) ||
                        std::any_of(words.begin(), words.end() - 1, [&](const Candidate& o) { return namesAnother(o, words); })) {
                        log.reject(Reject::NamesOther, words.back().answer);
                        words.pop_back();
                        continue;
                    }
                    inPuzzle.insert(c.answer);
                    return true;
                }
                return false;
            };
            // Five or six text words join an image, an emoji group and a gif, and one time in
            // three a second image, so a puzzle has 8 to 10 words.
            const int texts = 5 + static_cast<int>(rng.below(2));
            // The first pick that fails stops the chain and ends the attempt.
            bool ok = take(imagePool, false) && take(pools.emojis, true) && take(pools.gif, true);
            for (int i = 0; ok && i < texts; ++i) ok = take(textPool, true);
            if (ok && rng.below(3) == 0) ok = take(imagePool, false);
            if (!ok) continue;
            // Shuffle so the kinds do not always sit in the same order.
            for (size_t i = words.size(); i > 1; --i) std::swap(words[i - 1], words[rng.below(i)]);
            content::LayoutRequest req;
            req.seed = static_cast<uint32_t>(rng.next());
            req.suggest = false;
            // Built after the shuffle, because placements[i] and numbers[i] are matched to
            // words[i] further down.
            for (const auto& w : words) req.words.push_back(upper(w.answer));
            req.directions.assign(words.size(), content::Direction::Any);
            const content::LayoutResult layout = content::layoutLevel(req);
            if (!layout.ok) continue;
            DayPuzzle p;
            p.date = date;
            p.archive = archive;
            const auto numbers = content::crosswordNumbers(layout.placements);
            for (size_t i = 0; i < words.size(); ++i) {
                content::LevelWord w = wordObject(words[i], packagesDir, p.pictures);
                const content::WordPlacement& pl = layout.placements[i];
                w.number = numbers[i];
                // The layout counts rows and columns from zero, the level from one.
                w.row = pl.row + 1;
                w.column = pl.column + 1;
                w.orientation = pl.across ? "across" : "down";
                p.level.push_back(std::move(w));
            }
            // The move must follow the loop above, which still reads words.
            p.words = std::move(words);
            // Answers are marked as used once a puzzle stands, so the words of a failed attempt
            // stay free for the rest of the month.
            for (const auto& w : p.words) used.insert(w.answer);
            out.push_back(std::move(p));
            done = true;
        }
        // The day is left out of the result, so the list may be shorter than days; match puzzles
        // by archive name, not by position.
        if (!done) failures.push_back(archive + ": no puzzle could be laid out");
    }
    return out;
}

}  // namespace daily
