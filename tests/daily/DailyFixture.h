// DailyFixture.h: the menus' scene fixture with the daily quiz's folder, a fixed time zone, a
// wall clock set to a known day, no time service, and helpers that write metadata and
// day archives the way the content server ships them.
#pragma once
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "app/GameConfig.h"
#include "daily/DailyQuizHelper.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "tests/menus/MenuFixture.h"

class DailyTest : public MenuTest {
protected:
    // 2026-12-25 12:00 UTC: the quiz clock (four hours ahead) reads 16:00 the same day.
    static constexpr double kNoon = 1798200000;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        GameConfig::getInstance().timeServiceUrl.clear();
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        eng::Clock::getInstance().setWallTime(kNoon);
        helper()->reset();
        helper()->setWritePath(data + "daily-quiz/");
    }

    static DailyQuizHelper* helper() { return DailyQuizHelper::getInstance(); }
    std::string dq() const { return data + "daily-quiz/"; }

    // A time-service answer, as the HTTP client hands it over.
    static eng::HttpResponse answer(long status, const std::string& body) {
        eng::HttpResponse r;
        r.succeeded = status != 0;
        r.statusCode = status;
        r.body.assign(body.begin(), body.end());
        return r;
    }

    // A zip at path with the given entries (name, data); a name ending in '/' is a folder.
    static void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        for (const auto& [name, bytes] : entries) {
            if (!name.empty() && name.back() == '/') {
                zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8);
                continue;
            }
            void* copy = std::malloc(bytes.size() + 1);
            std::memcpy(copy, bytes.data(), bytes.size());
            zip_source_t* s = zip_source_buffer(z, copy, bytes.size(), 1);
            ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0) << name;
        }
        ASSERT_EQ(zip_close(z), 0);
    }

    // A day archive as the content server ships it: its folder with the puzzle (one level, in
    // the format of the packaged level files) and a picture.
    void writeDayArchive(const std::string& name, const std::string& quiz = kQuiz) {
        eng::FileUtils::getInstance()->createDirectory(dq());
        writeZip(dq() + name + ".zip", {{name + "/", ""}, {name + "/quiz.json", quiz}, {name + "/images/", ""}});
    }

    void writeMetadata(const std::string& json, double age = 10) {
        eng::FileUtils::getInstance()->createDirectory(dq());
        ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(json, dq() + "metadata.json"));
        store()->setDoubleForKey("metadata_last_updated_time_new", kNoon - age);
        store()->flush();
    }

    static constexpr const char* kQuiz =
        R"([[{"word":"CAT","number":1,"row":0,"column":0,"orientation":"across","hint-type":"text",)"
        R"("hint-text":"Purring pet","image-category":"Pets","images":[]},)"
        R"({"word":"COW","number":1,"row":0,"column":0,"orientation":"down","hint-type":"text",)"
        R"("hint-text":"It moos","image-category":"Farm","images":[]}]])";
};
