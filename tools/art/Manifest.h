// Manifest.h: reads the art manifest and expands it into one job per image to draw.
#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

namespace art {

// One image to draw: a sprite frame of an atlas, or a file of its own.
struct Job {
    std::string name;       // frame or file name, e.g. "white-key-03.png"
    std::string atlas;      // atlas name; empty for a file of its own
    std::string draw;       // painter kind
    double w = 0, h = 0;    // design units
    int pixelsW = 0, pixelsH = 0;  // fixed pixel size when the picture does not scale
    int index = 0, first = 0, last = 0;  // position in its frame run (0 of 0 for a single frame)
    std::string id;         // the %s value of an id run
    std::string pictogram;  // from the entry or the id list
    int tier = 0;
    bool common = false;    // written to common/ rather than a scaled folder
    std::string pattern;    // the entry's name as written, e.g. "white-key-%02d.png"
    const rapidjson::Value* params = nullptr;  // the manifest entry (painter options)

    double t() const { return last > first ? double(index - first) / double(last - first) : 1.0; }
    std::string str(const char* key, const std::string& fallback = "") const;
    double num(const char* key, double fallback) const;
    bool flag(const char* key, bool fallback) const;
};

class Manifest {
public:
    // Loads the manifest and the id lists it refers to (paths relative to its folder).
    bool load(const std::string& path);
    const std::vector<Job>& jobs() const { return jobs_; }
    const std::vector<std::string>& atlases() const { return atlases_; }
    int atlasMax() const { return atlasMax_; }
    const std::string& error() const { return error_; }
    const rapidjson::Document& doc() const { return *doc_; }

private:
    bool expand(const rapidjson::Value& entry, bool file, bool common);
    std::string dir_;
    std::vector<std::unique_ptr<rapidjson::Document>> idDocs_;
    std::unique_ptr<rapidjson::Document> doc_;
    std::vector<Job> jobs_;
    std::vector<std::string> atlases_;
    int atlasMax_ = 4096;
    std::string error_;
};

std::string formatName(const std::string& pattern, int value);
std::string formatName(const std::string& pattern, const std::string& value);
bool readFile(const std::string& path, std::string& out);

}  // namespace art
