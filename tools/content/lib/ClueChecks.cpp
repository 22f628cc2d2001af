// ClueChecks.cpp: giveaway, spelling and repeat checks over clue records.
#include "tools/content/lib/ClueChecks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace content {

namespace {

// Turns levels into flat clue records and tests them as text, reporting each broken rule as a
// fault tied to one word. The two cluesOf overloads bring authored categories and level files to
// the same record shape, so either can go to checkFairness, which looks inside one level at a
// time, or to checkAcrossCategories, which sees only the repeats among records passed in the same
// call. Answers are compared by their ASCII letters in upper case, so case, spaces and punctuation
// make no difference. Giveaways and spellings are looked up word by word on the output of
// clueTokens.
std::string upperLetters(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalpha(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Splits on spaces only. A part without letters comes back as an empty string ("ROCK & ROLL" gives
// ROCK, "", ROLL), so callers must filter by length, as giveawayIn does.
std::vector<std::string> answerParts(const std::string& answer) {
    std::vector<std::string> parts;
    std::string cur;
    // The added space closes the last part, so no extra push is needed after the loop.
    for (char c : answer + " ") {
        if (c == ' ') {
            if (!cur.empty()) parts.push_back(upperLetters(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    return parts;
}

// The ASCII letter of a Latin-1 code point U+00C0..U+00FF, or 0 for the few that have none.
char foldLatin1(unsigned cp) {
    // Indexed by cp - 0xC0, sixteen letters to a literal. The \0 entries hold the place of code
    // points without a letter; dropping one would shift all that follow. For example 0xE9 (é) is
    // index 41, an E.
    static const char kFold[] = "AAAAAAACEEEEIIII" "DNOOOOO\0OUUUUY\0S" "AAAAAAACEEEEIIII" "DNOOOOO\0OUUUUY\0Y";
    return cp >= 0xC0 && cp <= 0xFF ? kFold[cp - 0xC0] : 0;
}

// Order matters: stemOf takes the first match, so a longer ending must stand before the shorter
// one it ends with (INGS before S, IES before ES).
const char* const kSuffixes[] = {"INGS", "ING", "IES", "ERS", "ER", "ED", "ES", "S", "Y", "E"};

// Cuts at most one ending and leaves at least three letters. The stem need not be a word, it only
// has to agree between forms: BAKE, BAKER and BAKED all give BAK, PARTY and PARTIES both give
// PART.
std::string stemOf(const std::string& w) {
    for (const char* s : kSuffixes) {
        const size_t n = std::char_traits<char>::length(s);
        if (w.size() >= n + 3 && w.compare(w.size() - n, n, s) == 0) return w.substr(0, w.size() - n);
    }
    return w;
}

bool startsWith(const std::string& s, const std::string& p) { return s.size() >= p.size() && s.compare(0, p.size(), p) == 0; }

// Does this one word of a clue give away the answer (or answer part) a?
bool tokenGives(const std::string& tok, const std::string& a) {
    // One or two letters match only as a whole word, since as a prefix they would hit far too
    // much.
    if (a.size() < 3) return tok == a;
    if (tok == a) return true;
    // Short answers hide inside many unrelated words (CAT in "catch"), so only plurals count.
    if (a.size() == 3) return tok == a + "S" || tok == a + "ES";
    if (startsWith(tok, a)) return true;
    const std::string sa = stemOf(a);
    // Catches forms that replace the ending: DANCING has the stem DANC, so DANCER matches. The
    // length limit keeps out longer words that merely begin alike: for PARTY (stem PART) it is 8
    // letters, so PARTICULAR passes.
    if (sa.size() >= 4 && startsWith(tok, sa) && tok.size() <= a.size() + 3) return true;
    // Covers three-letter stems, which are too short for the prefix test above: BAKED gives away
    // BAKER because both reduce to BAK.
    return tok.size() >= 4 && sa.size() >= 3 && stemOf(tok) == sa;
}

// Makes texts that differ only in case or spacing equal, for use as a map key. A space is written
// only once a later character arrives, so runs shrink to one and the ends are trimmed: "  Big
// Cat " becomes "big cat".
std::string normalisedText(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Keeps the order of the pictures, so the same pictures in another order count as a different row.
std::string joined(const std::vector<std::string>& row) {
    std::string out;
    for (const auto& p : row) out += (out.empty() ? "" : " ") + p;
    return out;
}

// Words that carry meaning: four letters or more, not the glue of a sentence.
std::set<std::string> contentWords(const std::string& text) {
    static const std::set<std::string> kGlue = {"THAT", "THIS", "WITH", "FROM", "YOUR", "WHAT", "WHEN", "WHERE",
                                                "WHICH", "WHOSE", "INTO", "ONTO", "OVER", "THEIR", "THEY", "THEM",
                                                "THEN", "THAN", "BEEN", "HAVE", "WERE", "ALSO", "SOME", "MADE",
                                                "CALLED", "KIND", "SORT", "ABOUT", "AFTER", "EACH", "MORE", "MOST"};
    // Length and glue are tested on the whole word, before stemming, so an entry can be as short
    // as three letters. Being a set, it counts a word and its other forms once.
    std::set<std::string> out;
    for (auto& t : clueTokens(text))
        if (t.size() >= 4 && !kGlue.count(t)) out.insert(stemOf(t));
    return out;
}

std::string place(const ClueRecord& c) {
    return c.category + " level " + std::to_string(c.level) + " '" + c.answer + "'";
}

}  // namespace

std::vector<ClueRecord> cluesOf(const AuthoredCategory& cat) {
    std::vector<ClueRecord> out;
    for (size_t li = 0; li < cat.levels.size(); ++li)
        for (size_t wi = 0; wi < cat.levels[li].words.size(); ++wi) {
            const AuthoredWord& w = cat.levels[li].words[wi];
            // The values are matched to ClueRecord by position, and several neighbours are
            // strings, so reordering its fields would mix them up without a compile error.
            ClueRecord r{cat.id, static_cast<int>(li), static_cast<int>(wi), w.answer, w.text, w.caption, w.describe, w.pictures};
            if (w.kind == "lyrics") {
                // Lyrics replace the text with their lines joined by " / ", the same form the
                // level file overload produces, so a song clue compares equal from either source.
                r.text.clear();
                for (const auto& line : w.lines) r.text += (r.text.empty() ? "" : " / ") + line;
            }
            out.push_back(std::move(r));
        }
    return out;
}

std::vector<ClueRecord> cluesOf(const std::string& id, const LevelFile& file) {
    std::vector<ClueRecord> out;
    for (size_t li = 0; li < file.levels.size(); ++li)
        for (size_t wi = 0; wi < file.levels[li].size(); ++wi) {
            const LevelWord& w = file.levels[li][wi];
            ClueRecord r{id, static_cast<int>(li), static_cast<int>(wi), w.word, "", w.imageCategory, w.description, w.images};
            // Undoes the encoding that wordObject writes: "\rAB\nCD" becomes "AB / CD". When the
            // hint text is an array, the record's text stays empty.
            if (!w.hintTextIsArray) {
                // Lyrics are stored as "\r" and lines split by "\n".
                for (char c : w.hintText) {
                    if (c == '\r') continue;
                    if (c == '\n') r.text += " / ";
                    else r.text += c;
                }
            }
            out.push_back(std::move(r));
        }
    return out;
}

// Anything that is not a letter ends a word, including digits, hyphens and apostrophes: "Mr T's"
// gives MR, T, S. The results are pure A-Z, which is what the upper-case tables and answers are
// compared with.
std::vector<std::string> clueTokens(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        // Neighbouring separators reach this with nothing collected, so the empty check keeps
        // empty words out of the list.
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (std::isalpha(c)) cur += static_cast<char>(std::toupper(c));
            else flush();
            ++i;
            continue;
        }
        // A two-byte sequence covers the accented Latin letters; anything longer is a separator.
        if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Joins five bits of the first byte and six of the second: C3 A9 gives 0xE9, which
            // folds to E. Two-byte characters outside the folded range, such as Greek, end the
            // word instead.
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (const char f = foldLatin1(cp)) cur += f;
            else flush();
            i += 2;
            continue;
        }
        flush();
        // Steps over the lead byte and its continuation bytes, so a longer character acts as one
        // separator. The unconditional step also guarantees progress on a stray byte.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    // A text that ends in a letter still has its last word waiting here.
    flush();
    return out;
}

// Works through the text from left to right and returns the first hit, in upper case. At each word
// it tries the whole answer, then the parts of a multi-word answer, then a run of words starting
// there.
std::string giveawayIn(std::string_view text, const std::string& answer) {
    const std::string letters = upperLetters(answer);
    // An answer without ASCII letters cannot be searched for, so it never counts as given away.
    if (letters.empty()) return {};
    const std::vector<std::string> parts = answerParts(answer);
    const std::vector<std::string> toks = clueTokens(text);
    for (size_t i = 0; i < toks.size(); ++i) {
        if (tokenGives(toks[i], letters)) return toks[i];
        if (parts.size() > 1)
            for (const auto& p : parts)
                if (p.size() >= 4 && tokenGives(toks[i], p)) return toks[i];
        // Finds an answer split over two to four neighbouring words. The run grows until it is as
        // long as the answer and must then equal it exactly: for MRT, "Mr T" starts as MR, becomes
        // MRT and is returned as "MR T".
        std::string run = toks[i], shown = toks[i];
        for (size_t j = i + 1; j < toks.size() && j < i + 4 && run.size() < letters.size(); ++j) {
            run += toks[j];
            shown += " " + toks[j];
            if (run == letters) return shown;
        }
    }
    return {};
}

// Looks up whole words without stemming, so each inflected form needs its own entry. Keys must be
// upper case to match the tokens. Only the first hit is returned, so a text with two such words
// shows the second once the first is corrected.
std::string americanSpellingIn(std::string_view text) {
    static const std::map<std::string, std::string> kBritish = {
        {"COLOR", "colour"}, {"COLORS", "colours"}, {"COLORED", "coloured"}, {"COLORFUL", "colourful"},
        {"FAVORITE", "favourite"}, {"FAVORITES", "favourites"}, {"FAVOR", "favour"}, {"HONOR", "honour"},
        {"HUMOR", "humour"}, {"LABOR", "labour"}, {"NEIGHBOR", "neighbour"}, {"NEIGHBORS", "neighbours"},
        {"FLAVOR", "flavour"}, {"FLAVORS", "flavours"}, {"BEHAVIOR", "behaviour"}, {"ARMOR", "armour"},
        {"HARBOR", "harbour"}, {"RUMOR", "rumour"}, {"VAPOR", "vapour"}, {"ODOR", "odour"}, {"SAVORY", "savoury"},
        {"CENTER", "centre"}, {"CENTERS", "centres"}, {"THEATER", "theatre"}, {"THEATERS", "theatres"},
        {"KILOMETER", "kilometre"}, {"KILOMETERS", "kilometres"}, {"CENTIMETER", "centimetre"},
        {"MILLIMETER", "millimetre"}, {"LITER", "litre"}, {"LITERS", "litres"}, {"FIBER", "fibre"},
        {"SOMBER", "sombre"}, {"GRAY", "grey"}, {"JEWELRY", "jewellery"}, {"PAJAMAS", "pyjamas"}, {"COZY", "cosy"},
        {"ALUMINUM", "aluminium"}, {"DEFENSE", "defence"}, {"OFFENSE", "offence"}, {"CATALOG", "catalogue"},
        {"ANALYZE", "analyse"}, {"PARALYZE", "paralyse"}, {"ORGANIZE", "organise"}, {"ORGANIZED", "organised"},
        {"REALIZE", "realise"}, {"RECOGNIZE", "recognise"}, {"APOLOGIZE", "apologise"}, {"MEMORIZE", "memorise"},
        {"CIVILIZATION", "civilisation"}, {"ORGANIZATION", "organisation"}, {"TRAVELER", "traveller"},
        {"TRAVELERS", "travellers"}, {"TRAVELED", "travelled"}, {"TRAVELING", "travelling"}, {"CANCELED", "cancelled"},
        {"MODELING", "modelling"}, {"JEWELER", "jeweller"}, {"PLOW", "plough"}, {"MOLD", "mould"},
        {"SKEPTIC", "sceptic"}, {"MUSTACHE", "moustache"}, {"DONUT", "doughnut"}, {"DONUTS", "doughnuts"},
        {"MOM", "mum"}, {"MOMMY", "mummy"}, {"MATH", "maths"}, {"LICORICE", "liquorice"}, {"SULFUR", "sulphur"},
        {"MANEUVER", "manoeuvre"}, {"AIRPLANE", "aeroplane"}, {"AIRPLANES", "aeroplanes"}, {"CHILI", "chilli"},
        {"TIRES", "tyres"}, {"CHECKERED", "chequered"}, {"PRACTICING", "practising"}, {"DIALED", "dialled"},
        {"FUELED", "fuelled"}, {"LABELED", "labelled"}, {"MARVELOUS", "marvellous"}, {"WOOLEN", "woollen"},
        {"PROGRAM", "programme"}, {"PROGRAMS", "programmes"}, {"VISE", "vice"}, {"ESOPHAGUS", "oesophagus"},
        {"PEDIATRIC", "paediatric"}, {"ANEMIA", "anaemia"}, {"ESTROGEN", "oestrogen"}, {"CARAMELIZED", "caramelised"}, {"OMELET", "omelette"}, {"OMELETS", "omelettes"},
    };
    for (const auto& t : clueTokens(text)) {
        auto it = kBritish.find(t);
        if (it != kBritish.end()) {
            std::string lower = t;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return lower + " -> " + it->second;
        }
    }
    return {};
}

std::vector<Fault> checkFairness(const std::vector<ClueRecord>& clues) {
    std::vector<Fault> out;
    // Groups by category and level together, so level 0 of two categories stays apart. The
    // pointers refer into the caller's vector, which must stay unchanged during the call. Faults
    // come out sorted by category and level, not in input order.
    std::map<std::pair<std::string, int>, std::vector<const ClueRecord*>> levels;
    for (const auto& c : clues) levels[{c.category, c.level}].push_back(&c);
    for (const auto& [key, words] : levels) {
        for (const ClueRecord* w : words) {
            auto fault = [&](std::string m) { out.push_back({w->category, w->level, w->word, w->answer, std::move(m)}); };
            const std::pair<const char*, const std::string*> fields[] = {
                {"clue", &w->text}, {"caption", &w->caption}, {"description", &w->describe}};
            for (const auto& [name, value] : fields) {
                if (value->empty()) continue;
                const std::string own = giveawayIn(*value, w->answer);
                if (!own.empty()) fault(std::string("the ") + name + " gives the answer away ('" + own + "')");
                for (const ClueRecord* other : words) {
                    // Another word with the same letters is skipped, because the check against the
                    // word's own answer has already covered it.
                    if (other == w || upperLetters(other->answer) == upperLetters(w->answer)) continue;
                    const std::string g = giveawayIn(*value, other->answer);
                    if (!g.empty())
                        fault(std::string("the ") + name + " gives away '" + other->answer + "', another answer of the level ('" + g + "')");
                }
                const std::string us = americanSpellingIn(*value);
                if (!us.empty()) fault(std::string("the ") + name + " uses an American spelling (" + us + ")");
            }
            const std::string us = americanSpellingIn(w->answer);
            if (!us.empty()) fault("the answer uses an American spelling (" + us + ")");
            const std::string mine = upperLetters(w->answer);
            for (const ClueRecord* other : words) {
                const std::string theirs = upperLetters(other->answer);
                // Reported on the longer answer only: RETWEET gets the fault for holding TWEET.
                // Answers under four letters are ignored, as they turn up inside many words by
                // chance.
                if (other != w && theirs.size() >= 4 && theirs != mine && mine.find(theirs) != std::string::npos)
                    fault("the answer holds '" + other->answer + "', another answer of the level");
            }
        }
    }
    return out;
}

std::vector<Fault> checkAcrossCategories(const std::vector<ClueRecord>& clues) {
    std::vector<Fault> out;
    // Each map keeps the first record with a given text or row, because emplace does not
    // overwrite. All later repeats are therefore reported against that first one.
    std::map<std::string, const ClueRecord*> texts, rows;
    std::map<std::string, std::vector<const ClueRecord*>> answers;
    for (const auto& c : clues) {
        auto fault = [&](std::string m) { out.push_back({c.category, c.level, c.word, c.answer, std::move(m)}); };
        // Empty texts must stay out, or all clues without text would count as copies of each
        // other.
        if (!c.text.empty()) {
            auto [it, fresh] = texts.emplace(normalisedText(c.text), &c);
            if (!fresh) fault("the clue text is also the clue of " + place(*it->second));
        }
        if (!c.pictures.empty()) {
            auto [it, fresh] = rows.emplace(joined(c.pictures), &c);
            if (!fresh) fault("the picture row is also the clue of " + place(*it->second));
        }
        // Keyed by letters alone, so ICE CREAM and ICECREAM are the same answer.
        answers[upperLetters(c.answer)].push_back(&c);
    }
    for (const auto& [letters, uses] : answers) {
        if (uses.size() < 2) continue;
        std::set<std::string> categories;
        for (size_t i = 0; i < uses.size(); ++i) {
            const ClueRecord& c = *uses[i];
            auto fault = [&](std::string m) { out.push_back({c.category, c.level, c.word, c.answer, std::move(m)}); };
            // Compares with earlier uses only, so each pair is checked once and the fault lands on
            // the later one. Uses within one category are compared too.
            for (size_t j = 0; j < i; ++j) {
                const ClueRecord& e = *uses[j];
                if (!c.text.empty() && !e.text.empty()) {
                    // "Baked dish with cheese" and "Cheese baked on dough" share BAK and CHEES,
                    // which makes two and so a fault. The message lists these stems, in
                    // alphabetical order.
                    const auto mine = contentWords(c.text), theirs = contentWords(e.text);
                    std::string shared;
                    int n = 0;
                    for (const auto& t : mine)
                        if (theirs.count(t)) shared += (n++ ? ", " : "") + t;
                    if (n >= 2) fault("the clue is too close to the clue of " + place(e) + " (shares " + shared + ")");
                }
                for (const auto& p : c.pictures)
                    if (std::find(e.pictures.begin(), e.pictures.end(), p) != e.pictures.end()) {
                        fault("the answer recurs in " + place(e) + " with the same picture " + p);
                        // One shared picture is enough for a pair; further ones would only repeat
                        // the fault.
                        break;
                    }
            }
            categories.insert(c.category);
        }
        if (static_cast<int>(categories.size()) > kMaxCategoriesPerAnswer) {
            std::string list;
            for (const auto& id : categories) list += (list.empty() ? "" : ", ") + id;
            // Reported on every use past the second category, in the order given.
            std::set<std::string> allowed;
            for (const ClueRecord* c : uses) {
                // The first categories to use the answer, up to the limit, keep it, including
                // their later uses. With uses in animals, food, animals and sport, only the sport
                // one is reported.
                if (allowed.count(c->category)) continue;
                if (static_cast<int>(allowed.size()) < kMaxCategoriesPerAnswer) {
                    allowed.insert(c->category);
                    continue;
                }
                out.push_back({c->category, c->level, c->word, c->answer,
                               "the answer is used in " + std::to_string(categories.size()) + " categories (" + list +
                                   "); at most " + std::to_string(kMaxCategoriesPerAnswer) + " may share it"});
            }
        }
    }
    return out;
}

}  // namespace content
