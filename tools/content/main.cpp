// main.cpp: tavora_content, the puzzle content command: build, validate, scramble, contact sheets.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "content/format/LevelFile.h"
#include "content/format/Scramble.h"
#include "tools/content/lib/Authoring.h"
#include "tools/content/lib/ContactSheet.h"
#include "tools/content/lib/ContentBuild.h"
#include "tools/content/lib/Pictures.h"
#include "tools/content/lib/Validator.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

// Runs one subcommand on the puzzle content and turns the outcome into an exit status: 0 for
// success, 1 for faults or failed work, 2 for wrong usage. Building and validating both load the
// authoring files, check them as a set and lay out the boards, gathering faults in one list so
// that a single run shows them together. A build writes its catalogue, level files and pictures
// only when that list is empty. The contact sheets start from the built folder instead, reading
// the catalogue and then each level file it names.
const char* kUsage =
    "usage:\n"
    "  tavora_content build --out PUZZLES_DIR --packages NODE_MODULES [--catalogue LIST] [--licences FILE]\n"
    "                       [--hd-out HD_PUZZLES_DIR]\n"
    "                       [--report FILE] CATEGORY.json...\n"
    "  tavora_content validate [--packages NODE_MODULES] CATEGORY.json...\n"
    "  tavora_content validate --built PUZZLES_DIR\n"
    "  tavora_content scramble IN OUT | unscramble IN OUT\n"
    "  tavora_content contact --built PUZZLES_DIR --out DIR\n";

// Width and height of a PNG file from its header; (0, 0) when it is not one.
std::pair<int, int> pngSizeOf(const fs::path& p) {
    // The first 24 bytes are enough: 8 of signature, 4 of chunk length, 4 of chunk type, then the
    // width at offset 16 and the height at 20. A shorter file fails the read and gives (0, 0).
    std::ifstream in(p, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG numbers are stored with the high byte first: 00 00 01 00 is 256.
    auto be = [&](int at) { return int(h[at]) << 24 | int(h[at + 1]) << 16 | int(h[at + 2]) << 8 | int(h[at + 3]); };
    return {be(16), be(20)};
}

// Options are kept under their name without the dashes; the other words stay in files in the order
// given, which matters for the two paths of scramble.
struct Args {
    std::map<std::string, std::string> options;
    std::vector<std::string> files;
};

Args parseArgs(int argc, char** argv, int first) {
    Args a;
    for (int i = first; i < argc; ++i) {
        const std::string s = argv[i];
        // An option takes the next word as its value, whatever that word is, so there are no
        // options without a value. A "--name" at the very end has nothing to take and lands among
        // the files. When an option is repeated, the last value wins.
        if (s.rfind("--", 0) == 0 && i + 1 < argc) a.options[s.substr(2)] = argv[++i];
        else a.files.push_back(s);
    }
    return a;
}

// Reads in binary mode, so scrambled bytes arrive unchanged. When the file cannot be opened, out
// keeps its old content.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Writes beside the target and renames, so a reader never meets a half-written file under the
// final name. Missing parent folders are created; if that fails, opening the temporary file fails
// too and the result is false.
bool writeFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    // The inner block has ended by now, which closes the stream and flushes its buffer before the
    // file gets its final name.
    fs::rename(tmp, path, ec);
    return !ec;
}

// Returns the exit status for the list: 0 when it is empty, otherwise 1. The callers pass it
// straight on.
int printFaults(const std::vector<Fault>& faults, const char* what) {
    for (const auto& f : faults) std::fprintf(stderr, "fault: %s\n", f.describe().c_str());
    if (!faults.empty()) std::fprintf(stderr, "%s: %zu fault(s)\n", what, faults.size());
    return faults.empty() ? 0 : 1;
}

