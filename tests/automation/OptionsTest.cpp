// OptionsTest.cpp: the desktop program's flags.
#include <gtest/gtest.h>

#include "desktop/Options.h"

// Checks how the desktop program's arguments become an Options value, what is refused and where
// the resource folder is sought. parseOptions reports failure through its result and a message, so
// the tests look at both. Values may follow a flag as the next argument or after an equals sign,
// and both forms are used here. hasSeed is checked apart from seed, because 0 is a valid seed and
// cannot stand for none given.
TEST(Options, DefaultsAndEveryFlag) {
    Options o;
    std::string err;
    ASSERT_TRUE(parseOptions({}, o, err));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 1136);
    EXPECT_FALSE(o.hasSeed);
    ASSERT_TRUE(parseOptions({"--headless", "--script", "s.txt", "--data-dir=/tmp/d", "--seed", "7", "--size",
                              "320x568", "--resources", "res"},
                             o, err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 568);
    EXPECT_EQ(o.resources, "res");
    EXPECT_FALSE(o.realSignIn);
    ASSERT_TRUE(parseOptions({"--help", "--version", "--seed=0", "--real-sign-in"}, o, err));
    EXPECT_TRUE(o.realSignIn);
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(o.version);
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 0u);
}

TEST(Options, BadInputIsRejectedWithAMessage) {
    // Covers missing and empty values, numbers out of range (4294967296 is one past 32 bits),
    // incomplete or zero sizes, values given to plain switches, and words that are no flag.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},           {"--script"},          {"--script="},        {"--seed", "-1"},
        {"--seed", "12x"},     {"--seed", "4294967296"}, {"--size", "640"},  {"--size", "0x100"},
        {"--size", "640x"},    {"--size", "axb"},     {"--headless=yes"},   {"positional"},
        {"--data-dir"},        {"--real-sign-in=1"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string err;
        EXPECT_FALSE(parseOptions(args, o, err)) << args[0];
        EXPECT_FALSE(err.empty()) << args[0];
    }
}

TEST(Options, ResourceFolderFallsBackNextToTheProgram) {
    // The fallback drops the program name and its bin folder, then adds resources.
    std::string d = defaultResourceDir("/opt/tavora/bin/tavora");
    // The build's folder wins when it exists; otherwise the one beside the program.
    EXPECT_TRUE(d == TAVORA_RESOURCE_DIR || d == "/opt/tavora/resources") << d;
    EXPECT_NE(usageText("tavora").find("--headless"), std::string::npos);
}
