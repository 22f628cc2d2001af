// LevelFile.cpp: reading a scrambled level file into a JSON document.
#include "content/LevelFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "content/format/Scramble.h"
#include "engine/services/FileUtils.h"

namespace content {

bool parseLevelBytes(std::vector<uint8_t>& data, rapidjson::Document& doc) {
    char* text = reinterpret_cast<char*>(data.data());
    scrambleInPlace(text, data.size());
    // Iterative: deep nesting in a downloaded file cannot overflow the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text, data.size());
    return !doc.HasParseError() && doc.IsArray();
}

bool parseLevelText(LevelText& out) {
    const size_t size = out.text.size();
    if (size == 0) return false;
    scrambleInPlace(out.text.data(), size);
    // In situ the parse stops at a NUL, which a good file never holds: a NUL in the middle
    // must not let what follows it pass unread.
    if (std::memchr(out.text.data(), 0, size)) return false;
    out.text.push_back('\0');
    out.doc.ParseInsitu<rapidjson::kParseIterativeFlag>(out.text.data());
    return !out.doc.HasParseError() && out.doc.IsArray();
}

bool readLevelFile(const std::string& path, rapidjson::Document& doc) {
    std::vector<uint8_t> data = eng::FileUtils::getInstance()->getDataFromFile(path);
    if (data.empty()) return false;
    return parseLevelBytes(data, doc);
}

bool readLevelText(const std::string& fullPath, LevelText& out) {
    out.text.clear();
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    if (ok) {
        // One read into a buffer with room for the NUL, so the parse never moves the text.
        out.text.reserve(size_t(st.st_size) + 1);
        out.text.resize(size_t(st.st_size));
        size_t got = 0;
        while (ok && got < out.text.size()) {
            ssize_t n = ::read(fd, out.text.data() + got, out.text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;
            else got += size_t(n);
        }
    }
    ::close(fd);
    return ok && parseLevelText(out);
}

}  // namespace content