// A file that does not load becomes a fault under its file name without extension, and the loop
// goes on, so the rest are still checked. The result can therefore be shorter than the list of
// files.
std::vector<AuthoredCategory> loadAll(const std::vector<std::string>& files, std::vector<Fault>& faults) {
    std::vector<AuthoredCategory> cats;
    for (const auto& f : files) {
        AuthoredCategory c;
        std::string err;
        if (!loadAuthoredCategory(f, c, &err)) {
            faults.push_back({fs::path(f).stem().string(), -1, -1, "", err});
            continue;
        }
        cats.push_back(std::move(c));
    }
    return cats;
}

// Categories are independent, so they are laid out side by side; each stays deterministic.
std::vector<std::pair<std::string, BuiltCategory>> buildAll(const std::vector<AuthoredCategory>& cats,
                                                             const std::string& packages) {
    // The jobs hold references to the elements of cats and to packages, so both must stay
    // unchanged until the jobs end. Futures from std::async wait in their destructor, so that also
    // holds when an exception leaves this function.
    std::vector<std::future<BuiltCategory>> jobs;
    for (const auto& c : cats) jobs.push_back(std::async(std::launch::async, [&c, &packages] { return buildCategory(c, packages); }));
    std::vector<std::pair<std::string, BuiltCategory>> out;
    // Results are collected in the order of cats, not in the order the jobs finish, so the output
    // does not depend on thread timing. get() also rethrows an exception from a job.
    for (size_t i = 0; i < cats.size(); ++i) out.emplace_back(cats[i].id, jobs[i].get());
    return out;
}

