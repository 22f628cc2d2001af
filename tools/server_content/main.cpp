// main.cpp: tavora_server_content, the tool that writes the game server's content tree.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/server_content/lib/ServerContent.h"

namespace {

// Parses the command line into options and file names, fills the options of one of the two builds,
// runs it and reports the result. Values that are left out get their defaults here, and month
// numbers are checked before the daily build starts. The exit code is 0 for a run without faults,
// 1 when the build listed faults and 2 for a command line that cannot be used.
const char* kUsage =
    "usage:\n"
    "  tavora_server_content categories --tree DIR --packages NODE_MODULES --cache DIR --packaged DIR\n"
    "                       --icons FILE [--sheets DIR] [--icon-pack-version N] CATEGORY.json...\n"
    "  tavora_server_content daily --tree DIR --packages NODE_MODULES --cache DIR --wordnet DIR --data DIR\n"
    "                       --months all|M,M,... --dated all|none|YYYYMM,... [--seed N] [--jobs N]\n"
    "                       [--sheets DIR --sheet-months KEY,...] [--report FILE] [--smiley-pack-version N]\n";

struct Args {
    std::map<std::string, std::string> options;
    std::vector<std::string> files;
    std::string get(const std::string& k, const std::string& def = "") const {
        auto it = options.find(k);
        return it == options.end() ? def : it->second;
    }
};

// Empty items are dropped, so "3,,5" gives "3" and "5", and an absent option gives an empty list.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

// atoi turns text that is not a number into 0, which the range checks in main refuse: "3,x"
// becomes 3 and 0.
std::vector<int> numbers(const std::string& s) {
    std::vector<int> out;
    for (const auto& x : split(s)) out.push_back(std::atoi(x.c_str()));
    return out;
}

std::string summary(const servercontent::Counts& c, double seconds) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "categories %d, levels %d, daily puzzles %d, clue pictures %d, distinct answers %zu\n",
                  c.categories, c.levels, c.puzzles, c.pictures, c.answers.size());
    out += line;
    out += "clue kinds:";
    for (const auto& [k, n] : c.clueKinds) out += " " + k + " " + std::to_string(n);
    std::snprintf(line, sizeof line, "\nbuilt in %.1f s\n", seconds);
    out += line;
    return out;
}

// Faults go to stderr and the report to stdout, so the two can be redirected apart. The report
// file gets the same text as stdout.
int finish(const servercontent::Counts& c, const Args& a, double seconds) {
    for (const auto& f : c.faults) std::fprintf(stderr, "fault: %s\n", f.c_str());
    std::string report = summary(c, seconds);
    if (!c.filterTable.empty()) report += "\n" + c.filterTable;
    std::fputs(report.c_str(), stdout);
    const std::string file = a.get("report");
    if (!file.empty())
        if (FILE* f = std::fopen(file.c_str(), "w")) {
            std::fputs(report.c_str(), f);
            std::fclose(f);
        }
    if (!c.faults.empty()) std::fprintf(stderr, "%zu fault(s)\n", c.faults.size());
    return c.faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return std::fputs(kUsage, stderr), 2;
    const std::string cmd = argv[1];
    Args a;
    for (int i = 2; i < argc; ++i) {
        const std::string s = argv[i];
        // An option takes the next argument as its value, whatever that looks like: "--seed 5
        // a.json" sets seed to "5" and leaves a.json as a file. A repeated option keeps its last
        // value, and a "--" word at the very end counts as a file.
        if (s.rfind("--", 0) == 0 && i + 1 < argc) a.options[s.substr(2)] = argv[++i];
        else a.files.push_back(s);
    }
    const auto start = std::chrono::steady_clock::now();
    // Evaluated when called, which is after the build has returned, so the time covers the build
    // but not the report.
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // Both commands need these three, so they are checked before the command itself is looked at.
    for (const char* need : {"tree", "packages", "cache"})
        if (a.get(need).empty()) return std::fputs(kUsage, stderr), 2;
    if (cmd == "categories") {
        servercontent::CategoryOptions o;
        o.tree = a.get("tree");
        o.packages = a.get("packages");
        o.cache = a.get("cache");
        o.packagedDir = a.get("packaged");
        o.iconList = a.get("icons");
        o.sheets = a.get("sheets");
        o.iconPackVersion = std::atoi(a.get("icon-pack-version", "1").c_str());
        o.files = a.files;
        const auto c = servercontent::buildCategories(o);
        return finish(c, a, seconds());
    }
    if (cmd == "daily") {
        servercontent::DailyOptions o;
        o.tree = a.get("tree");
        o.packages = a.get("packages");
        o.cache = a.get("cache");
        o.wordnet = a.get("wordnet", "/usr/share/wordnet");
        o.data = a.get("data");
        o.sheets = a.get("sheets");
        o.sheetMonths = split(a.get("sheet-months"));
        o.seed = std::strtoull(a.get("seed", "2016").c_str(), nullptr, 10);
        // Zero, negative or non-numeric values become 1 thread.
        o.jobs = std::max(1, std::atoi(a.get("jobs", "4").c_str()));
        o.smileyPackVersion = std::atoi(a.get("smiley-pack-version", "1").c_str());
        const std::string months = a.get("months", "all"), dated = a.get("dated", "all");
        if (months == "all") o.months = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        else if (months != "none") o.months = numbers(months);
        if (dated == "all") {
            // Steps through months as YYYYMM, going from 201612 to 201701 by resetting the month
            // and raising the year. It runs from 201608 to 201901 inclusive, 30 months.
            for (int y = 2016, m = 8; y * 100 + m <= 201901; m == 12 ? (m = 1, ++y) : ++m) o.dated.push_back(y * 100 + m);
        } else if (dated != "none") {
            o.dated = numbers(dated);
        }
        for (int m : o.months)
            if (m < 1 || m > 12) return std::fprintf(stderr, "month %d is not 1-12\n", m), 2;
        for (int ym : o.dated)
            if (ym < 201608 || ym > 201901 || ym % 100 < 1 || ym % 100 > 12)
                return std::fprintf(stderr, "dated month %d is not between 201608 and 201901\n", ym), 2;
        const auto c = servercontent::buildDaily(o);
        return finish(c, a, seconds());
    }
    std::fputs(kUsage, stderr);
    return 2;
}
