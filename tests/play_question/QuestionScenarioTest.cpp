// QuestionScenarioTest.cpp: the question screen played through the `question` automation command.
#include <map>
#include <set>

#include "QuestionFixture.h"

namespace {

// Returns the index of the first key showing the letter, or -1 when none does. By default it
// accepts just keys whose "moved" is -1, those still on the keyboard. Pass false to find a key
// that already sits on a slot, such as a known letter. With two equal letters on the keyboard, the
// lower index wins.
int keyFor(const rapidjson::Document& st, char letter, bool inKeyboard = true) {
    const auto& keys = st["keys"];
    for (rapidjson::SizeType i = 0; i < keys.Size(); ++i)
        if (keys[i]["letter"].GetString()[0] == letter && (!inKeyboard || keys[i]["moved"].GetInt() == -1)) return int(i);
    return -1;
}

// Adds one for each exact match in the snapshot's sound log. Expecting exactly 1 therefore proves
// both that the sound played and that it did not play twice.
int countSound(const rapidjson::Document& st, const std::string& name) {
    int n = 0;
    for (const auto& s : st["sounds"].GetArray()) n += name == s.GetString();
    return n;
}

// Joins the slots from left to right, an empty slot giving "^": BEAR with just its second letter
// filled reads "^e^^".
std::string slotLetters(const rapidjson::Document& st) {
    std::string out;
    for (const auto& s : st["slots"].GetArray()) out += s["ch"].GetString();
    return out;
}

// Joins the letters in key index order, whether a key is placed, removed or hidden, so two equal
// strings mean the same keyboard layout.
std::string keyLetters(const rapidjson::Document& st) {
    std::string out;
    for (const auto& k : st["keys"].GetArray()) out += k["letter"].GetString();
    return out;
}

}  // namespace

TEST_F(QuestionTest, SlotsLargeUpToEightLettersSmallBeyond) {
    start(640, 1136);  // screen type 2
    // Word 0 comes after the small-slot word 10 on purpose: it shows that the small layout does
    // not carry over to the next question. The pitch is less than the size, so neighbouring slots
    // overlap by 4 units when large (82 - 78) and by 8 when small (68 - 60).
    struct Case {
        int word;
        float size, pitch;
    } cases[] = {{11, 82, 78}, {10, 68, 60}, {0, 82, 78}};
    for (const Case& c : cases) {
        run("question open " + std::to_string(c.word));
        // Positions are read after the entry has finished; 0.3 seconds after opening, the screen
        // does not yet report "showing".
        run("step 2.5");
        rapidjson::Document st = state();
        const auto& slots = st["slots"];
        // An assertion, not an expectation, because slots[1] is read below and must exist.
        ASSERT_GT(slots.Size(), 1u);
        EXPECT_FLOAT_EQ(slots[0]["size"].GetFloat(), c.size) << c.word;
        EXPECT_FLOAT_EQ(slots[1]["pos"][0].GetFloat() - slots[0]["pos"][0].GetFloat(), c.pitch) << c.word;
        EXPECT_FLOAT_EQ(slots[0]["pos"][1].GetFloat(), 475);
        run("question close");
    }
}

TEST_F(QuestionTest, TypeZeroAlwaysUsesSmallSlots) {
    start(640, 800);  // ratio 1.25: screen type 0
    // The same four-letter word gets slots of 82 on the 640 x 1136 screen, so a size of 68 here
    // comes from the screen type and not from the word's length.
    run("question open 0");
    run("step 2.5");
    rapidjson::Document st = state();
    EXPECT_TRUE(st["small"].GetBool());
    EXPECT_FLOAT_EQ(st["slots"][0]["size"].GetFloat(), 68);
    EXPECT_FLOAT_EQ(st["slots"][0]["pos"][1].GetFloat(), 370);
    EXPECT_FLOAT_EQ(screen()->getScale(), 0.85f);
}

