// TempDir.h: a fresh folder under /tmp for one test, removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/tavora-test-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        path_ = d ? std::string(d) + "/" : std::string("/tmp/");
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};
