// CommandLineTest.cpp: word splitting, strict numbers and answer building of the driver.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/automation/CommandLine.h"
#include "engine/automation/JsonReply.h"

using namespace eng;

// Tests the two ends of the automation driver: turning a command line into words and numbers, and
// building the JSON answer. On the way in, parseCommandLine fills a CommandLine whose words,
// rest() and from() are checked, and the number parsers take single words. On the way out, a
// JsonReply is filled field by field and its text is parsed again with RapidJSON, so the checks
// look at the values as a reader would get them.
TEST(CommandLine, SplitsWordsAndKeepsTheRestOfTheLine) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
        std::string rest2;
    };
    // rest(2) is the text from the third word on with its inner spacing and quotes kept, while
    // blanks at the line's end are dropped. If one quoted word is all that remains, it comes back
    // unquoted, as in the event row. Blank lines parse successfully to no words.
    const std::vector<Case> cases = {
        {"tap 10 20", {"tap", "10", "20"}, "20"},
        {"  set   name  string  two  words  \r\n", {"set", "name", "string", "two", "words"}, "string  two  words"},
        {"set k string \"  padded \"", {"set", "k", "string", "  padded "}, "string \"  padded \""},
        {"event e \"say \\\"hi\\\"\"", {"event", "e", "say \"hi\""}, "say \"hi\""},
        {"callback f \"\" b", {"callback", "f", "", "b"}, "\"\" b"},
        {"", {}, ""},
        {"   \t ", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CommandLine cl;
        std::string err;
        ASSERT_TRUE(parseCommandLine(c.line, cl, err));
        EXPECT_EQ(cl.words, c.words);
        EXPECT_EQ(cl.rest(2), c.rest2);
    }
    CommandLine cl;
    std::string err;
    ASSERT_TRUE(parseCommandLine("set k string x", cl, err));
    EXPECT_EQ(cl.rest(3), "x");
    EXPECT_EQ(cl.rest(4), "");
    EXPECT_EQ(cl.from(2), (std::vector<std::string>{"string", "x"}));
}

TEST(CommandLine, UnterminatedQuoteIsAnError) {
    CommandLine cl;
    std::string err;
    EXPECT_FALSE(parseCommandLine("event e \"open", cl, err));
    EXPECT_FALSE(err.empty());
}

TEST(CommandLine, NumbersMustBeWholeWords) {
    double d;
    long long i;
    uint32_t u;
    EXPECT_TRUE(parseDoubleWord("1.5", d));
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(parseDoubleWord("-2e3", d));
    // Besides trailing text and leading blanks, this refuses nan, inf and 1e999, which is too
    // large for a double.
    for (const char* bad : {"", "1.5x", "x", " 1", "nan", "inf", "1e999"}) EXPECT_FALSE(parseDoubleWord(bad, d)) << bad;
    EXPECT_TRUE(parseIntWord("-42", i));
    EXPECT_EQ(i, -42);
    for (const char* bad : {"", "4.0", "12a", "99999999999999999999"}) EXPECT_FALSE(parseIntWord(bad, i)) << bad;
    EXPECT_TRUE(parseUintWord("4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    // 4294967296 is one more than 32 bits can hold, and a minus sign is refused rather than
    // wrapped round to a large number.
    for (const char* bad : {"-1", "4294967296", ""}) EXPECT_FALSE(parseUintWord(bad, u)) << bad;
}

TEST(JsonReply, BuildsOneObjectWithOk) {
    JsonReply r;
    r.field("s", std::string("quote \" and \\ and \n"))
        .field("i", 3)
        .field("b", false)
        .field("d", 0.5)
        .nullField("n")
        .rawField("raw", "{\"a\":[1,2]}")
        .rawField("bad", "{nope");
    std::string text = r.str();
    rapidjson::Document d;
    d.Parse(text.c_str());
    ASSERT_FALSE(d.HasParseError()) << text;
    EXPECT_TRUE(d["ok"].GetBool());
    EXPECT_STREQ(d["s"].GetString(), "quote \" and \\ and \n");
    EXPECT_EQ(d["i"].GetInt(), 3);
    EXPECT_TRUE(d["n"].IsNull());
    EXPECT_EQ(d["raw"]["a"][1].GetInt(), 2);
    // Raw text that is not valid JSON is replaced by null, so one bad field cannot spoil the whole
    // answer.
    EXPECT_TRUE(d["bad"].IsNull());
    EXPECT_EQ(text.find('\n'), std::string::npos) << "an answer is one line";
}

TEST(JsonReply, ErrorsAndChecks) {
    std::string e = JsonReply::error("boom");
    EXPECT_EQ(e, "{\"ok\":false,\"error\":\"boom\"}");
    EXPECT_TRUE(isAnswerObject(e));
    EXPECT_FALSE(answerIsOk(e));
    EXPECT_TRUE(answerIsOk(JsonReply::ok()));
    // An answer needs a complete object whose ok is a boolean; the number 1 does not count.
    for (const char* bad : {"", "[]", "{}", "{\"ok\":1}", "{\"ok\":true", "null"}) EXPECT_FALSE(isAnswerObject(bad)) << bad;
}

TEST(JsonReply, InvalidUtf8IsReplacedAndNumbersAreRounded) {
    JsonReply r;
    // The literal is split because b is a hex digit and would be read as part of \xff. Each stray
    // byte must come out as U+FFFD, which is EF BF BD in UTF-8.
    r.field("s", std::string("a\xff" "b\xc3"));
    r.key("f");
    // 0.3f widened to a double is about 0.3000000119, so it has to be rounded to be written as
    // 0.3.
    JsonReply::writeNumber(r.writer(), 0.3f);
    r.key("whole");
    JsonReply::writeNumber(r.writer(), 320.0f);
    std::string text = r.str();
    rapidjson::Document d;
    d.Parse(text.c_str());
    ASSERT_FALSE(d.HasParseError()) << text;
    EXPECT_STREQ(d["s"].GetString(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_NE(text.find("\"f\":0.3,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"whole\":320}"), std::string::npos) << text;
}
