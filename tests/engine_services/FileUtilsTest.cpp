// FileUtilsTest.cpp: search order, reads, atomic writes, folders and the writable path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "engine/services/FileUtils.h"
#include "tests/common/TempDir.h"

using eng::FileUtils;

namespace {

// Builds the parent folders first, because an ofstream creates a file but not the folders above
// it. A file already at the path is replaced. It works through the standard library alone, so the
// fixtures do not rest on the FileUtils calls being tested.
void put(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Sorted because directory_iterator gives entries in no specified order, while the tests compare
// against fixed lists.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class FileUtilsTest : public ::testing::Test {
protected:
    // a.txt lies in both w1600 and w800 with different text, so reading it shows which folder won.
    // b.txt is only in w800 and root.txt only in the root.
    void SetUp() override {
        fu = FileUtils::getInstance();
        fu->setResourceRoot(dir.path());
        put(dir / "w1600/a.txt", "big a");
        put(dir / "w800/a.txt", "small a");
        put(dir / "w800/b.txt", "small b");
        put(dir / "root.txt", "root");
        put(dir / "w800/fonts/f.fnt", "font");
    }
    // The instance is a singleton, so it is dropped here to keep the root and search paths of one
    // test out of the next.
    void TearDown() override { FileUtils::destroyInstance(); }
    // Constructed before SetUp and destroyed after TearDown, so the folder outlasts the instance
    // that uses it as its root.
    TempDir dir;
    FileUtils* fu = nullptr;
};

}  // namespace

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot) {
    fu->setSearchPaths({"w1600", "w800"});
    // Entries are set without a trailing slash and read back with one.
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"w1600/", "w800/"}));
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), dir / "w1600/a.txt");
    EXPECT_EQ(fu->fullPathForFilename("b.txt"), dir / "w800/b.txt");
    // Neither search folder has this file, so the lookup falls through to the resource root, which
    // is not itself in the list.
    EXPECT_EQ(fu->fullPathForFilename("root.txt"), dir / "root.txt");
    EXPECT_EQ(fu->fullPathForFilename("fonts/f.fnt"), dir / "w800/fonts/f.fnt");
    // A name found nowhere and an empty name both give an empty string, so callers test for empty
    // rather than for an error.
    EXPECT_EQ(fu->fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(fu->fullPathForFilename(""), "");
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "big a");

    fu->addSearchPath("w800", true);  // moves to the front, not duplicated
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"w800/", "w1600/"}));
    // The same name gave "big a" above; a lookup result remembered from before the order changed
    // would show here.
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "small a");
}

TEST_F(FileUtilsTest, AbsolutePathsPassThroughOnlyIfTheyExist) {
    fu->setSearchPaths({"w800"});
    // w1600 is not a search path in this test, so only the absolute path can find this file.
    EXPECT_EQ(fu->fullPathForFilename(dir / "w1600/a.txt"), dir / "w1600/a.txt");
    EXPECT_EQ(fu->fullPathForFilename(dir / "nowhere.txt"), "");
    EXPECT_TRUE(fu->isFileExist(dir / "root.txt"));
    EXPECT_FALSE(fu->isFileExist(dir / "w800"));  // a folder is not a file
    // Relative folder names are looked up in the search paths too: fonts exists only below w800.
    EXPECT_TRUE(fu->isDirectoryExist("fonts"));
    EXPECT_TRUE(fu->isDirectoryExist(dir / "w800"));
    EXPECT_FALSE(fu->isDirectoryExist("a.txt"));
    // A folder resolves with a slash added at its end, unlike a file.
    EXPECT_EQ(fu->fullPathForFilename("fonts"), dir / "w800/fonts/");
}

TEST_F(FileUtilsTest, AbsoluteSearchPathIsUsedAsIs) {
    // This folder lies outside the resource root; if the entry were joined to the root like a
    // relative one, the file would not be found.
    TempDir other;
    put(other / "only-here.txt", "x");
    fu->setSearchPaths({other.path(), "w800"});
    EXPECT_EQ(fu->fullPathForFilename("only-here.txt"), other / "only-here.txt");
}

TEST_F(FileUtilsTest, ReadsBytesAndSizes) {
    // The length has to be given: the first byte is zero, so the literal alone would make an empty
    // string.
    const std::string bin("\x00\x01\xff\x7f", 4);
    put(dir / "bin.dat", bin);
    auto data = fu->getDataFromFile("bin.dat");
    EXPECT_EQ(std::string(data.begin(), data.end()), bin);
    EXPECT_EQ(fu->getFileSize("bin.dat"), 4);
    // -1 tells a missing file from an empty one, whose size is 0.
    EXPECT_EQ(fu->getFileSize("missing"), -1);
    EXPECT_TRUE(fu->getDataFromFile("missing").empty());
    // w800 is a folder; reading it as a file gives an empty string.
    EXPECT_EQ(fu->getStringFromFile("w800"), "");
}

