// ToolTest.cpp: tavora_server_content_tool rebuilds byte-identical trees and refuses bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/writer.h>
#include <rapidjson/stringbuffer.h>

#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Runs the tool; on a failure its output is shown, since that is the only trace of why.
int run(const std::string& args) {
    // The process id in the name keeps test processes running side by side from writing to the
    // same log.
    const std::string log = (fs::temp_directory_path() / ("server-content-" + std::to_string(::getpid()) + ".log")).string();
    // The arguments reach the shell as they are, so the paths in them must not contain spaces or
    // shell characters.
    const std::string cmd = std::string(SERVER_CONTENT_TOOL) + " " + args + " >" + log + " 2>&1";
    const int status = std::system(cmd.c_str());
    // Tests that expect a refusal pass through here too, so tool output on the error stream does
    // not by itself mean a failed test.
    if (status != 0) {
        std::ifstream in(log);
        std::cerr << "tool failed (" << status << "): " << args << "\n" << in.rdbuf() << "\n";
    }
    fs::remove(log);
    return status;
}

// A missing file reads as empty, so a file that one tree lacks shows up as a difference as long as
// its counterpart has content.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Builds the full command line from the folders fixed at build time. Adding only the .json files
// keeps icons.txt, which lies in the same folder, from being passed as a category.
std::string categoryArgs(const std::string& tree, const std::string& cache) {
    std::string args = "categories --tree " + tree + " --packages " PICTURE_PACKAGES " --cache " + cache +
                       " --packaged " PACKAGED_DIR " --icons " DOWNLOADABLE_DIR "/icons.txt";
    for (const auto& e : fs::directory_iterator(DOWNLOADABLE_DIR))
        if (e.path().extension() == ".json") args += " " + e.path().string();
    return args;
}

// Every file of tree a, compared with the same file of tree b.
void expectSameTrees(const fs::path& a, const fs::path& b) {
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(a)) {
        if (!e.is_regular_file()) continue;
        ++files;
        const fs::path rel = fs::relative(e.path(), a);
        EXPECT_EQ(bytesOf(e.path()), bytesOf(b / rel)) << rel;
    }
    // Guards against an empty or nearly empty tree, for which the loop would compare almost
    // nothing and still pass.
    EXPECT_GT(files, 3u);
}

}  // namespace

TEST(ServerContentTool, CategoriesRebuildByteForByte) {
    TempDir dir;
    // Each build gets a cache folder of its own, so the second cannot simply take over what the
    // first one stored there.
    ASSERT_EQ(run(categoryArgs(dir / "one", dir / "cache1")), 0);
    ASSERT_EQ(run(categoryArgs(dir / "two", dir / "cache2")), 0);
    expectSameTrees(dir / "one", dir / "two");
    EXPECT_TRUE(fs::exists(dir / "one/content/main-puzzle/category-metadata.json"));
    EXPECT_TRUE(fs::exists(dir / "one/content/main-puzzle/iconpack_webp.zip"));
}

TEST(ServerContentTool, DailyMonthRebuildsByteForByte) {
    TempDir dir;
    auto args = [&](const std::string& tree) {
        // Asks for the yearly February and the dated August 2016, with a fixed seed. Running with
        // two jobs means that the bytes must not depend on which one finishes first.
        return "daily --tree " + tree + " --packages " PICTURE_PACKAGES " --cache " + (dir / "cache") +
               " --data " DAILY_DATA " --months 2 --dated 201608 --seed 11 --jobs 2";
    };
    ASSERT_EQ(run(args(dir / "one")), 0);
    // Here the cache is shared, so whatever the first run left in it must not change the second
    // tree.
    ASSERT_EQ(run(args(dir / "two")), 0);
    expectSameTrees(dir / "one", dir / "two");
    EXPECT_TRUE(fs::exists(dir / "one/store/daily-quiz/quizzes/0229.zip"));
    EXPECT_TRUE(fs::exists(dir / "one/store/daily-quiz/quizzes/20160801.zip"));
    // March was not asked for, so the day after 29 February must be absent.
    EXPECT_FALSE(fs::exists(dir / "one/store/daily-quiz/quizzes/0301.zip"));
}

TEST(ServerContentTool, RefusesACategoryThatReusesAPackagedOne) {
    TempDir dir;
    // A packaged category offered again for download: its id and its answers are taken.
    const std::string copy = dir / "food.json";
    fs::copy_file(PACKAGED_DIR "/food.json", copy);
    const std::string args = "categories --tree " + (dir / "tree") + " --packages " PICTURE_PACKAGES " --cache " +
                             (dir / "cache") + " --packaged " PACKAGED_DIR " --icons " DOWNLOADABLE_DIR "/icons.txt " + copy;
    EXPECT_NE(run(args), 0);
    // There is no month 13, and with no dated months requested, the yearly list is the only thing
    // left to refuse.
    EXPECT_NE(run("daily --tree " + (dir / "t") + " --packages " PICTURE_PACKAGES " --cache " + (dir / "c") +
                  " --data " DAILY_DATA " --months 13 --dated none"),
              0);
}

TEST(ServerContentTool, RefusesAClueThatGivesAwayAnAnswerOfItsLevel) {
    TempDir dir;
    rapidjson::Document doc;
    const std::string text = bytesOf(DOWNLOADABLE_DIR "/transport.json");
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject());
    auto& words = doc["levels"][0]["words"];
    // Points into the document itself, so changing the clue through it changes what is written out
    // below.
    rapidjson::Value* textWord = nullptr;
    std::string other;
    // The first text word becomes the one to alter, and other takes the first answer among the
    // remaining words. With kinds image, text, text, the image's answer is taken and then the
    // first text word is picked. The two can never be the same word.
    for (auto& w : words.GetArray()) {
        if (!textWord && std::string(w["kind"].GetString()) == "text") textWord = &w;
        else if (other.empty()) other = w["answer"].GetString();
    }
    ASSERT_TRUE(textWord && !other.empty());
    // The clue names an answer of the same level that is not its own. SetString copies it with the
    // document's allocator, so the document does not depend on this string afterwards.
    const std::string clue = "Goes well with a " + other;
    (*textWord)["text"].SetString(clue.c_str(), static_cast<rapidjson::SizeType>(clue.size()), doc.GetAllocator());
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    doc.Accept(w);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(dir / "transport.json") << buf.GetString();
    const std::string args = "categories --tree " + (dir / "tree") + " --packages " PICTURE_PACKAGES " --cache " +
                             (dir / "cache") + " --packaged " PACKAGED_DIR " --icons " DOWNLOADABLE_DIR "/icons.txt " +
                             (dir / "transport.json");
    EXPECT_NE(run(args), 0);
    // The untouched file passes.
    EXPECT_EQ(run("categories --tree " + (dir / "tree2") + " --packages " PICTURE_PACKAGES " --cache " + (dir / "cache") +
                  " --packaged " PACKAGED_DIR " --icons " DOWNLOADABLE_DIR "/icons.txt " DOWNLOADABLE_DIR "/transport.json"),
              0);
}
