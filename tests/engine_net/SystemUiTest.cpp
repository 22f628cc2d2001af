// SystemUiTest.cpp: headless message boxes, scripted confirm answers and the open-URL filter.
#include <gtest/gtest.h>

#include "engine/services/MessageBox.h"
#include "engine/services/OpenUrl.h"

using eng::MessageBox;
using eng::OpenUrl;

TEST(MessageBox, HeadlessAlertsAreRecorded) {
    // The record is static and shared by the tests in this program, so it is emptied first; the
    // counts below would otherwise include earlier boxes.
    MessageBox::clearRecorded();
    MessageBox::setHeadless(true);
    EXPECT_TRUE(MessageBox::isHeadless());
    MessageBox::show("Oops", "No network");
    MessageBox::show("Info", "Saved");
    // auto makes a copy, so these entries do not depend on the record that is cleared further
    // down.
    auto r = MessageBox::recorded();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, "alert");
    EXPECT_EQ(r[0].title, "Oops");
    EXPECT_EQ(r[0].message, "No network");
    EXPECT_EQ(r[1].message, "Saved");
    MessageBox::clearRecorded();
    EXPECT_TRUE(MessageBox::recorded().empty());
}

TEST(MessageBox, ConfirmTakesScriptedAnswersInOrderThenNo) {
    MessageBox::clearRecorded();
    MessageBox::setHeadless(true);
    // Answers are used first in, first out, so the three confirms below get yes, no and yes in
    // that order.
    MessageBox::pushScriptedAnswer(true);
    MessageBox::pushScriptedAnswer(false);
    MessageBox::pushScriptedAnswer(true);
    EXPECT_EQ(MessageBox::scriptedAnswersLeft(), 3u);
    std::vector<bool> answers;
    // Four questions meet three answers, so the last finds the queue empty and gets no. The
    // callbacks run inside confirm, which is why the answers can be checked right after the loop.
    for (int i = 0; i < 4; ++i)
        MessageBox::confirm("Quit?", "Really quit #" + std::to_string(i), [&](bool yes) { answers.push_back(yes); });
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false}));
    auto r = MessageBox::recorded();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, "confirm");
    EXPECT_EQ(r[3].message, "Really quit #3");
    // The record keeps the answer given, including the no that was supplied when the script ran
    // out.
    EXPECT_FALSE(r[3].answer);
    EXPECT_TRUE(r[2].answer);
}

TEST(MessageBox, WithoutVideoItIsHeadlessEvenIfNotFlagged) {
    MessageBox::clearRecorded();
    // With the flag off the result still is headless, because this program has no video set up. No
    // window can open and block the test.
    MessageBox::setHeadless(false);
    EXPECT_TRUE(MessageBox::isHeadless());
    // Relies on no scripted answers being left over; ask then returns no without waiting for
    // anybody.
    EXPECT_FALSE(MessageBox::ask("Delete?", "Delete everything?"));
    EXPECT_EQ(MessageBox::recorded().size(), 1u);
}

TEST(OpenUrl, OnlyWebAndStoreLinks) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // One literal is split in two after \xAE because a hex escape takes in all hex digits that
    // follow, and the "f" and "d" of "fdp" would count as such. The other escapes are followed by
    // a character that is not a hex digit, or by the end of the literal.
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/a?b=c", true},
        {"https://user@example.org/", false},  // the name shown is not the host opened
        {"http://user@evil.com", false},
        {"https://example.org:8443/x", true},
        {"https://[::1]:8080/x", true},
        {"https://example.org:80a/", false},
        {"https://exa\xE2\x80\xAEgro.elpmaxe/", false},  // right-to-left override in the host
        {"https://example.org/\xE2\x80\xAE" "fdp.exe", false},  // and in the path
        {"https://example.org/\xC2\x85", false},             // a C1 control
        {"https://ex\xC3\xA4mple.org/", false},               // non-ASCII host: punycode only
        {"https://example.org/caf\xC3\xA9", true},           // a plain letter in the path
        {"https://example.org/\xC0\xAF", false},             // malformed UTF-8
        {"market://details?id=com.example.game", true},
        {"itms-apps://itunes.apple.com/app/id123", true},
        {"https://", false},
        {"https:///path", false},
        {"https:example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"tavora://level/3", false},
        {"intent://scan#Intent;end", false},
        {"mailto:a@example.org", false},
        {"ftp://example.org/", false},
        {"", false},
        {"https://example.org/a b", false},
        {"https://exa\nmple.org/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenUrl::isAllowed(c.url), c.allowed) << c.url;
}

TEST(OpenUrl, HeadlessOpensAreRecordedAndRefusalsAreNot) {
    OpenUrl::clearRecorded();
    // Headless mode is set through MessageBox but covers OpenUrl too, so open adds the link to the
    // record.
    MessageBox::setHeadless(true);
    EXPECT_TRUE(OpenUrl::open("https://example.org/help"));
    EXPECT_FALSE(OpenUrl::open("file:///etc/passwd"));
    EXPECT_TRUE(OpenUrl::open("market://details?id=x"));
    // The refused file link must be missing and the two accepted ones must keep their order.
    EXPECT_EQ(OpenUrl::recorded(), (std::vector<std::string>{"https://example.org/help", "market://details?id=x"}));
    OpenUrl::clearRecorded();
    EXPECT_TRUE(OpenUrl::recorded().empty());
}