TEST_F(QuestionTest, TwoWordAnswerGetsTheWiderGapAndStaysCentred) {
    start(640, 1136);
    rapidjson::Document open = run("question open 1");
    EXPECT_STREQ(open["word"].GetString(), "icecream");
    run("step 2.5");
    rapidjson::Document st = state();
    const auto& s = st["slots"];
    ASSERT_EQ(s.Size(), 8u);
    // Eight large slots and a space gap would be 652 wide: the row takes small slots.
    EXPECT_TRUE(st["small"].GetBool());
    // Slot 2 holds the last letter of "ice" and slot 3 the first of "cream", so this step is the
    // normal pitch of 60 plus 16 for the space. The next check shows that the extra width is not
    // spread over the other slots.
    EXPECT_FLOAT_EQ(s[3]["pos"][0].GetFloat() - s[2]["pos"][0].GetFloat(), 60 + 16);
    EXPECT_FLOAT_EQ(s[2]["pos"][0].GetFloat() - s[1]["pos"][0].GetFloat(), 60);
    // The two 26s cancel out, so this compares the midpoint of the outer slot centres with half of
    // the 640 width. The row spans 7 * 60 + 16 = 436 between those centres, which puts them at 102
    // and 538.
    EXPECT_FLOAT_EQ((s[0]["pos"][0].GetFloat() - 26 + s[7]["pos"][0].GetFloat() + 26) / 2, 320);
    // 34 is half a small slot: the left edge falls at 102 - 34 = 68 and the right edge at 538 + 34
    // = 572.
    EXPECT_GE(s[0]["pos"][0].GetFloat() - 34, 0);
    EXPECT_LE(s[7]["pos"][0].GetFloat() + 34, 640);
}

TEST_F(QuestionTest, DecoysAreDistinctWithoutIOOrKnownLetters) {
    start(640, 1136);
    // The decoys are drawn at random, so several seeds are tried; one lucky draw would prove
    // little.
    for (int seed : {1, 2, 3, 4}) {
        run("seed " + std::to_string(seed));
        run("question open 0 known=1");  // "e" is known from a crossing word
        run("step 2.5");
        rapidjson::Document st = state();
        // A multiset keeps repeated letters, which a set would swallow before they could be
        // counted.
        std::multiset<char> letters;
        for (char c : keyLetters(st)) letters.insert(c);
        ASSERT_EQ(letters.size(), 16u);
        // Erasing through an iterator takes out one copy of each answer letter, leaving 16 - 4 =
        // 12 decoys. Erasing by value would also drop a decoy equal to an answer letter.
        for (char c : std::string("bear")) letters.erase(letters.find(c));
        // The set merges equal letters, so it reaches 12 just when no decoy repeats.
        std::set<char> decoys(letters.begin(), letters.end());
        EXPECT_EQ(decoys.size(), 12u) << "decoys repeat";
        EXPECT_FALSE(decoys.count('i') || decoys.count('o') || decoys.count('e'));
        // Closing saves the word's keyboard, so the discard has to come after it. In the other
        // order the next round would get the old letters back and the new seed would have no
        // effect on them.
        run("question close");
        // A fresh keyboard next time.
        PuzzleHelper::getInstance()->discardKeysState(0);
    }
}

TEST_F(QuestionTest, KnownLetterIsPrePlacedOnAnUntappableKey) {
    start(640, 1136);
    // The number is a zero-based slot index: 1 is the "e" of "bear".
    run("question open 0 known=1");
    run("step 2.5");
    rapidjson::Document st = state();
    EXPECT_TRUE(st["showing"].GetBool());
    EXPECT_EQ(slotLetters(st), "^e^^");
    // The known letter's key has already left the keyboard, so the default search would miss it.
    const int k = keyFor(st, 'e', false);
    ASSERT_GE(k, 0);
    EXPECT_TRUE(st["keys"][k]["exposed"].GetBool());
    EXPECT_EQ(st["keys"][k]["moved"].GetInt(), 1);
    EXPECT_FLOAT_EQ(st["keys"][k]["pos"][0].GetFloat(), st["slots"][1]["pos"][0].GetFloat());
    EXPECT_NEAR(st["keys"][k]["scale"].GetFloat(), 70.0f / 69.0f, 1e-3);
    // A tap on a placed letter normally sends it back to the keyboard; an exposed one has to stay.
    run("question tap-key " + std::to_string(k));
    run("step 1");
    EXPECT_EQ(slotLetters(state()), "^e^^");
}

