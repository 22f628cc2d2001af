// DownloadFixture.h: the menus' scene fixture with an empty download folder, and helpers that
// write the catalogue, the icon pack and category archives the way the content server ships them.
#pragma once
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GameConfig.h"
#include "content/RemoteCategoryHelper.h"
#include "daily/DailyQuizHelper.h"
#include "engine/services/FileUtils.h"
#include "tests/menus/MenuFixture.h"

// Gives each test an empty download folder, a fixed wall clock and freshly reset helpers. Tests
// write files where the platform would have put them and then report the result to the helper, so
// no network is involved.
class DownloadTest : public MenuTest {
protected:
    // The fixed wall time in seconds; the catalogue ages below are counted back from it.
    static constexpr double kNow = 1798200000;

    // A name ending in a slash makes a folder entry. With symlink set, the bytes are the path that
    // the link points to.
    struct Entry {
        std::string name, bytes;
        bool symlink = false;
    };

    void SetUp() override {
        // The address is cleared before the base setup runs, so that nothing started there can ask
        // a time server.
        GameConfig::getInstance().timeServiceUrl.clear();
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        eng::Clock::getInstance().setWallTime(kNow);
        // Both helpers are singletons and keep their state between tests. The write path is set
        // after the reset so that it holds for the fresh state.
        rc()->reset();
        rc()->setWritePath(data + "main-puzzle/");
        DailyQuizHelper::getInstance()->reset();
        DailyQuizHelper::getInstance()->setWritePath(data + "daily-quiz/");
        std::filesystem::create_directories(dl());
    }

    static RemoteCategoryHelper* rc() { return RemoteCategoryHelper::getInstance(); }
    std::string dl() const { return data + "main-puzzle/"; }

    // A file that can't be opened reads as an empty string, so a wrong path shows up as missing
    // content.
    static std::string read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // A real scrambled level file (a packaged one).
    static std::string levelFile() { return read(std::string(TAVORA_RESOURCE_DIR) + "/common/puzzles/en_80s.json"); }

    static void writeZip(const std::string& path, const std::vector<Entry>& entries) {
        int err = 0;
        // Truncating lets a test write the same path again without keeping entries from the
        // earlier archive.
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        for (const auto& e : entries) {
            if (!e.name.empty() && e.name.back() == '/') {
                zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8);
                continue;
            }
            // libzip reads the buffer when the archive is closed, after this loop step has ended,
            // so it needs a copy of its own. The final argument 1 below hands over ownership and
            // libzip releases it with free, hence malloc. The extra byte avoids a zero-size
            // request for empty entries.
            void* copy = std::malloc(e.bytes.size() + 1);
            std::memcpy(copy, e.bytes.data(), e.bytes.size());
            zip_source_t* s = zip_source_buffer(z, copy, e.bytes.size(), 1);
            const zip_int64_t i = zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            ASSERT_GE(i, 0) << e.name;
            // Zip keeps the Unix file mode in the upper 16 bits of the external attributes; the
            // link type there makes an unpacker see a symlink.
            if (e.symlink)
                zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
        }
        // Closing is what writes the archive, so an error in the data may not show before this
        // point.
        ASSERT_EQ(zip_close(z), 0);
    }

    // A category archive as the content server ships it.
    void writeCategoryZip(const std::string& id) {
        // The id names both the folder and the level file: "space" needs space/en_space.json.
        writeZip(dl() + id + ".zip", {{id + "/", ""}, {id + "/en_" + id + ".json", levelFile()}, {id + "/images/", ""},
                                      {id + "/emojis/", ""}});
    }

    // The age is in seconds, and a negative one puts the stamp ahead of the clock. The category
    // list is inserted as it stands, so tests can pass faulty entries.
    void writeCatalogue(int iconVersion, double age,
                        const std::string& cats = R"([{"id":"space","title":"Space","description":"Stars","img":"space"}])") {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the code under test reads it.
        std::ofstream(dl() + "category-metadata.json")
            << "{\"icon-pack-version\":" << iconVersion << ",\"categories\":" << cats << "}";
        store()->setDoubleForKey("category_metadata_last_updated_time_new", kNow - age);
        store()->flush();
    }

    // The string arguments of every call of a method.
    static std::vector<std::vector<std::string>> callsOf(const std::string& method) {
        std::vector<std::vector<std::string>> out;
        for (const auto& c : platform().calls()) {
            if (c.method != method) continue;
            std::vector<std::string> args;
            // Recorded strings arrive in quotes and lose one pair here; arguments without quotes,
            // such as numbers, are kept as they are.
            for (const auto& a : c.args) args.push_back(a.size() >= 2 && a.front() == '"' ? a.substr(1, a.size() - 2) : a);
            out.push_back(args);
        }
        return out;
    }
    // The file names of the downloadFile calls, oldest first.
    static std::vector<std::string> fetched() {
        std::vector<std::string> names;
        // The third argument is the file name and the second the destination path. Archive
        // downloads go through another method and are not listed here.
        for (const auto& a : callsOf("downloadFile")) names.push_back(a.at(2));
        return names;
    }
};
