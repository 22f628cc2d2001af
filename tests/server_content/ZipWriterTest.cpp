// ZipWriterTest.cpp: archives written by the content tools, read back with the game's zip reader.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/services/ZipArchive.h"
#include "tests/common/TempDir.h"
#include "tools/content/lib/ZipWriter.h"

using content::ZipItem;

namespace {

// A file that can't be opened comes back as an empty string, not an error, so a comparison of two
// archives must first check that one isn't empty.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<ZipItem> sample() {
    std::string big(300000, '\0');
    // 7919 leaves 138 when divided by 251, so the bytes run 0, 138, 25 and so on, repeating every
    // 251 bytes. That repetition is what lets the reading test expect a compressed size below the
    // full one.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);
    // The list leaves out "cat/"; withFolders puts it in front, which makes the large emoji file
    // entry 3, the index the reading test uses.
    return content::withFolders({{"cat/en_cat.json", "[[]]"}, {"cat/emojis/", ""}, {"cat/emojis/a.png", big},
                                 {"cat/images/", ""}, {"cat/images/b.png", "png"}});
}

}  // namespace

TEST(ZipWriter, ReadsBackWithTheGameReaderInOrder) {
    TempDir dir;
    std::string err;
    ASSERT_TRUE(content::writeZip(dir / "cat.zip", sample(), &err)) << err;
    auto zip = eng::ZipArchive::open(dir / "cat.zip");
    ASSERT_TRUE(zip);
    std::vector<std::string> names;
    for (const auto& e : zip->entries()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"cat/", "cat/en_cat.json", "cat/emojis/", "cat/emojis/a.png", "cat/images/",
                                               "cat/images/b.png"}));
    EXPECT_TRUE(zip->entries()[0].isDirectory);
    EXPECT_TRUE(zip->validate(eng::ZipLimits{}, &err)) << err;
    std::vector<uint8_t> data;
    ASSERT_TRUE(zip->readEntry(3, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), sample()[3].bytes);
    EXPECT_LT(zip->entries()[3].compressedSize, zip->entries()[3].size);  // deflated
    ASSERT_TRUE(eng::ZipArchive::extractFile(dir / "cat.zip", dir / "out", eng::ZipLimits{}, &err)) << err;
    EXPECT_EQ(bytesOf(dir / "out/cat/images/b.png"), "png");
}

TEST(ZipWriter, SameEntriesGiveTheSameBytes) {
    TempDir dir;
    ASSERT_TRUE(content::writeZip(dir / "a.zip", sample()));
    ASSERT_TRUE(content::writeZip(dir / "b.zip", sample()));
    const std::string a = bytesOf(dir / "a.zip");
    EXPECT_FALSE(a.empty());
    // Two writes this close together could match even if they carried the current time, so the
    // date is also checked on its own below.
    EXPECT_EQ(a, bytesOf(dir / "b.zip"));
    // The fixed date: 1 August 2016 in the local header's DOS date field.
    ASSERT_GT(a.size(), 14u);
    // The field is little-endian: 18432 for the year, 256 for the month and 1 for the day give
    // 0x4901, stored as 0x01 then 0x49. The casts keep a byte of 0x80 or more from turning
    // negative.
    const unsigned date = static_cast<unsigned char>(a[12]) | static_cast<unsigned char>(a[13]) << 8;
    EXPECT_EQ(date, ((2016u - 1980u) << 9) | (8u << 5) | 1u);
}

TEST(ZipWriter, RefusesUnsafeOrMisorderedEntries) {
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<ZipItem> items;
    } cases[] = {
        {"parent folder", {{"../evil", "x"}}},
        {"absolute", {{"/etc/x", "x"}}},
        {"backslash", {{"a\\b", "x"}}},
        {"drive letter", {{"c:/x", "x"}}},
        {"empty part", {{"a//b", "x"}}},
        {"file before its folder", {{"a/b", "x"}, {"a/", ""}}},
        {"twice", {{"a", "x"}, {"a", "y"}}},
        {"nothing", {}},
    };
    // The lists go straight to writeZip, because withFolders could put a misordered one right.
    // Every case shares one path, so a file left by one would also fail those after it.
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(content::writeZip(dir / "bad.zip", c.items, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
        EXPECT_FALSE(std::ifstream(dir / "bad.zip").good()) << c.what << ": a refused archive leaves no file";
    }
}

TEST(ZipWriter, FoldersComeBeforeTheirFirstFile) {
    // "a/" is missing and "a/b/" is listed after its own file: the first must be added, the second
    // moved forward without appearing twice, and the empty "e/" kept.
    const auto items = content::withFolders({{"a/b/c.txt", "1"}, {"a/d.txt", "2"}, {"a/b/", ""}, {"e/", ""}});
    std::vector<std::string> names;
    for (const auto& i : items) names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "a/d.txt", "e/"}));
}