TEST_F(QuestionTest, TwoQuickTapsAreCheckedOnceAfterTheSecondAnimation) {
    start(640, 1136);
    run("question open 2 known=0,1");  // "st" known; "a" and "r" to go
    run("step 2.5");
    rapidjson::Document st = state();
    // Both indices come from one snapshot. They stay valid after the first tap because placing a
    // key changes its "moved" value, not its index.
    const int a = keyFor(st, 'a'), r = keyFor(st, 'r');
    ASSERT_GE(a, 0);
    ASSERT_GE(r, 0);
    run("question tap-key " + std::to_string(a));
    run("step 0.05");
    run("question tap-key " + std::to_string(r));
    // The first flight ends while the second still runs: no check yet.
    run("step 0.45");
    st = state();
    // The slots already read "star" while the second key is in the air, so a full row alone must
    // not trigger the check. At this point the first key has flown for 0.50 seconds and the second
    // for 0.45.
    EXPECT_EQ(slotLetters(st), "star");
    EXPECT_EQ(countSound(st, "sounds/Guess_Correct.mp3"), 0) << "checked before the second animation ended";
    // Brings the second flight to 0.55 seconds, enough for it to land and the check to run.
    run("step 0.1");
    st = state();
    EXPECT_EQ(countSound(st, "sounds/Guess_Correct.mp3"), 1);
    EXPECT_TRUE(st["answered"].GetBool());
    run("step 1");
    // A second later the count is still 1, so neither landing causes another check.
    EXPECT_EQ(countSound(state(), "sounds/Guess_Correct.mp3"), 1);
}

TEST_F(QuestionTest, WrongAnswerRedForHalfASecondThenWhite) {
    start(640, 1136);
    run("question open 4");  // SUN
    run("step 2.5");
    rapidjson::Document st = state();
    // Three keyboard letters other than the answer's, tapped in turn.
    std::vector<int> wrong;
    for (rapidjson::SizeType i = 0; i < st["keys"].Size() && wrong.size() < 3; ++i) {
        char c = st["keys"][i]["letter"].GetString()[0];
        if (std::string("sun").find(c) == std::string::npos) wrong.push_back(int(i));
    }
    ASSERT_EQ(wrong.size(), 3u);
    // The taps follow each other with no step between them, so all three flights overlap and the
    // single incorrect sound below stands for one check of the whole row.
    for (int k : wrong) run("question tap-key " + std::to_string(k));
    run("step 0.6");
    st = state();
    EXPECT_EQ(countSound(st, "sounds/Guess_Incorrect.mp3"), 1);
    for (int k : wrong) EXPECT_STREQ(st["keys"][k]["color"].GetString(), "255,0,0");
    // At 0.6 seconds the letters were red; by 1.1 the flash must be over.
    run("step 0.5");
    st = state();
    for (int k : wrong) {
        EXPECT_STREQ(st["keys"][k]["color"].GetString(), "255,255,255");
        // "moved" holds the slot number, and letters fill the slots in tap order, so the three
        // keys must still report 0, 1 and 2.
        EXPECT_EQ(st["keys"][k]["moved"].GetInt(), k == wrong[0] ? 0 : k == wrong[1] ? 1 : 2) << "letters stay";
    }
    EXPECT_FALSE(st["answered"].GetBool());
}

