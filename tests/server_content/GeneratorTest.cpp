// GeneratorTest.cpp: daily puzzles made from the real word data obey the content rules and the filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/format/LevelFile.h"
#include "tools/content/lib/ClueChecks.h"
#include "tools/content/lib/Validator.h"
#include "tools/daily/lib/Calendar.h"
#include "tools/daily/lib/Generator.h"

using namespace daily;

namespace {

// Loads the real word and picture data, builds the candidate pools from it, and checks both the
// pools and the months generated from them. data() does the costly loading on first use and hands
// the same object to each test, so a test must leave it as it found it. days() supplies made-up
// calendar days, which generateMonth fills from the pools. The sources member points at the
// wordnet and emoji members of the same object, so a Data must stay where it was created.
struct Data {
    WordNet wordnet;
    std::vector<EmojiName> emoji;
    Sources sources;
    FilterLog log;
    Pools pools;
};

// The lambda runs once, on the first call. The object is never deleted, so references to it hold
// until the process ends. A load failure is recorded in whichever test happens to call first.
Data& data() {
    static Data* d = [] {
        auto* d = new Data;
        std::string err;
        EXPECT_TRUE(d->wordnet.load("/usr/share/wordnet", &err)) << err;
        EXPECT_TRUE(loadEmojiNames(PICTURE_PACKAGES, d->emoji, &err)) << err;
        d->sources.wordnet = &d->wordnet;
        d->sources.emoji = &d->emoji;
        d->sources.packagesDir = PICTURE_PACKAGES;
        d->sources.blocklist = loadBlocklist(DAILY_DATA "/blocklist.txt");
        d->sources.vagueLinks = loadBlocklist(DAILY_DATA "/vague-links.txt");
        d->sources.countries = {"fr", "it", "jp", "br", "ca", "de", "es", "gb"};
        // Comes last because it reads the sources filled in above. It also counts the rejected
        // candidates in the log, which the pool test examines.
        d->pools = buildPools(d->sources, d->log);
        return d;
    }();
    return *d;
}

// Gives days 1 to n of March 2017 the same label and picture, so n may be at most 31. The zero is
// added below ten: day 3 becomes 20170303 and day 12 becomes 20170312.
std::vector<CalendarDay> days(int n, const std::string& label) {
    std::vector<CalendarDay> out;
    for (int d = 1; d <= n; ++d) out.push_back({{2017, 3, d}, "201703" + std::string(d < 10 ? "0" : "") + std::to_string(d), label, "🌱"});
    return out;
}

}  // namespace

TEST(DailyGenerator, PoolsHoldOnlyFairCandidates) {
    Data& d = data();
    // The sizes are asserted first, since the loops below would pass on empty pools. Each day uses
    // at least one emojis and one gif clue and no answer repeats within a month, so 31 days need
    // at least 31 of each.
    ASSERT_GT(d.pools.text.size(), 1000u);
    ASSERT_GT(d.pools.image.size(), 100u);
    ASSERT_GT(d.pools.emojis.size(), 31u);
    ASSERT_GT(d.pools.gif.size(), 31u);
    for (const auto& c : d.pools.text) {
        EXPECT_TRUE(isPlainWord(c.answer)) << c.answer;
        EXPECT_FALSE(textGivesAway(c.text, c.answer)) << c.answer << ": " << c.text;
        EXPECT_LE(c.text.size(), static_cast<size_t>(kMaxClueChars)) << c.answer;
        EXPECT_FALSE(isBlocked(c.answer, d.sources.blocklist)) << c.answer;
        EXPECT_FALSE(textIsBlocked(c.text, d.sources.blocklist)) << c.answer << ": " << c.text;
    }
    // No caption gives its answer away ("Words & signs" is no caption for WORD).
    for (const auto* pool : {&d.pools.text, &d.pools.image, &d.pools.emojis, &d.pools.gif})
        for (const auto& c : *pool) {
            EXPECT_FALSE(textGivesAway(c.caption, c.answer)) << c.answer << ": " << c.caption;
            // The content library has its own giveaway check, separate from the daily one. It
            // returns what it found, so an empty string means that nothing was.
            EXPECT_EQ(content::giveawayIn(c.caption, c.answer), "") << c.answer << ": " << c.caption;
        }
    std::set<std::string> text;
    for (const auto& c : d.pools.text) text.insert(c.answer);
    // Words each filter exists for.
    EXPECT_FALSE(text.count("paris"));  // proper noun without a fair clue
    EXPECT_FALSE(text.count("values")); // plural of another lemma
    EXPECT_FALSE(text.count("murder")); // blocklist
    // An ordinary word has to survive, or filters that rejected too much would still satisfy the
    // checks above.
    EXPECT_TRUE(text.count("house"));
    // A picture's caption comes from a fair sense of its name, never a slur sense.
    const auto taco = std::find_if(d.pools.image.begin(), d.pools.image.end(), [](const Candidate& c) { return c.answer == "taco"; });
    // Stops the test before the end iterator could be dereferenced.
    ASSERT_NE(taco, d.pools.image.end());
    EXPECT_EQ(taco->caption, "Food & drink");
    const auto coral = std::find_if(d.pools.image.begin(), d.pools.image.end(), [](const Candidate& c) { return c.answer == "coral"; });
    ASSERT_NE(coral, d.pools.image.end());
    EXPECT_EQ(coral->caption, "Animals");  // the reef, not the colour
    // Each of these filters must have rejected something in the real data; a count of zero would
    // mean that it never took effect.
    for (Reject r : {Reject::NotPlainWord, Reject::Rare, Reject::ProperNoun, Reject::Inflected, Reject::Blocked,
                     Reject::ClueLength, Reject::GivesAway})
        EXPECT_GT(d.log.count(r), 0) << rejectName(r);
}