// Works in two halves: first load, validate and lay out in memory, then write. Faults end the
// command between the two, with only the report written, so the previous output stays complete.
int cmdBuild(const Args& a) {
    const auto outIt = a.options.find("out");
    if (outIt == a.options.end()) return std::fputs(kUsage, stderr), 2;
    const fs::path out(outIt->second);
    const std::string packages = a.options.count("packages") ? a.options.at("packages") : "";
    std::vector<Fault> faults;
    std::vector<AuthoredCategory> cats = loadAll(a.files, faults);
    {
        auto more = validateCategorySet(cats, packages);
        faults.insert(faults.end(), more.begin(), more.end());
    }
    std::map<std::string, BuiltCategory> built;
    for (auto& [id, b] : buildAll(cats, packages)) {
        for (const auto& lf : b.failures) faults.push_back({id, lf.level, -1, "", "no crossword layout: " + lf.message});
        // The failures are read before b is moved from. The map sorts by id, and an id that is
        // already there keeps its first entry.
        built.emplace(id, std::move(b));
    }
    // Written before the early return below, since the report is most needed when there are
    // faults.
    if (a.options.count("report")) {
        std::string report;
        if (faults.empty()) {
            report = "All " + std::to_string(cats.size()) + " categories built: every level has a layout and no fault.\n";
        } else {
            report = "Content build: " + std::to_string(faults.size()) + " fault(s). Fix the words listed here.\n\n"
                     "\"no crossword layout\" means the builder found no board for that level. The 8 x 10 board,\n"
                     "where letters may touch only inside a common word, holds few letters: boards that lay out\n"
                     "have about 4.5 letters a word on average (8 words ~ 37 letters, 10 words ~ 45, 12 words ~ 52,\n"
                     "spaces not counted), at most one or two words of 7-8 letters, and words with common letters\n"
                     "(E A R S T O N I L) so that each crosses others. Shorten the longest words first.\n\n";
            std::map<std::string, std::string> letterCounts;
            for (const auto& c : cats) {
                std::string line;
                for (size_t li = 0; li < c.levels.size(); ++li) {
                    size_t letters = 0;
                    for (const auto& w : c.levels[li].words) letters += w.letters().size();
                    // Levels count from 0 here: a first level with 8 words and 37 letters adds "
                    // L0=8w/37".
                    line += " L" + std::to_string(li) + "=" + std::to_string(c.levels[li].words.size()) + "w/" +
                            std::to_string(letters);
                }
                letterCounts[c.id] = line;
            }
            report += "Words/letters per level now:\n";
            for (const auto& [id, line] : letterCounts) report += "  " + id + ":" + line + "\n";
            report += "\n";
            for (const auto& f : faults) report += f.describe() + "\n";
        }
        writeFile(a.options.at("report"), report);
    }
    // The last stop before the output folder is changed.
    if (int rc = printFaults(faults, "content build")) return rc;

    std::vector<std::string> allIds;
    for (const auto& c : cats) allIds.push_back(c.id);
    const auto listed = a.options.count("catalogue") ? readIdList(a.options.at("catalogue")) : std::vector<std::string>{};
    // These pointers lead into cats, which must not grow or be reordered from here on.
    std::vector<const AuthoredCategory*> ordered;
    for (const auto& id : catalogueOrder(allIds, listed))
        for (const auto& c : cats)
            if (c.id == id) ordered.push_back(&c);
    if (!writeFile(out / "categories.json", writeCatalogue(ordered)))
        return std::fprintf(stderr, "cannot write %s\n", (out / "categories.json").c_str()), 1;
    // The name "en_" + id + ".json" is a contract with the clean-up below and with cmdContact,
    // which both rely on it.
    for (const auto& [id, b] : built)
        if (!writeFile(out / ("en_" + id + ".json"), scrambled(writeLevelFile(b.file))))
            return std::fprintf(stderr, "cannot write the level file of %s\n", id.c_str()), 1;
    // Level files of categories that are gone would otherwise linger in the resources.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(out, ec)) {
        const std::string name = e.path().filename().string();
        // The 8 is "en_" plus ".json", 3 + 5 characters. "en_movies.json" has 14, so 6 are taken
        // from index 3, giving "movies". Files with another prefix or extension are left alone.
        if (name.rfind("en_", 0) == 0 && e.path().extension() == ".json" &&
            !built.count(name.substr(3, name.size() - 8)))
            fs::remove(e.path(), ec);
    }
    int rendered = 0;
    std::set<std::string> done;
    // The puzzles folder holds the standard art scale; the hd folder (searched first on large
    // screens) the same pictures at its own scale, so they are never stretched.
    std::vector<std::pair<fs::path, float>> targets{{out, kStandardArtScale}};
    if (a.options.count("hd-out")) targets.emplace_back(fs::path(a.options.at("hd-out")), kHdArtScale);
    for (const auto& [folder, scale] : targets)
        for (const auto& [id, b] : built)
            for (const auto& job : b.pictures) {
                const fs::path png = folder / job.outputPath;
                // Categories may share a picture. The full path is the key, so each file is
                // handled once per target folder.
                if (!done.insert(png.string()).second) continue;
                const RenderSize size = pictureRenderSize(job.outputPath, job.width, job.height, scale);
                // A picture is kept only if it is at least as new as its SVG and has the wanted
                // size. The time alone would miss a changed scale or layout, where the SVG is
                // older but the pixels no longer fit.
                if (fs::exists(png) && fs::last_write_time(png) >= fs::last_write_time(job.svgPath) &&
                    pngSizeOf(png) == std::make_pair(size.width, size.height))
                    continue;
                std::string err;
                if (!renderSvgToPng(job.svgPath, png.string(), size.width, size.height, &err))
                    return std::fprintf(stderr, "%s\n", err.c_str()), 1;
                ++rendered;
            }
    // The licence texts are gathered from the packages folder, so without one the option has no
    // effect.
    if (a.options.count("licences") && !packages.empty())
        writeFile(a.options.at("licences"), pictureLicences(packages));
    // The picture count is of files in all target folders: 10 pictures written at both scales
    // count as 20.
    std::printf("content build: %zu categories, %zu pictures (%d rendered now) in %s\n", ordered.size(), done.size(),
                rendered, out.c_str());
    return 0;
}