TEST_F(QuestionTest, CorrectAnswerHidesTheKeyboardAndReportsHalfASecondLater) {
    start(640, 1136);
    run("question open 8");  // CAT
    run("step 2.5");
    // Clears the calls recorded while the question opened, so that the count of 1 below covers the
    // answer alone.
    RecordingPlatform::shared().clear();
    rapidjson::Document st = state();
    for (char c : std::string("cat")) run("question tap-key " + std::to_string(keyFor(st, c)));
    run("step 0.5");
    st = state();
    ASSERT_TRUE(st["answered"].GetBool());
    for (const auto& k : st["keys"].GetArray())
        if (k["moved"].GetInt() == -1) EXPECT_FALSE(k["visible"].GetBool());
    // The answer is accepted by now but the report is still pending; it must arrive within the
    // next half second.
    EXPECT_EQ(st["reports"].GetInt(), 0);
    run("step 0.5");
    st = run("question state");
    EXPECT_EQ(st["reports"].GetInt(), 1);
    EXPECT_EQ(st["reportWord"].GetInt(), 8);
    EXPECT_STREQ(st["reportHints"].GetString(), "[]");
    EXPECT_EQ(RecordingPlatform::shared().count("trackEvent"), 1);
    EXPECT_EQ(RecordingPlatform::shared().lastArgs("trackEvent").at(1), R"({"Puzzle Type":"Image","Hint Used":"false"})");
    EXPECT_EQ(RecordingPlatform::shared().lastArgs("trackFirebaseEvent").at(1), R"({"category_name":"qtest","level_number":1})");
}

TEST_F(QuestionTest, ReopeningRestoresExposedAndRemovedKeysAndTheSameLetters) {
    start(640, 1136);
    run("question open 10 known=2");  // ELEPHANTS, the first "e" known... index 2 is "e"
    run("step 3");
    rapidjson::Document st = state();
    const std::string letters = keyLetters(st);
    // A hand-placed letter, and a key the remove hint took away.
    const int hand = keyFor(st, 'l');
    run("question tap-key " + std::to_string(hand));
    run("step 1");
    int removed = -1;
    // The loop does not stop at the first match, so it ends with the last key whose letter is not
    // in the word. Such a key can be removed without making the answer impossible.
    for (rapidjson::SizeType i = 0; i < st["keys"].Size(); ++i)
        if (std::string("elephants").find(st["keys"][i]["letter"].GetString()[0]) == std::string::npos) removed = int(i);
    ASSERT_GE(removed, 0);
    // Sets the key's state directly instead of running the hint, so the test does not depend on
    // which keys the hint would pick.
    Key* rk = screen()->getKeys()[removed].get();
    rk->setRemoved(true);
    rk->setVisible(false);
    run("question close");
    EXPECT_TRUE(PuzzleHelper::getInstance()->iskeysStateSaved(10));

    // A different seed makes a newly drawn keyboard unlikely to match, so equal letters point to
    // the saved layout.
    run("seed 99");
    run("question open 10 known=2");
    run("step 3");
    st = state();
    EXPECT_EQ(keyLetters(st), letters);
    EXPECT_EQ(st["keys"][hand]["moved"].GetInt(), -1) << "hand-placed letters come back to the keyboard";
    EXPECT_TRUE(st["keys"][removed]["removed"].GetBool());
    EXPECT_FALSE(st["keys"][removed]["visible"].GetBool());
    // The hint itself was never run here; a removed key in the saved layout is enough for it to
    // count as used.
    EXPECT_TRUE(st["removeUsed"].GetBool());
    // Slot 0 also wants an "e", but only slot 2 was given as known, so the first one stays empty.
    EXPECT_EQ(slotLetters(st), "^^e^^^^^^");
    const int e = keyFor(st, 'e', false);
    // Searches all keys because the word has two "e"s: the first one found by letter need not be
    // the exposed one. The index from keyFor serves just as failure output.
    bool exposedOnSlot = false;
    for (const auto& k : st["keys"].GetArray())
        exposedOnSlot = exposedOnSlot || (k["exposed"].GetBool() && k["moved"].GetInt() == 2);
    EXPECT_TRUE(exposedOnSlot) << e;
}

TEST_F(QuestionTest, SavedLayoutMissingALetterOfTheWordIsDiscarded) {
    start(640, 1136);
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    // No "b" among the saved letters of BEAR.
    ph->saveKeysState(0, "acdefghjklmnpqrs", std::vector<int>(16, 0), std::vector<int>(16, -1));
    // Makes sure the layout was really stored; otherwise the check after opening would pass
    // without anything having been discarded.
    ASSERT_TRUE(ph->iskeysStateSaved(0));
    run("question open 0");
    EXPECT_FALSE(ph->iskeysStateSaved(0));
    run("step 2.5");
    rapidjson::Document st = state();
    EXPECT_NE(keyLetters(st), "acdefghjklmnpqrs");
    EXPECT_GE(keyFor(st, 'b'), 0);
}