TEST(DailyGenerator, AMonthOfPuzzlesKeepsTheRules) {
    Data& d = data();
    FilterLog log;
    std::vector<std::string> failures;
    const auto puzzles = generateMonth(d.pools, days(12, "Winter Day"), 99, PICTURE_PACKAGES, log, failures);
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(puzzles.size(), 12u);
    std::set<std::string> month;
    for (const auto& p : puzzles) {
        content::LevelFile file;
        file.levels.push_back(p.level);
        content::LevelFile back;
        // The level is written out and parsed again, so the validator judges what a reader of the
        // file would get, not the structure in memory.
        ASSERT_TRUE(content::parseLevelFile(content::writeLevelFile(file), back));
        // Each file holds a single level. Findings with a negative level number are not tied to it
        // and are passed over.
        for (const auto& f : content::validateBuilt("daily_" + p.archive, back, ""))
            if (f.level >= 0) ADD_FAILURE() << f.describe();
        std::set<std::string> kinds;
        for (const auto& w : p.words) {
            kinds.insert(w.kind);
            // The set lives outside the puzzle loop, so a repeat is caught across days as well as
            // within one puzzle.
            EXPECT_TRUE(month.insert(w.answer).second) << w.answer << " twice in the month";
            EXPECT_FALSE(textGivesAway("Winter Day", w.answer)) << w.answer;
            // A clue or caption may not reveal another answer of the same puzzle. The word's own
            // answer is left out here, as the pool test covers a candidate against itself.
            for (const auto& o : p.words)
                if (o.answer != w.answer) {
                    EXPECT_FALSE(textGivesAway(w.text, o.answer)) << w.text << " names " << o.answer;
                    EXPECT_FALSE(textGivesAway(w.caption, o.answer)) << w.caption << " names " << o.answer;
                }
            if (w.kind != "text") {
                EXPECT_FALSE(w.describe.empty()) << w.answer;
                // Told in words for players who cannot see it, the picture must not name its answer.
                EXPECT_EQ(content::giveawayIn(w.describe, w.answer), "") << w.answer << ": " << w.describe;
                EXPECT_FALSE(textGivesAway(w.describe, w.answer)) << w.answer << ": " << w.describe;
            }
        }
        EXPECT_EQ(kinds, (std::set<std::string>{"text", "image", "emojis", "gif"})) << p.archive;
    }
}

TEST(DailyGenerator, TheSameSeedGivesTheSamePuzzles) {
    Data& d = data();
    FilterLog log;
    std::vector<std::string> failures;
    // Joins the written form of the levels into one string, so that two runs can be compared in
    // full, order included.
    auto text = [](const std::vector<DayPuzzle>& ps) {
        std::string s;
        for (const auto& p : ps) s += content::writeLevelFile({{p.level}});
        return s;
    };
    const auto a = generateMonth(d.pools, days(4, ""), 5, PICTURE_PACKAGES, log, failures);
    const auto b = generateMonth(d.pools, days(4, ""), 5, PICTURE_PACKAGES, log, failures);
    const auto c = generateMonth(d.pools, days(4, ""), 6, PICTURE_PACKAGES, log, failures);
    // Both runs draw on the same shared pools, so this also shows that the first run left nothing
    // behind that alters the second.
    EXPECT_EQ(text(a), text(b));
    // A different seed must change the result, or the equality above would hold for a generator
    // that ignored its seed.
    EXPECT_NE(text(a), text(c));
}