// With --built the finished folder is checked and any category files on the command line are
// ignored; otherwise the authoring files are checked.
int cmdValidate(const Args& a) {
    if (a.options.count("built")) {
        const auto faults = validateBuiltCatalogue(a.options.at("built"));
        if (faults.empty()) std::printf("built content: no fault\n");
        return printFaults(faults, "built content");
    }
    std::vector<Fault> faults;
    const auto cats = loadAll(a.files, faults);
    const std::string packages = a.options.count("packages") ? a.options.at("packages") : "";
    {
        auto more = validateCategorySet(cats, packages);
        faults.insert(faults.end(), more.begin(), more.end());
    }
    // The layouts are made only to find levels without a board; the results are dropped and
    // nothing is written.
    for (const auto& [id, b] : buildAll(cats, packages))
        for (const auto& lf : b.failures) faults.push_back({id, lf.level, -1, "", "no crossword layout: " + lf.message});
    if (faults.empty()) std::printf("authoring files: %zu categories, no fault\n", cats.size());
    return printFaults(faults, "authoring files");
}

// Serves both scramble and unscramble, because the transformation is its own inverse: applying it
// twice gives the original bytes.
int cmdScramble(const Args& a) {
    if (a.files.size() != 2) return std::fputs(kUsage, stderr), 2;
    std::string bytes;
    if (!readFile(a.files[0], bytes)) return std::fprintf(stderr, "cannot read %s\n", a.files[0].c_str()), 1;
    scrambleInPlace(bytes);
    if (!writeFile(a.files[1], bytes)) return std::fprintf(stderr, "cannot write %s\n", a.files[1].c_str()), 1;
    return 0;
}

// A category whose level file or sheet fails is reported and the loop goes on; rc remembers the
// failure, so the command still ends with 1 after drawing the others.
int cmdContact(const Args& a) {
    if (!a.options.count("built") || !a.options.count("out")) return std::fputs(kUsage, stderr), 2;
    const fs::path dir(a.options.at("built"));
    std::string text;
    if (!readFile((dir / "categories.json").string(), text)) return std::fprintf(stderr, "no catalogue in %s\n", dir.c_str()), 1;
    rapidjson::Document doc;
    // Iterative parsing keeps deeply nested input from using up the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsArray()) return std::fprintf(stderr, "bad catalogue\n"), 1;
    int rc = 0;
    for (const auto& e : doc.GetArray()) {
        if (!e.IsObject() || !e.HasMember("id") || !e["id"].IsString()) continue;
        const std::string id = e["id"].GetString();
        // The id becomes part of a file name for both reading and writing, so one with slashes or
        // dots must not get past here.
        if (!isSafeId(id)) continue;
        std::string bytes, err;
        LevelFile file;
        // scrambled() here undoes the scrambling applied by the build. If the file cannot be read,
        // parsing is not tried and err stays empty in the message.
        if (!readFile((dir / ("en_" + id + ".json")).string(), bytes) || !parseLevelFile(scrambled(bytes), file, &err)) {
            std::fprintf(stderr, "%s: cannot read its level file %s\n", id.c_str(), err.c_str());
            rc = 1;
            continue;
        }
        const std::string png = (fs::path(a.options.at("out")) / (id + ".png")).string();
        if (!renderContactSheet(id, file, png, &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            rc = 1;
        } else {
            std::printf("%s\n", png.c_str());
        }
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return std::fputs(kUsage, stderr), 2;
    const std::string cmd = argv[1];
    // Parsing starts at 2, after the program name and the command.
    const Args a = parseArgs(argc, argv, 2);
    if (cmd == "build") return cmdBuild(a);
    if (cmd == "validate") return cmdValidate(a);
    if (cmd == "scramble" || cmd == "unscramble") return cmdScramble(a);
    if (cmd == "contact") return cmdContact(a);
    std::fputs(kUsage, stderr);
    return 2;
}