TEST_F(QuestionTest, CrosswordNumberTurnsWhiteOnAFilledSlot) {
    start(640, 1136);
    run("question open 0 tags=0,1,3,7");
    run("step 2.5");
    rapidjson::Document st = state();
    ASSERT_EQ(st["numbers"].Size(), 2u);
    EXPECT_STREQ(st["numbers"][0]["text"].GetString(), "1");
    EXPECT_STREQ(st["numbers"][0]["color"].GetString(), "0,0,0");
    EXPECT_STREQ(st["numbers"][1]["color"].GetString(), "255,255,255");
    EXPECT_TRUE(st["numbers"][0]["visible"].GetBool());
    // The number sits left of its slot's centre by 0.28 * 70 = 19.6 units.
    EXPECT_FLOAT_EQ(st["numbers"][0]["pos"][0].GetFloat(), st["slots"][0]["pos"][0].GetFloat() - 0.28f * 70);
    const int b = keyFor(st, 'b');
    run("question tap-key " + std::to_string(b));
    run("step 0.6");
    EXPECT_STREQ(state()["numbers"][0]["color"].GetString(), "255,255,255");
    // The index still names the same key, now on the slot, so this second tap takes the letter
    // back and the number must turn black again.
    run("question tap-key " + std::to_string(b));
    run("step 0.8");
    EXPECT_STREQ(state()["numbers"][0]["color"].GetString(), "0,0,0");
    // A known first letter starts white.
    run("question close");
    run("question open 0 known=0 tags=0,1");
    run("step 2.5");
    EXPECT_STREQ(state()["numbers"][0]["color"].GetString(), "255,255,255");
}

TEST_F(QuestionTest, TypingPlacesLettersAndBackspaceTakesTheLastBack) {
    start(640, 1136);
    run("question open 0");
    run("step 2.5");
    run("key b");
    run("step 0.5");
    run("key e");
    run("step 0.5");
    EXPECT_EQ(slotLetters(state()), "be^^");
    run("key backspace");
    run("step 0.7");
    EXPECT_EQ(slotLetters(state()), "b^^^");
    run("key backspace");
    run("step 0.7");
    EXPECT_EQ(slotLetters(state()), "^^^^");
    run("key backspace");  // nothing left to take back
    run("step 0.2");
    EXPECT_EQ(slotLetters(state()), "^^^^");
}

TEST_F(QuestionTest, KeysIgnoreTouchesUntilTheEntryEnds) {
    start(640, 1136);
    run("question open 0");
    // The entry is still running, so the letter typed next must be dropped and not queued: at the
    // end, 2.6 seconds in, the slots still show the empty frame.
    run("step 0.3");
    EXPECT_FALSE(state()["showing"].GetBool());
    run("key b");
    run("step 0.1");
    EXPECT_EQ(slotLetters(state()), "^^^^");
    run("step 2.2");
    rapidjson::Document st = state();
    EXPECT_TRUE(st["showing"].GetBool());
    EXPECT_EQ(countSound(st, "sounds/CrossWord_GuessTransition_In.mp3"), 1);
    for (const auto& s : st["slots"].GetArray()) {
        EXPECT_TRUE(s["visible"].GetBool());
        EXPECT_STREQ(s["frame"].GetString(), "white-key-16.png");
    }
}

namespace {

// What must hold after every frame of a question, whatever the player tapped: each slot holds
// the letter of exactly the key that says it sits there; a key at rest sits where its slot
// number says, a slot at rest shows the frame of its state; a full answer at rest has been
// checked (a right one accepted, a wrong one flashed red).
struct QuestionInvariant {
    // The row as it read at the previous check. It starts empty, so the first check of a question
    // always sees a change and takes a new sound baseline.
    std::string lastFill;
    // How many incorrect sounds had played when the row last changed. A wrong full row needs a
    // higher count than this to pass as checked.
    int incorrectAtFill = 0;

    static int sounds(GameLayer* g, const std::string& name) {
        return int(std::count(g->getSoundLog().begin(), g->getSoundLog().end(), name));
    }

