// ZipArchiveTest.cpp: reading and unpacking archives the tests build with libzip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/services/ZipArchive.h"
#include "tests/common/TempDir.h"

using eng::ZipArchive;
using eng::ZipLimits;
namespace fs = std::filesystem;

namespace {

// The tests fill this by position, so the order of the fields matters: {"docs/", "", true} is a
// folder. For a symlink, data holds the path it points to.
struct Item {
    std::string name;
    std::string data;
    bool dir = false;
    bool symlink = false;
};

// Writes a zip with the items in order (deflated); false if libzip refused.
bool buildZip(const std::string& path, const std::vector<Item>& items) {
    int err = 0;
    // ZIP_TRUNCATE drops the contents of an archive that already exists at this path.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const auto& it : items) {
        zip_int64_t idx;
        if (it.dir) {
            idx = zip_dir_add(z, it.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The buffer must outlive zip_close: let libzip own a copy.
            // libzip does not free a zero-length buffer, so an empty file gets none.
            void* copy = nullptr;
            if (!it.data.empty()) {
                copy = std::malloc(it.data.size());
                std::memcpy(copy, it.data.data(), it.data.size());
            }
            // The last argument is 1 when there is a copy, which makes libzip free it, and 0 when
            // the buffer is null.
            zip_source_t* src = zip_source_buffer(z, copy, it.data.size(), copy ? 1 : 0);
            idx = zip_file_add(z, it.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // libzip takes over the source only when the add succeeds, so after a failure it has
            // to be freed here.
            if (idx < 0) zip_source_free(src);
        }
        if (idx < 0) {
            // Closes the archive without writing it, so a failed build leaves no half-made file.
            zip_discard(z);
            return false;
        }
        if (it.symlink)
            zip_file_set_external_attributes(z, idx, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // libzip compresses and writes the data when the archive is closed, so many errors first show
    // up here.
    return zip_close(z) == 0;
}

std::string readFile(const std::string& path) {
    // A file that can't be opened reads as an empty string, so comparing with expected text fails
    // just as wrong content would.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string binaryData(size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned x = seed;
    for (auto& c : s) {
        // A simple generator whose unsigned arithmetic wraps by definition, so a seed gives the
        // same bytes on each run. The result hardly compresses, which keeps archive sizes close to
        // the data sizes.
        x = x * 1103515245u + 12345u;
        // Takes the higher bits, since the low bits of such a generator repeat after a short
        // cycle.
        c = static_cast<char>(x >> 16);
    }
    return s;
}

// Every path under root, relative, sorted.
std::vector<std::string> listTree(const std::string& root) {
    std::vector<std::string> out;
    // A missing folder gives the same empty list as an empty one, so tests that care about the
    // difference check for existence separately.
    if (!fs::exists(root)) return out;
    // The iterator lists a symlink to a folder but by default does not descend into it.
    for (auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
    // The iteration order is unspecified, so the list is sorted to be comparable with a fixed one.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ZipArchive, EntriesInOrderAndBlockReads) {
    TempDir dir;
    std::string big = binaryData(300000, 7);
    ASSERT_TRUE(buildZip(dir / "a.zip", {{"docs/", "", true}, {"docs/readme.txt", "hello zip\n"},
                                         {"bin/data.bin", big}, {"empty.txt", ""}}));
    auto z = ZipArchive::open(dir / "a.zip");
    ASSERT_TRUE(z);
    const auto& es = z->entries();
    ASSERT_EQ(es.size(), 4u);
    // Folder entries keep the trailing slash of their stored name.
    EXPECT_EQ(es[0].name, "docs/");
    EXPECT_TRUE(es[0].isDirectory);
    EXPECT_EQ(es[1].name, "docs/readme.txt");
    EXPECT_EQ(es[2].name, "bin/data.bin");
    EXPECT_EQ(es[2].size, big.size());
    EXPECT_EQ(es[3].size, 0u);

    std::string joined;
    int blocks = 0;
    // The last argument caps the block size at 4096 bytes. 300000 bytes then need at least 74
    // calls, which the check for more than 70 relies on.
    ASSERT_TRUE(z->readEntry(2, [&](const uint8_t* d, size_t n) {
        EXPECT_LE(n, 4096u);
        joined.append(reinterpret_cast<const char*>(d), n);
        ++blocks;
        return true;
    }, 4096));
    EXPECT_EQ(joined, big);
    EXPECT_GT(blocks, 70);
    // A sink that stops early makes the read fail.
    EXPECT_FALSE(z->readEntry(2, [](const uint8_t*, size_t) { return false; }));
    // The archive has four entries, so index 99 is out of range and must give false.
    EXPECT_FALSE(z->readEntry(99, [](const uint8_t*, size_t) { return true; }));
}

TEST(ZipArchive, ExtractsFoldersAndFilesByteForByte) {
    TempDir dir;
    // "cat/pics" has no entry of its own and has to be created for its files, while
    // "deep/er/still/" has to bring its missing parent folders along.
    std::vector<Item> items = {{"cat/", "", true},
                               {"cat/level1.json", R"({"w":["a","b"]})"},
                               {"cat/pics/one.png", binaryData(70000, 1)},
                               {"cat/pics/two.png", binaryData(12345, 2)},
                               {"top.txt", "top\n"},
                               {"deep/er/still/", "", true}};
    ASSERT_TRUE(buildZip(dir / "c.zip", items));
    std::string error;
    ASSERT_TRUE(ZipArchive::extractFile(dir / "c.zip", dir / "out", {}, &error)) << error;
    for (const auto& it : items) {
        if (it.dir) {
            EXPECT_TRUE(fs::is_directory(dir / ("out/" + it.name))) << it.name;
        } else {
            EXPECT_EQ(readFile(dir / ("out/" + it.name)), it.data) << it.name;
        }
    }
    // The whole tree is compared, so an extra file left by the unpacking would fail the test even
    // though the listed items are right.
    EXPECT_EQ(listTree(dir / "out"),
              (std::vector<std::string>{"cat", "cat/level1.json", "cat/pics", "cat/pics/one.png",
                                        "cat/pics/two.png", "deep", "deep/er", "deep/er/still", "top.txt"}));
}

TEST(ZipArchive, FromMemoryMatchesFromFile) {
    TempDir dir;
    ASSERT_TRUE(buildZip(dir / "m.zip", {{"x/y.txt", "why"}}));
    std::string raw = readFile(dir / "m.zip");
    // The archive is given as a byte vector, so it is read without a file path. An empty vector,
    // tried below, must give a result that tests false.
    auto z = ZipArchive::openFromMemory(std::vector<uint8_t>(raw.begin(), raw.end()));
    ASSERT_TRUE(z);
    std::vector<uint8_t> out;
    ASSERT_TRUE(z->readEntry(0, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "why");
    EXPECT_FALSE(ZipArchive::openFromMemory({}));
}

TEST(ZipArchive, CorruptArchivesGiveFalse) {
    TempDir dir;
    std::string payload = binaryData(50000, 3);
    ASSERT_TRUE(buildZip(dir / "good.zip", {{"a.bin", payload}, {"b.txt", "bee"}}));
    std::string raw = readFile(dir / "good.zip");

    // Not an archive at all, and a truncated one: nothing opens.
    std::ofstream(dir / "junk.zip", std::ios::binary) << "this is not a zip file at all";
    EXPECT_FALSE(ZipArchive::open(dir / "junk.zip"));
    // A zip keeps its directory at the end of the file, so cutting off the second half removes the
    // list of entries.
    std::ofstream(dir / "cut.zip", std::ios::binary) << raw.substr(0, raw.size() / 2);
    EXPECT_FALSE(ZipArchive::open(dir / "cut.zip"));
    EXPECT_FALSE(ZipArchive::extractFile(dir / "cut.zip", dir / "out1"));
    EXPECT_FALSE(ZipArchive::extractFile(dir / "missing.zip", dir / "out1"));
    // None of the failed attempts may have created the target folder, not even as an empty one.
    EXPECT_FALSE(fs::exists(dir / "out1"));

    // Damaged compressed data: the directory reads, the unpacking fails and is rolled back.
    std::string damaged = raw;
    // These positions fall inside the data of a.bin, whose 50000 bytes barely compress. Its header
    // before them and the directory at the end stay intact, so the archive still opens.
    for (size_t i = 100; i < 2000; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    std::ofstream(dir / "bad.zip", std::ios::binary) << damaged;
    std::string error;
    EXPECT_FALSE(ZipArchive::extractFile(dir / "bad.zip", dir / "out2", {}, &error));
    EXPECT_FALSE(fs::exists(dir / "out2")) << error;
}

TEST(ZipArchive, EntryNameRules) {
    struct Case {
        const char* name;
        bool safe;
    };
    // The name is judged part by part: "." and ".." are refused, as are empty parts such as in
    // "a//b", while "..." is an ordinary name. One trailing slash is allowed because it marks a
    // folder.
    const Case cases[] = {
        {"a.txt", true},       {"dir/", true},       {"dir/sub/file.json", true},
        {"../x", false},       {"a/../x", false},    {"a/..", false},
        {"/etc/x", false},     {"a\\..\\x", false},  {"a\\b", false},
        {"C:x", false},        {"c:/x", false},      {"", false},
        {"./a", false},        {"a//b", false},      {"/", false},
        {"a\nb", false},       {"..", false},        {"...", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ZipArchive::isSafeEntryName(c.name), c.safe) << c.name;
}

TEST(ZipArchive, UnsafeEntriesRefuseTheWholeArchive) {
    struct Case {
        const char* label;
        Item bad;
    };
    const Case cases[] = {
        {"parent", {"../x", "escaped"}},
        {"absolute", {"/etc/x", "escaped"}},
        {"backslash", {"a\\..\\x", "escaped"}},
        {"drive", {"C:x", "escaped"}},
        {"symlink", {"link", "/etc/passwd", false, true}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // The target is a folder inside work, so "../x" would land in work itself, where the
        // listing below would show it.
        fs::create_directories(dir / "work");
        // A safe entry first: even it must not be written.
        ASSERT_TRUE(buildZip(dir / "evil.zip", {{"ok.txt", "fine"}, c.bad, {"after.txt", "later"}})) << c.label;
        std::string error;
        EXPECT_FALSE(ZipArchive::extractFile(dir / "evil.zip", dir / "work/out", {}, &error)) << c.label;
        // A refusal has to say why, as the caller gets nothing else beyond false.
        EXPECT_FALSE(error.empty()) << c.label;
        EXPECT_EQ(listTree(dir / "work"), std::vector<std::string>{}) << c.label;
        // Lists one level further up as well, so a file that got out of work would also be
        // noticed.
        EXPECT_EQ(listTree(dir.path()), std::vector<std::string>({"evil.zip", "work"})) << c.label;
        // Opening such an archive works; the names are refused by validate and by unpacking.
        auto z = ZipArchive::open(dir / "evil.zip");
        ASSERT_TRUE(z) << c.label;
        EXPECT_FALSE(z->validate({})) << c.label;
    }
    // The content is compared too, so a machine that happens to have a file of that name does not
    // fail the test.
    EXPECT_FALSE(fs::exists("/etc/x") && readFile("/etc/x") == "escaped");
}

TEST(ZipArchive, ZipBombIsRefusedBeforeWriting) {
    TempDir dir;
    // 50 MiB of zeros shrink to less than 1 MiB, a ratio above 50. The harmless first entry shows
    // that checking comes before writing.
    ASSERT_TRUE(buildZip(dir / "bomb.zip", {{"readme.txt", "hi"}, {"zeros.bin", std::string(50u << 20, '\0')}}));
    EXPECT_LT(fs::file_size(dir / "bomb.zip"), 1u << 20);
    std::string error;
    EXPECT_FALSE(ZipArchive::extractFile(dir / "bomb.zip", dir / "out", {}, &error));
    // The wording is checked so that a refusal by the total size limit would not pass for one by
    // the ratio.
    EXPECT_NE(error.find("ratio"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(ZipArchive, SizeAndEntryCapsAreChecked) {
    TempDir dir;
    std::vector<Item> items;
    // Twenty files of 1000 bytes each, 20000 bytes in total; the limits below are set around these
    // two numbers.
    for (int i = 0; i < 20; ++i) items.push_back({"f" + std::to_string(i), binaryData(1000, i)});
    ASSERT_TRUE(buildZip(dir / "many.zip", items));

    ZipLimits fewEntries;
    // One less than the 20 entries in the archive.
    fewEntries.maxEntries = 19;
    std::string error;
    EXPECT_FALSE(ZipArchive::extractFile(dir / "many.zip", dir / "out", fewEntries, &error));
    EXPECT_NE(error.find("entries"), std::string::npos) << error;

    ZipLimits smallTotal;
    // One byte less than the total of 20000, with the entry limit left at its default so that the
    // size alone causes the refusal.
    smallTotal.maxTotalSize = 19999;
    EXPECT_FALSE(ZipArchive::extractFile(dir / "many.zip", dir / "out", smallTotal, &error));
    EXPECT_NE(error.find("size"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "out"));

    // The limits are inclusive: an archive that exactly reaches both of them is unpacked.
    ZipLimits exact;
    exact.maxEntries = 20;
    exact.maxTotalSize = 20000;
    EXPECT_TRUE(ZipArchive::extractFile(dir / "many.zip", dir / "out", exact, &error)) << error;
    EXPECT_EQ(readFile(dir / "out/f7"), binaryData(1000, 7));
}

namespace {
// An archive whose second entry's data is damaged in the middle, so unpacking fails part way.
std::string damagedSecondEntry(const TempDir& dir) {
    const std::string path = dir / "damaged.zip";
    EXPECT_TRUE(buildZip(path, {{"a.txt", "new a"}, {"b.bin", binaryData(200000, 3)}, {"c.txt", "new c"}}));
    std::string bytes = readFile(path);
    // b.bin makes up nearly the whole file because its bytes barely compress, so the middle of the
    // file lies in its data. The 64 changed bytes leave a.txt and the directory readable.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = char(bytes[i] ^ 0x5a);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}
}  // namespace

TEST(ZipArchive, AFailurePartWayLeavesTheFolderAsItWas) {
    TempDir dir;
    // The folder holds a file the archive would replace, one it does not mention and one in a
    // subfolder, so each kind of damage would show.
    fs::create_directories(dir / "out/sub");
    std::ofstream(dir / "out/a.txt") << "old a";
    std::ofstream(dir / "out/keep.txt") << "kept";
    std::ofstream(dir / "out/sub/s.txt") << "old s";
    const std::string zip = damagedSecondEntry(dir);
    std::string error;
    EXPECT_FALSE(ZipArchive::extractFile(zip, dir / "out", {}, &error));
    EXPECT_FALSE(error.empty());
    // a.txt comes before the damaged entry and is itself readable, so unpacking straight into the
    // folder would already have replaced it by the time the failure is noticed.
    EXPECT_EQ(readFile(dir / "out/a.txt"), "old a") << "a file that was there is neither truncated nor deleted";
    EXPECT_EQ(readFile(dir / "out/keep.txt"), "kept");
    EXPECT_EQ(readFile(dir / "out/sub/s.txt"), "old s");
    // The parent of the target is listed, so temporary files next to the folder would be found as
    // well as those in it.
    EXPECT_EQ(listTree(dir.path()), std::vector<std::string>({"damaged.zip", "out", "out/a.txt", "out/keep.txt",
                                                               "out/sub", "out/sub/s.txt"}))
        << "no staging folder is left behind";
}

TEST(ZipArchive, UnpackingIntoAnExistingFolderReplacesOnlyWhatTheArchiveNames) {
    TempDir dir;
    fs::create_directories(dir / "out/images");
    std::ofstream(dir / "out/a.txt") << "old a";
    std::ofstream(dir / "out/keep.txt") << "kept";
    std::ofstream(dir / "out/images/old.png") << "old png";
    // The archive names "images/" although that folder exists. It has to be merged with it, not
    // put in its place, or old.png would be lost.
    ASSERT_TRUE(buildZip(dir / "update.zip", {{"a.txt", "new a"}, {"images/", "", true}, {"images/new.png", "png"}}));
    std::string error;
    ASSERT_TRUE(ZipArchive::extractFile(dir / "update.zip", dir / "out", {}, &error)) << error;
    EXPECT_EQ(readFile(dir / "out/a.txt"), "new a");
    EXPECT_EQ(readFile(dir / "out/keep.txt"), "kept");
    EXPECT_EQ(readFile(dir / "out/images/old.png"), "old png");
    EXPECT_EQ(readFile(dir / "out/images/new.png"), "png");
    // The seven paths are update.zip, out, out/a.txt, out/keep.txt, out/images, old.png and
    // new.png.
    EXPECT_EQ(listTree(dir.path()).size(), 7u) << "no staging folder is left behind";
}

TEST(ZipArchive, AFolderThatIsALinkIsNeverWrittenThrough) {
    // The link is the direct parent of the file in the first entry and one level higher in the
    // second, so checking just the last folder would not be enough.
    for (const char* entry : {"sub/x.txt", "sub/deeper/x.txt"}) {
        SCOPED_TRACE(entry);
        TempDir dir;
        fs::create_directories(dir / "elsewhere");
        fs::create_directories(dir / "out");
        // Seen from the archive, "sub" is a plain folder name; it is the target folder on disk
        // that leads elsewhere.
        fs::create_directory_symlink(dir / "elsewhere", dir / "out/sub");
        ASSERT_TRUE(buildZip(dir / "evil.zip", {{"ok.txt", "fine"}, {entry, "through the link"}}));
        std::string error;
        EXPECT_FALSE(ZipArchive::extractFile(dir / "evil.zip", dir / "out", {}, &error));
        EXPECT_NE(error.find("link"), std::string::npos) << error;
        EXPECT_EQ(listTree(dir / "elsewhere"), std::vector<std::string>{});
        // ok.txt comes first in the archive and is fine by itself, so its absence shows that the
        // paths are checked before files are moved in.
        EXPECT_FALSE(fs::exists(dir / "out/ok.txt")) << "nothing moves in once a path is refused";
    }
}

TEST(ZipArchive, AFileLinkInTheFolderIsReplacedNotFollowed) {
    TempDir dir;
    fs::create_directories(dir / "out");
    std::ofstream(dir / "secret.txt") << "secret";
    // Here the link is the final file and not a folder on the way, and that case is allowed: the
    // link gives way to the new file.
    fs::create_symlink(dir / "secret.txt", dir / "out/a.txt");
    ASSERT_TRUE(buildZip(dir / "a.zip", {{"a.txt", "new a"}}));
    std::string error;
    ASSERT_TRUE(ZipArchive::extractFile(dir / "a.zip", dir / "out", {}, &error)) << error;
    // Opening out/a.txt for writing would have followed the link and overwritten this file.
    EXPECT_EQ(readFile(dir / "secret.txt"), "secret");
    EXPECT_EQ(readFile(dir / "out/a.txt"), "new a");
    // is_symlink looks at the path itself without following it, so this confirms that a regular
    // file now stands where the link was.
    EXPECT_FALSE(fs::is_symlink(dir / "out/a.txt"));
}
