// Manifest.cpp: manifest parsing and expansion of frame runs and id lists.
#include "tools/art/Manifest.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace art {

// Turns the JSON manifest into a flat list of jobs. load parses the document and passes each entry
// to expand, which adds one job per number of a range, one per icon of an id list, or a single
// job. Jobs keep a pointer to their entry inside the parsed document, and the painter options are
// looked up there later, so the Manifest must outlive its jobs. For the same reason load is meant
// to run once per object: another run replaces that document while the old jobs stay in the list.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// The pattern serves as the printf format, so it must hold one int conversion:
// "white-key-%02d.png" with 3 gives "white-key-03.png". Results are cut at 511 characters.
std::string formatName(const std::string& pattern, int value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern.c_str(), value);
    return buf;
}

// Replaces just the first %s by plain text search, so other percent signs stay as they are. A
// pattern without %s comes back unchanged.
std::string formatName(const std::string& pattern, const std::string& value) {
    std::string out = pattern;
    auto pos = out.find("%s");
    if (pos != std::string::npos) out.replace(pos, 2, value);
    return out;
}

// The three lookups return the fallback when the job has no entry, the key is absent or the value
// has another JSON type, so a number given as "5" is ignored by num.
std::string Job::str(const char* key, const std::string& fallback) const {
    if (params && params->HasMember(key) && (*params)[key].IsString()) return (*params)[key].GetString();
    return fallback;
}
double Job::num(const char* key, double fallback) const {
    if (params && params->HasMember(key) && (*params)[key].IsNumber()) return (*params)[key].GetDouble();
    return fallback;
}
bool Job::flag(const char* key, bool fallback) const {
    if (params && params->HasMember(key) && (*params)[key].IsBool()) return (*params)[key].GetBool();
    return fallback;
}

bool Manifest::load(const std::string& path) {
    std::string text;
    if (!readFile(path, text)) { error_ = "cannot read " + path; return false; }
    auto slash = path.find_last_of('/');
    // Id lists are opened relative to this folder; a path without a slash means the current one.
    dir_ = slash == std::string::npos ? "." : path.substr(0, slash);
    doc_ = std::make_unique<rapidjson::Document>();
    // The iterative parser keeps deep nesting off the call stack. Parse copies strings into the
    // document, so text may go away afterwards.
    doc_->Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    if (doc_->HasParseError() || !doc_->IsObject()) { error_ = "bad JSON in " + path; return false; }
    const auto& d = *doc_;
    if (d.HasMember("atlases"))
        for (const auto& a : d["atlases"].GetArray()) atlases_.push_back(a.GetString());
    if (d.HasMember("atlas_max")) atlasMax_ = d["atlas_max"].GetInt();
    // Jobs follow this fixed order of sections, whatever their order in the JSON. The first entry
    // that fails ends the load.
    for (const char* key : {"frames", "files", "common_files"}) {
        if (!d.HasMember(key)) continue;
        bool file = std::string(key) != "frames";
        bool common = std::string(key) == "common_files";
        for (const auto& e : d[key].GetArray())
            if (!expand(e, file, common)) return false;
    }
    return true;
}

bool Manifest::expand(const rapidjson::Value& e, bool file, bool common) {
    Job base;
    base.pattern = e["name"].GetString();
    base.draw = e.HasMember("draw") ? e["draw"].GetString() : "";
    if (!file) base.atlas = e.HasMember("atlas") ? e["atlas"].GetString() : "";
    if (e.HasMember("size")) { base.w = e["size"][0].GetDouble(); base.h = e["size"][1].GetDouble(); }
    if (e.HasMember("pixels")) { base.pixelsW = e["pixels"][0].GetInt(); base.pixelsH = e["pixels"][1].GetInt(); }
    if (e.HasMember("pictogram")) base.pictogram = e["pictogram"].GetString();
    base.common = common;
    // Points into doc_, not at a copy; jobs made from base share it.
    base.params = &e;
    if (e.HasMember("range")) {
        int a = e["range"][0].GetInt(), b = e["range"][1].GetInt();
        // Both ends are included: [0, 7] makes eight jobs, and a start above the end makes none.
        for (int i = a; i <= b; ++i) {
            Job j = base;
            j.name = formatName(base.pattern, i);
            j.index = i; j.first = a; j.last = b;
            jobs_.push_back(j);
        }
    } else if (e.HasMember("ids")) {
        std::string text, path = dir_ + "/" + e["ids"].GetString();
        if (!readFile(path, text)) { error_ = "cannot read " + path; return false; }
        auto doc = std::make_unique<rapidjson::Document>();
        doc->Parse<rapidjson::kParseIterativeFlag>(text.c_str());
        if (doc->HasParseError() || !doc->HasMember("icons")) { error_ = "bad id list " + path; return false; }
        for (const auto& icon : (*doc)["icons"].GetArray()) {
            Job j = base;
            j.id = icon["id"].GetString();
            j.name = formatName(base.pattern, j.id);
            // A pictogram in the id list wins over the one set for the whole entry.
            if (icon.HasMember("pictogram")) j.pictogram = icon["pictogram"].GetString();
            if (icon.HasMember("tier")) j.tier = icon["tier"].GetInt();
            jobs_.push_back(j);
        }
        idDocs_.push_back(std::move(doc));
    } else {
        Job j = base;
        j.name = base.pattern;
        jobs_.push_back(j);
    }
    return true;
}

}  // namespace art