    // Empty when it holds, else what is wrong.
    std::string check(GameLayer* g) {
        const auto& slots = g->getAnswerKeys();
        const auto& keys = g->getKeys();
        std::string fill;
        // True while any key or slot is animating. The slot frame and full-answer rules wait until
        // the whole screen is at rest; the occupancy and letter rules hold in mid-flight too.
        bool busy = false;
        for (const auto& k : keys) busy = busy || k->getBusy();
        for (const auto& s : slots) busy = busy || s->getNumberOfRunningActions() > 0;
        for (size_t j = 0; j < slots.size(); ++j) {
            const AnswerKey* s = slots[j].get();
            int holders = 0;
            std::string letter;
            for (const auto& k : keys)
                if (k->getMovedAnswerKeyPosition() == int(j)) ++holders, letter = k->getLetter();
            // Zero holders must mean an empty slot and one holder an occupied one. Two keys on one
            // slot fail whatever the slot says.
            if (s->isOccupied() != (holders == 1) || holders > 1)
                return "slot " + std::to_string(j) + " occupied=" + std::to_string(s->isOccupied()) + " but " +
                       std::to_string(holders) + " keys hold it";
            if (s->isOccupied() && s->getCH() != letter) return "slot " + std::to_string(j) + " shows another letter";
            fill += s->isOccupied() ? s->getCH() : "^";
            if (!busy) {
                const std::string& frame = s->getFrameName();
                const bool green = frame == "white-to-green-key-14.png";
                if (s->isOccupied() != green) return "slot " + std::to_string(j) + " at rest shows " + frame;
            }
        }
        for (const auto& k : keys) {
            const int at = k->getMovedAnswerKeyPosition();
            if (at >= int(slots.size())) return "a key points past the slots";
            // Only the moving key is skipped, so keys at rest have their positions checked even
            // while others fly.
            if (k->getBusy() || k->getNumberOfRunningActions() > 0) continue;
            const eng::Vec2 want = at < 0 ? k->getInitialPoint() : slots[size_t(at)]->getPosition();
            if (k->getPosition().distance(want) > 0.5f) return "key " + k->getLetter() + " at rest away from its place";
        }
        // This must come before the full-row test. Suppose two incorrect sounds have played when
        // the row becomes "beax": the baseline is 2, and once at rest the count must be at least
        // 3. With an older baseline, an earlier flash could pass for this row's check.
        if (fill != lastFill) {
            lastFill = fill;
            incorrectAtFill = sounds(g, "sounds/Guess_Incorrect.mp3");
        }
        const bool full = fill.find('^') == std::string::npos;
        if (full && !busy) {
            bool correct = true;
            for (const auto& s : slots) correct = correct && s->isCorrect();
            if (correct && !g->isAnswered()) return "a full right answer at rest was not accepted: " + fill;
            if (!correct && sounds(g, "sounds/Guess_Incorrect.mp3") <= incorrectAtFill)
                return "a full wrong answer at rest was never checked: " + fill;
        }
        return "";
    }
};

}  // namespace

