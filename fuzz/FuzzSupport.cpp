// FuzzSupport.cpp: scratch folders, file writing and the UTF-8 check of the fuzz targets.
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <fstream>

#include "engine/automation/JsonReply.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"

namespace fuzz {

// Gives fuzz targets a scratch folder tree, in-memory settings and headless message boxes, plus
// helpers to write input files and check text. setUpGameFolders builds on scratchFolder, whose
// path is made once per process and ends in a slash, so names can be appended directly.
const std::string& scratchFolder() {
    static const std::string dir = [] {
        // Memory-backed when the machine has it: targets that read files write one per input.
        char shm[] = "/dev/shm/tavora-fuzz-XXXXXX";
        char tmp[] = "/tmp/tavora-fuzz-XXXXXX";
        // mkdtemp fills in the X's in place, hence the writable arrays. It returns null on
        // failure; if both tries fail, plain /tmp is used.
        const char* d = ::mkdtemp(shm);
        if (!d) d = ::mkdtemp(tmp);
        return std::string(d ? d : "/tmp") + "/";
    }();
    return dir;
}

void setUpGameFolders() {
    static bool done = false;
    if (done) return;
    // Later calls return at once, so a target may call this for every input.
    done = true;
    auto* fu = eng::FileUtils::getInstance();
    const std::string& root = scratchFolder();
    fu->createDirectory(root + "res/puzzles");
    fu->createDirectory(root + "data");
    fu->setResourceRoot(root + "res/");
    fu->setSearchPaths({});
    fu->setWritablePath(root + "data/");
    eng::SettingsStore::getInstance()->open(":memory:");
    eng::MessageBox::setHeadless(true);
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    // Truncation keeps the tail of a longer earlier input out of a shorter one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = eng::utf8SequenceLength(s, i);
        // Zero marks a malformed sequence; without this return, i would never advance.
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace fuzz