TEST_F(FileUtilsTest, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
    const std::string target = dir / "out/file.json";
    // Writing does not create missing folders, so this one has to exist first.
    ASSERT_TRUE(fu->createDirectory(dir / "out"));
    ASSERT_TRUE(fu->writeStringToFile("first", target));
    ASSERT_TRUE(fu->writeStringToFile("second, longer", target));
    EXPECT_EQ(fu->getStringFromFile(target), "second, longer");
    // The zero in the middle shows that the length comes from the vector: three bytes must arrive,
    // not one.
    ASSERT_TRUE(fu->writeDataToFile({'a', 0, 'b'}, dir / "out/bytes"));
    EXPECT_EQ(fu->getFileSize(dir / "out/bytes"), 3);
    // Empty content is a valid write. It must leave a file of size 0, not the 14 bytes of "second,
    // longer".
    ASSERT_TRUE(fu->writeStringToFile("", target));
    EXPECT_EQ(fu->getFileSize(target), 0);
    // After four writes only the two targets may remain; a leftover temporary file would add a
    // name.
    EXPECT_EQ(namesIn(dir / "out"), (std::vector<std::string>{"bytes", "file.json"}));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The temporary file's private mode does not stick to the result.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // A umask can be read only by setting a new one, hence the set and restore above. With a mask
    // of 022 the expected mode is 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(FileUtilsTest, FailedWriteKeepsTheOldContentAndCleansUp) {
    // Target is a folder: the rename fails, the folder and its content stay.
    ASSERT_TRUE(fu->createDirectory(dir / "busy/inner"));
    EXPECT_FALSE(fu->writeStringToFile("x", dir / "busy/inner"));
    EXPECT_TRUE(fu->isDirectoryExist(dir / "busy/inner"));
    // A temporary file left behind by the failed rename would be listed beside inner.
    EXPECT_EQ(namesIn(dir / "busy"), std::vector<std::string>{"inner"});
    // Missing folder: nothing is created.
    EXPECT_FALSE(fu->writeStringToFile("x", dir / "no/such/folder/f.txt"));
    // Checked at the topmost missing folder, so not even a part of the path may have been made.
    EXPECT_FALSE(fu->isDirectoryExist(dir / "no"));
    EXPECT_FALSE(fu->writeStringToFile("x", ""));
}

TEST_F(FileUtilsTest, FoldersAndFiles) {
    const std::string deep = dir / "x/y/z";
    // One call has to make all three levels, x, x/y and x/y/z.
    ASSERT_TRUE(fu->createDirectory(deep));
    ASSERT_TRUE(fu->createDirectory(deep));  // already there
    put(deep + "/f1", "1");
    put(dir / "x/f2", "2");
    // The listing is not recursive, so y/z/f1 is absent. Entries are full paths, and folders end
    // in a slash.
    EXPECT_EQ(fu->listFiles(dir / "x"), (std::vector<std::string>{dir / "x/f2", dir / "x/y/"}));
    EXPECT_TRUE(fu->listFiles(dir / "nothing").empty());
    EXPECT_TRUE(fu->renameFile(dir / "x/f2", dir / "x/f3"));
    EXPECT_FALSE(fu->isFileExist(dir / "x/f2"));
    EXPECT_EQ(fu->getStringFromFile(dir / "x/f3"), "2");
    EXPECT_FALSE(fu->renameFile(dir / "x/f2", dir / "x/f4"));
    EXPECT_TRUE(fu->removeFile(dir / "x/f3"));
    // Removing a file twice reports failure, whereas removing a folder that is already gone counts
    // as success below.
    EXPECT_FALSE(fu->removeFile(dir / "x/f3"));
    // x still holds y/z/f1, so the removal has to be recursive.
    EXPECT_TRUE(fu->removeDirectory(dir / "x"));
    EXPECT_FALSE(fu->isDirectoryExist(dir / "x"));
    EXPECT_TRUE(fu->removeDirectory(dir / "x"));  // gone already
}

TEST_F(FileUtilsTest, RemoveDirectoryDoesNotFollowLinks) {
    ASSERT_TRUE(fu->createDirectory(dir / "keep"));
    put(dir / "keep/precious", "p");
    std::filesystem::create_directory_symlink(dir / "keep", dir / "link");
    // The link is refused as a whole; a recursive delete that went through it would empty keep.
    EXPECT_FALSE(fu->removeDirectory(dir / "link"));
    EXPECT_TRUE(fu->isFileExist(dir / "keep/precious"));
}

TEST(FileUtilsWritable, DefaultsFollowXdgThenHome) {
    TempDir dir;
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(FileUtils::defaultWritablePath(), dir / "xdg/tavora/");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    // The XDG rules accept only absolute paths, so a relative value gives the same result as an
    // unset variable.
    EXPECT_EQ(FileUtils::defaultWritablePath(), dir / "home/.local/share/tavora/");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileUtils::defaultWritablePath(), dir / "home/.local/share/tavora/");
    // Created on demand.
    std::string w = FileUtils::getInstance()->getWritablePath();
    EXPECT_EQ(w, dir / "home/.local/share/tavora/");
    // The test made none of these folders itself, so the whole chain from home down came from the
    // call above.
    EXPECT_TRUE(std::filesystem::is_directory(w));
    FileUtils::destroyInstance();
}

TEST(FileUtilsWritable, SetWritablePathAddsTheSlashAndCreatesIt) {
    TempDir dir;
    FileUtils::getInstance()->setWritablePath(dir / "data/dir");
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), dir / "data/dir/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data/dir"));
    // Without this, later tests in the process would inherit the writable path set here.
    FileUtils::destroyInstance();
}