TEST_F(QuestionTest, RandomTapsAlwaysEndConsistentAndAFullAnswerIsChecked) {
    start(640, 1136);
    // A fixed seed and plain remainders instead of library distributions keep the number sequence
    // the same on every standard library, so a failing round can be repeated.
    std::mt19937 rng(20261225);
    int frames = 0, answered = 0;
    for (int round = 0; round < 6; ++round) {
        run("question open " + std::to_string(round % 2 == 0 ? 0 : 4));  // BEAR, SUN
        run("step 2.5");
        GameLayer* g = screen();
        ASSERT_NE(g, nullptr);
        // A fresh one for each question, so no row or sound baseline carries over from the last.
        QuestionInvariant inv;
        // A failed ASSERT inside a lambda returns from the lambda alone, so each call is followed
        // by a HasFatalFailure test that ends the whole test.
        auto frame = [&](const std::string& line) {
            run(line);
            ++frames;
            const std::string bad = inv.check(g);
            ASSERT_EQ(bad, "") << "round " << round << " after frame " << frames << " (" << line << ")";
        };
        for (int tap = 0; tap < 120 && !g->isAnswered(); ++tap) {
            // Half the taps take a placed letter back, half place one; gaps of 0 to 9 frames.
            std::vector<Key*> placed, free;
            for (const auto& k : g->getKeys())
                if (k->isVisible()) (k->getMovedAnswerKeyPosition() >= 0 ? placed : free).push_back(k.get());
            std::string next;  // the letter the first empty slot wants
            for (const auto& s : g->getAnswerKeys())
                if (!s->isOccupied()) {
                    next = s->getValue();
                    break;
                }
            std::vector<Key*> wanted;
            for (Key* k : free)
                if (k->getLetter() == next) wanted.push_back(k);
            // With letters placed and the wanted one free, a tap takes a letter back half the
            // time, picks the wanted letter in 1/2 * 2/3 = 1/3 of cases, and draws from all free
            // keys in the remaining 1/6. The bias matters: purely random letters would seldom
            // complete a right answer.
            std::vector<Key*>& pool = (!placed.empty() && rng() % 2 == 0) || free.empty() ? placed
                                      : !wanted.empty() && rng() % 3 != 0                ? wanted
                                                                                          : free;
            if (pool.empty()) break;
            Key* k = pool[rng() % pool.size()];
            // Uses where the key is now, not its resting place, so a tap can also catch a key in
            // flight.
            const eng::Vec2 p = k->convertToWorldSpaceAR(eng::Vec2(0, 0));
            const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
            frame("down " + at);
            if (HasFatalFailure()) return;
            frame("up " + at);
            if (HasFatalFailure()) return;
            for (int w = int(rng() % 10); w > 0; --w) {
                frame("step " + std::to_string(1.0 / 60.0));
                if (HasFatalFailure()) return;
            }
        }
        // Whatever happened, the screen settles into a consistent state.
        for (int w = 0; w < 90; ++w) {
            frame("step " + std::to_string(1.0 / 60.0));
            if (HasFatalFailure()) return;
        }
        answered += g->isAnswered();
        run("question close");
    }
    // Settling alone gives 6 * 90 = 540 frames, so passing 1000 shows that the taps contributed a
    // real share.
    EXPECT_GT(frames, 1000);
    EXPECT_GT(answered, 0) << "random taps found some answers";
}

TEST_F(QuestionTest, QuickCorrectionOfTheLastLetterIsChecked) {
    // BEAR typed as BEAX; X taken back and R tapped a few frames later, while X still flies home.
    start(640, 1136);
    run("question open 0");
    run("step 2.5");
    rapidjson::Document st = state();
    std::string wrong;
    // Takes the alphabetically first keyboard letter that is not in "bear", since the decoys
    // differ from one keyboard to another.
    for (char c = 'a'; c <= 'z' && wrong.empty(); ++c)
        if (std::string("bear").find(c) == std::string::npos && keyFor(st, c) >= 0) wrong = std::string(1, c);
    ASSERT_FALSE(wrong.empty());
    for (char c : std::string("bea") + wrong) {
        run("question tap-key " + std::to_string(keyFor(state(), c)));
        run("step 0.1");
    }
    run("step 1");
    EXPECT_EQ(slotLetters(state()), "bea" + wrong);
    // Both lookups happen before the correction starts. The wrong letter sits on slot 3, so its
    // search must include placed keys, while "r" has to be found on the keyboard.
    const int x = keyFor(state(), wrong[0], false), r = keyFor(state(), 'r');
    run("question tap-key " + std::to_string(x));
    // Short enough that the wrong letter is still flying when "r" claims the slot it just left.
    run("step 0.05");
    run("question tap-key " + std::to_string(r));
    run("step 1.5");
    st = state();
    EXPECT_EQ(slotLetters(st), "bear");
    EXPECT_TRUE(st["answered"].GetBool()) << "the corrected answer was never checked";
    // The late landing of the wrong letter must not reset the frame of a slot that "r" now
    // occupies.
    EXPECT_STREQ(st["slots"][3]["frame"].GetString(), "white-to-green-key-14.png") << "the slot turned white under R";
}
