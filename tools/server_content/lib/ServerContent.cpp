// ServerContent.cpp: builds, validates and packs the downloadable categories and the daily quizzes.
#include "tools/server_content/lib/ServerContent.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "content/format/LevelFile.h"
#include "content/format/Scramble.h"
#include "tools/content/lib/Authoring.h"
#include "tools/content/lib/ClueChecks.h"
#include "tools/content/lib/ContentBuild.h"
#include "tools/content/lib/Pictures.h"
#include "tools/content/lib/Validator.h"
#include "tools/content/lib/ZipWriter.h"
#include "tools/daily/lib/Calendar.h"
#include "tools/daily/lib/Generator.h"
#include "tools/server_content/lib/ReviewSheet.h"
#include "tools/server_content/lib/WebpPictures.h"

namespace servercontent {

namespace fs = std::filesystem;

namespace {

// Builds the server's content in two independent passes, one for authored categories and one for
// daily puzzles. Both take the same path: load the inputs, build levels in parallel, render stale
// or absent pictures into a cache, then parse the level files back for checking and zip them with
// their pictures. Rendering has to finish first, because zipping reads the pictures from that
// cache. Faults found along the way are collected as strings in Counts while the build goes on, so
// archives can be written even when there are faults. Both passes also remove entries from their
// store folder that they did not build.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes a ".part" file beside the target and renames it over the target, so a write that fails
// here leaves the old file in place. The inner block closes the stream before the rename. A folder
// that cannot be created shows up as a failed open, and the rename then sets `ec` afresh.
bool writeFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

// Runs f(i) for i in [0, n) on up to `jobs` threads.
template <class F>
void parallelFor(size_t n, int jobs, F f) {
    // Threads draw indexes from one shared counter, so a slow item does not hold up a fixed share
    // of the work. With n = 3 and two threads the counter hands out 0, 1 and 2, then 3 and 4,
    // which end the two loops. `f` runs concurrently: it must write only to its own index's slot
    // or take a lock.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    // At least one thread starts even when `jobs` is 0, as happens for an empty category list; it
    // finds n = 0 and ends.
    for (int t = 0; t < std::max(1, jobs); ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < n; i = next++) f(i);
        });
    // The threads use the counter and `f` by reference, so they must all end before this function
    // returns. Callers may then read the results without a lock.
    for (auto& t : pool) t.join();
}

// Renders every picture not yet in the cache (or older than its artwork).
std::vector<std::string> renderPictures(const std::vector<content::PictureJob>& jobs, const std::string& cache, int threads) {
    std::map<std::string, const content::PictureJob*> unique;
    // Several clues can ask for the same picture. Keying by output path renders it once and keeps
    // two threads from writing one file. The pointers refer into `jobs`, which must not change
    // meanwhile.
    for (const auto& j : jobs) unique.emplace(j.outputPath, &j);
    std::vector<const content::PictureJob*> todo;
    for (const auto& [out, j] : unique) {
        const fs::path png = fs::path(cache) / out;
        // The existence test comes first because last_write_time throws for a missing file.
        if (!fs::exists(png) || fs::last_write_time(png) < fs::last_write_time(j->svgPath)) todo.push_back(j);
    }
    std::mutex mu;
    std::vector<std::string> faults;
    parallelFor(todo.size(), threads, [&](size_t i) {
        std::string err;
        if (!content::renderSvgToPng(todo[i]->svgPath, (fs::path(cache) / todo[i]->outputPath).string(), todo[i]->width,
                                     todo[i]->height, &err)) {
            // Only failures take the lock. Their order depends on which thread fails first.
            std::lock_guard<std::mutex> lock(mu);
            faults.push_back(err);
        }
    });
    return faults;
}

// The archive of one folder: the folder, its files, and the picture folders (always present).
std::vector<content::ZipItem> folderArchive(const std::string& top, const std::vector<content::ZipItem>& files,
                                            const std::vector<std::string>& pictures, const std::string& cache,
                                            std::vector<std::string>& faults) {
    std::vector<content::ZipItem> items = files;
    // A name ending in a slash with no data stands for a folder, so both are there even when the
    // level has no pictures.
    items.push_back({top + "/emojis/", ""});
    items.push_back({top + "/images/", ""});
    std::set<std::string> done;
    for (const auto& rel : pictures) {
        // A picture used by several clues goes in once; otherwise the archive would hold two
        // entries of the same name.
        if (!done.insert(rel).second) continue;
        const fs::path p = fs::path(cache) / rel;
        // A missing picture is reported and left out, and the rest of the archive is still
        // assembled.
        if (!fs::is_regular_file(p)) {
            faults.push_back(top + ": the picture " + rel + " was not rendered");
            continue;
        }
        items.push_back({top + "/" + rel, readFile(p.string())});
    }
    // Sorting makes the entry order depend on the names alone, not on the order in which clues use
    // the pictures.
    std::sort(items.begin(), items.end(), [](const content::ZipItem& a, const content::ZipItem& b) { return a.name < b.name; });
    return content::withFolders(items);
}

// Adds one level to the running tallies. An unseen key starts at 0, so the size of `answers` is
// the number of distinct answers. Nothing here locks, so call it from one thread.
void countLevel(const content::Level& level, Counts& c) {
    for (const auto& w : level) {
        c.clueKinds[w.hintType]++;
        c.answers[w.letters()]++;
    }
}

// Validates a built level file as the game reads it: written, parsed back, every rule checked.
std::vector<content::Fault> roundTrip(const std::string& id, const content::LevelFile& file, const std::string& pictures,
                                      bool single) {
    content::LevelFile back;
    std::string why;
    // A file that does not parse gives this single fault, since there is no level left to
    // validate.
    if (!content::parseLevelFile(content::writeLevelFile(file), back, &why)) return {{id, -1, -1, "", "does not parse: " + why}};
    auto faults = content::validateBuilt(id, back, pictures);
    if (single)  // a daily quiz holds one level, not a category's ten
        faults.erase(std::remove_if(faults.begin(), faults.end(),
                                    [](const content::Fault& f) {
                                        // This matches the validator's wording, so a count message
                                        // without this phrase would stay a fault. The negative
                                        // level limits it to faults that are not tied to one
                                        // level.
                                        return f.level < 0 && f.message.find("levels instead of") != std::string::npos;
                                    }),
                     faults.end());
    return faults;
}

// Reads one name and emoji per line, separated by white space. Lines with fewer than two words are
// skipped, text after the second word is ignored, and a later line for the same name replaces the
// earlier one. A file that cannot be opened gives an empty map.
std::map<std::string, std::string> readIconList(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string name, emoji;
        if (ls >> name >> emoji) out[name] = emoji;
    }
    return out;
}

}  // namespace

// Only a file that fails to load is dropped; a category with other faults is still built and
// listed. `cats[i]` and `built[i]` belong together from the build step to the end, so neither may
// be reordered alone.
Counts buildCategories(const CategoryOptions& o) {
    Counts counts;
    auto fault = [&](const std::string& m) { counts.faults.push_back(m); };
    // What the packaged game already has: its ids and answers are not to come back.
    std::set<std::string> packagedIds;
    std::map<std::string, std::string> takenAnswers;  // answer -> category
    std::vector<content::AuthoredCategory> packaged;
    std::error_code ec;
    std::vector<fs::path> packagedFiles;
    // With `ec` a folder that cannot be opened gives an empty loop instead of an exception.
    for (const auto& e : fs::directory_iterator(o.packagedDir, ec))
        if (e.path().extension() == ".json") packagedFiles.push_back(e.path());
    // Directory order is unspecified. Since the first category to hold an answer is the one
    // remembered, sorting fixes which one a fault names.
    std::sort(packagedFiles.begin(), packagedFiles.end());
    for (const auto& f : packagedFiles) {
        content::AuthoredCategory c;
        if (!content::loadAuthoredCategory(f.string(), c)) continue;
        packagedIds.insert(c.id);
        for (const auto& l : c.levels)
            for (const auto& w : l.words) takenAnswers.emplace(w.letters(), c.id);
        // The move comes last because the id and the words are read from `c` above.
        packaged.push_back(std::move(c));
    }
    std::vector<content::AuthoredCategory> cats;
    for (const auto& f : o.files) {
        content::AuthoredCategory c;
        std::string err;
        if (!content::loadAuthoredCategory(f, c, &err)) {
            fault(f + ": " + err);
            continue;
        }
        if (packagedIds.count(c.id)) fault(c.id + ": the id is a packaged category's");
        // The category joins `cats` only at the end of the loop, so it is not compared with itself
        // here.
        if (std::any_of(cats.begin(), cats.end(), [&](const auto& k) { return k.id == c.id; })) fault(c.id + ": two files share the id");
        for (size_t li = 0; li < c.levels.size(); ++li) {
            const auto& words = c.levels[li].words;
            for (const auto& w : words) {
                // emplace leaves an existing entry alone, so `it->second` is the first category to
                // use the answer. That can be this same category, which means a repeat within one
                // file is reported too.
                auto [it, fresh] = takenAnswers.emplace(w.letters(), c.id);
                if (!fresh) fault(c.id + " level " + std::to_string(li) + " '" + w.answer + "': the answer is already in " + it->second);
                // The daily puzzles' fairness rule: no clue or caption names an answer of its level.
                for (const auto& o : words)
                    for (const std::string* t : {&w.text, &w.caption})
                        if (daily::textGivesAway(*t, o.answer))
                            fault(c.id + " level " + std::to_string(li) + " '" + w.answer + "': \"" + *t + "\" gives away '" +
                                  o.answer + "'");
                // Each lyrics line is tested against all answers of the level, its own word's
                // included. In these loops `o` is a word and hides the options.
                for (const auto& line : w.lines)
                    for (const auto& o : words)
                        if (daily::textGivesAway(line, o.answer))
                            fault(c.id + " level " + std::to_string(li) + " '" + w.answer + "': a lyrics line gives away '" + o.answer + "'");
            }
        }
        cats.push_back(std::move(c));
    }
    // The content rules and fairness checks, with the packaged categories in the set so that the
    // checks across categories see them; only the downloadable ones' faults are ours to report.
    {
        std::vector<content::AuthoredCategory> set = packaged;
        set.insert(set.end(), cats.begin(), cats.end());
        std::set<std::string> mine;
        // These ids pick out the faults to report from a check that also covers the packaged set.
        for (const auto& c : cats) mine.insert(c.id);
        for (const auto& x : content::validateCategorySet(set, o.packages))
            if (mine.count(x.category)) fault(x.describe());
    }
    const auto icons = readIconList(o.iconList);
    std::vector<content::BuiltCategory> built(cats.size());
    // The result vector has its full size beforehand and each thread fills only its own slot, so
    // no lock is needed. There is one thread per category.
    parallelFor(cats.size(), static_cast<int>(cats.size()), [&](size_t i) { built[i] = content::buildCategory(cats[i], o.packages); });
    std::vector<content::PictureJob> jobs;
    for (size_t i = 0; i < cats.size(); ++i) {
        // Failures are passed on here, after the threads have ended, because fault() appends to a
        // vector without locking.
        for (const auto& f : built[i].failures) fault(cats[i].id + " level " + std::to_string(f.level) + ": no layout: " + f.message);
        jobs.insert(jobs.end(), built[i].pictures.begin(), built[i].pictures.end());
    }
    // All categories render in one batch, so a picture they share is drawn once. The checks and
    // archives below need the finished cache.
    for (const auto& f : renderPictures(jobs, o.cache, 6)) fault(f);
    const fs::path store = fs::path(o.tree) / "store/main-puzzle/categories";
    // The local named `content` does not disturb `content::` below, because lookup before `::`
    // ignores variables.
    const fs::path content = fs::path(o.tree) / "content/main-puzzle";
    std::vector<content::ZipItem> iconItems;
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> meta(buf);
    meta.SetIndent(' ', 2);
    meta.StartObject();
    meta.Key("icon-pack-version");
    meta.Int(o.iconPackVersion);
    meta.Key("categories");
    meta.StartArray();
    std::set<std::string> keep;
    for (size_t i = 0; i < cats.size(); ++i) {
        const auto& c = cats[i];
        const auto& b = built[i];
        for (const auto& x : roundTrip(c.id, b.file, o.cache, false)) fault(x.describe());
        std::vector<std::string> pics;
        for (const auto& j : b.pictures) pics.push_back(j.outputPath);
        const std::string level = "en_" + c.id + ".json";
        // The level file is scrambled only here, on its way into the archive; the round trip above
        // works on the plain text. Pictures that are missing from the cache add to the same fault
        // list.
        auto items = folderArchive(c.id, {{c.id + "/" + level, content::scrambled(content::writeLevelFile(b.file))}}, pics,
                                   o.cache, counts.faults);
        std::string err;
        if (!content::writeZip((store / (c.id + ".zip")).string(), items, &err)) fault(err);
        // The name is kept whatever writeZip returned, so the cleanup at the end does not remove
        // the archive of a category that is still listed.
        keep.insert(c.id + ".zip");
        meta.StartObject();
        meta.Key("id"); meta.String(c.id.c_str());
        meta.Key("title"); meta.String(c.title.c_str());
        meta.Key("description"); meta.String(c.desc.c_str());
        meta.Key("img"); meta.String(c.icon.c_str());
        meta.EndObject();
        auto icon = icons.find(c.icon);
        const content::ResolvedPicture pic =
            content::resolvePicture("emoji:" + (icon == icons.end() ? std::string() : icon->second), o.packages);
        std::string webp;
        // The icon joins the pack only if its emoji resolves and renders. The metadata entry above
        // is written either way.
        if (!pic.ok) fault(c.id + ": the icon '" + c.icon + "' has no emoji in the icon list");
        else if (!renderSvgToWebp(pic.svgPath, 225, true, webp, &err)) fault(err);
        else iconItems.push_back({"iconpack_webp/" + c.icon + ".webp", webp});
        counts.categories++;
        counts.levels += static_cast<int>(b.file.levels.size());
        for (const auto& l : b.file.levels) countLevel(l, counts);
        // Counts distinct pictures within each category. Two categories with 3 and 2 pictures, one
        // of them shared, add 5, whereas the daily pass counts a shared picture once.
        counts.pictures += static_cast<int>(std::set<std::string>(pics.begin(), pics.end()).size());
        if (!o.sheets.empty()) {
            std::vector<SheetPanel> panels;
            for (size_t li = 0; li < b.file.levels.size(); ++li) {
                // Sheet titles count levels from 1 while fault messages count from 0, so "level 1"
                // on a sheet is level 0 in a fault.
                SheetPanel p{c.title + " - level " + std::to_string(li + 1), b.file.levels[li], {}};
                // The descriptions come from the authored words and the board from the built
                // level, so this relies on both lists having the same levels in the same order.
                for (const auto& w : c.levels[li].words) p.descriptions.push_back(w.describe);
                panels.push_back(std::move(p));
            }
            renderReviewSheets(c.title + " (" + c.id + ")", panels, o.cache, (fs::path(o.sheets) / c.id).string(), &err);
        }
    }
    meta.EndArray();
    meta.EndObject();
    if (!writeFile(content / "category-metadata.json", std::string(buf.GetString(), buf.GetSize()) + "\n"))
        fault("cannot write category-metadata.json");
    std::sort(iconItems.begin(), iconItems.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::string err;
    // With no icons at all nothing is written, and a pack from an earlier run stays as it is.
    if (!iconItems.empty() && !content::writeZip((content / "iconpack_webp.zip").string(), content::withFolders(iconItems), &err))
        fault(err);
    // The store folder is treated as belonging to this pass alone: a run with only some of the
    // category files removes the archives of the others.
    for (const auto& e : fs::directory_iterator(store, ec))
        if (!keep.count(e.path().filename().string())) fs::remove(e.path(), ec);
    return counts;
}

// An input that fails to load ends the run with one fault before anything is written to the tree;
// later faults are collected. `groups`, `puzzles`, `logs` and `failures` share one index, a month
// group.
Counts buildDaily(const DailyOptions& o) {
    Counts counts;
    auto fault = [&](const std::string& m) { counts.faults.push_back(m); };
    daily::WordNet wn;
    std::string err;
    // The comma expression records the fault first and then returns the counts that hold it.
    if (!wn.load(o.wordnet, &err)) return fault(err), counts;
    std::vector<daily::EmojiName> names;
    if (!daily::loadEmojiNames(o.packages, names, &err)) return fault(err), counts;
    daily::Sources src;
    // The sources hold pointers to these locals, so both must outlive every use of `src`.
    src.wordnet = &wn;
    src.emoji = &names;
    src.packagesDir = o.packages;
    src.blocklist = daily::loadBlocklist(o.data + "/blocklist.txt");
    src.vagueLinks = daily::loadBlocklist(o.data + "/vague-links.txt");
    // Only entries of size 2 are taken; longer words in the file are dropped.
    for (const auto& c : daily::wordsOf(readFile(o.data + "/countries.txt")))
        if (c.size() == 2) src.countries.push_back(c);
    // An empty blocklist stops the build, while the vague links and countries may be empty.
    if (src.blocklist.empty()) return fault("the blocklist " + o.data + "/blocklist.txt is missing or empty"), counts;
    daily::FilterLog log;
    const daily::Pools pools = daily::buildPools(src, log);
    counts.filterTable = "candidates: text " + std::to_string(pools.text.size()) + ", image " + std::to_string(pools.image.size()) +
                         ", emojis " + std::to_string(pools.emojis.size()) + ", gif " + std::to_string(pools.gif.size()) + "\n";
    daily::CalendarData cal;
    if (!daily::loadCalendarData(o.data, names, cal, &err)) return fault(err), counts;
    const auto groups = daily::calendarGroups(o.months, o.dated, cal, o.seed);

    std::vector<std::vector<daily::DayPuzzle>> puzzles(groups.size());
    std::vector<daily::FilterLog> logs(groups.size());
    std::vector<std::vector<std::string>> failures(groups.size());
    parallelFor(groups.size(), o.jobs, [&](size_t i) {
        // The seed comes from the base seed and the group's key, so it does not vary with the
        // number of jobs or thread timing. The pools are shared read-only; results, log and
        // failures go to the group's own slots.
        puzzles[i] = daily::generateMonth(pools, groups[i].days, daily::mixSeed(o.seed, groups[i].key), o.packages, logs[i],
                                          failures[i]);
    });
    std::vector<content::PictureJob> jobs;
    for (size_t i = 0; i < groups.size(); ++i) {
        // Merging on this thread, in group order, keeps the log and the order of the faults
        // independent of which month finished first.
        log.merge(logs[i]);
        for (const auto& f : failures[i]) fault(f);
        for (const auto& p : puzzles[i]) jobs.insert(jobs.end(), p.pictures.begin(), p.pictures.end());
    }
    for (const auto& f : renderPictures(jobs, o.cache, o.jobs)) fault(f);

    const fs::path store = fs::path(o.tree) / "store/daily-quiz/quizzes";
    const fs::path content = fs::path(o.tree) / "content/daily-quiz";
    std::set<std::string> keep;
    std::mutex mu;
    // A flat list spreads the work by puzzle instead of by month. It points into `puzzles`, which
    // must not change from here on.
    std::vector<const daily::DayPuzzle*> all;
    for (const auto& g : puzzles)
        for (const auto& p : g) all.push_back(&p);
    parallelFor(all.size(), o.jobs, [&](size_t i) {
        const daily::DayPuzzle& p = *all[i];
        content::LevelFile file;
        file.levels.push_back(p.level);
        // Faults gather here without a lock and are handed over in one go, so one puzzle's faults
        // stay together and the slow file work runs outside the lock.
        std::vector<std::string> local;
        for (const auto& x : roundTrip("daily_" + p.archive, file, o.cache, true)) local.push_back(x.describe());
        for (const auto& x : content::checkFairness(content::cluesOf("daily_" + p.archive, file))) local.push_back(x.describe());
        std::vector<std::string> pics;
        for (const auto& j : p.pictures) pics.push_back(j.outputPath);
        // The quiz goes in as plain text, unlike the category levels, which are scrambled.
        auto items = folderArchive(p.archive, {{p.archive + "/quiz.json", content::writeLevelFile(file)}}, pics, o.cache, local);
        std::string zerr;
        if (!content::writeZip((store / (p.archive + ".zip")).string(), items, &zerr)) local.push_back(zerr);
        // The lock covers both the shared fault list and `keep`; neither may be touched by these
        // threads outside it.
        std::lock_guard<std::mutex> lock(mu);
        counts.faults.insert(counts.faults.end(), local.begin(), local.end());
        keep.insert(p.archive + ".zip");
    });
    // No two puzzles of a month share more than two answers (the generator shares none).
    for (const auto& g : puzzles)
        for (size_t a = 0; a < g.size(); ++a)
            for (size_t b = a + 1; b < g.size(); ++b) {
                // Each matching pair of words adds 1, and each pair of puzzles is compared once
                // because b starts after a. A total of 2 passes and 3 is a fault.
                int shared = 0;
                for (const auto& x : g[a].words)
                    for (const auto& y : g[b].words) shared += x.answer == y.answer;
                if (shared > 2) fault(g[a].archive + " and " + g[b].archive + " share " + std::to_string(shared) + " answers");
            }
    std::error_code ec;
    // As with the categories, building only some months removes the quizzes of the others from the
    // store.
    for (const auto& e : fs::directory_iterator(store, ec))
        if (!keep.count(e.path().filename().string())) fs::remove(e.path(), ec);

    // Day pictures and the metadata: only days that have an archive are listed.
    std::map<std::string, std::string> dayIcons;  // emoji -> icon base name
    for (const auto& g : groups)
        for (const auto& d : g.days) {
            // A day without artwork stays out of `dayIcons`, and that also keeps it out of the
            // metadata. Days that share a picture share one entry, so it is converted once.
            const auto pic = content::resolvePicture("emoji:" + d.picture, o.packages);
            if (!pic.ok) fault(d.archive + ": the day's picture " + d.picture + " has no artwork");
            else dayIcons[d.picture] = pic.name;
        }
    std::vector<content::ZipItem> smileys;
    for (const auto& [emoji, base] : dayIcons) {
        std::string webp;
        // No test of `ok` is needed here, since only emojis that resolved above are in the map.
        // The artwork keeps its colours, unlike the category icons.
        const auto pic = content::resolvePicture("emoji:" + emoji, o.packages);
        if (!renderSvgToWebp(pic.svgPath, 350, false, webp, &err)) fault(err);
        else smileys.push_back({"smileypack_webp/" + base + ".webp", webp});
    }
    std::sort(smileys.begin(), smileys.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    if (!smileys.empty() && !content::writeZip((content / "smileypack_webp.zip").string(), content::withFolders(smileys), &err))
        fault(err);

    std::set<std::string> built;
    for (const auto* p : all) built.insert(p->archive);
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> meta(buf);
    meta.StartObject();
    meta.Key("smiley-pack-version");
    meta.Int(o.smileyPackVersion);
    meta.Key("year");
    meta.StartObject();
    // Yearly archives under "Current Year", the dated ones under their year, months in order.
    std::map<std::string, std::vector<const daily::MonthGroup*>> byYear;
    // A group with year 0 recurs every year. The map sorts digits before letters, so the dated
    // years come first and "Current Year" last.
    for (const auto& g : groups) byYear[g.year ? std::to_string(g.year) : "Current Year"].push_back(&g);
    for (auto& [year, list] : byYear) {
        std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->month < b->month; });
        meta.Key(year.c_str());
        meta.StartObject();
        for (const auto* g : list) {
            meta.Key(daily::monthName(g->month));
            meta.StartArray();
            for (const auto& d : g->days) {
                // Testing both here also means the `dayIcons` lookup below finds an entry and does
                // not insert an empty one. A month whose days are all skipped still gets its empty
                // array.
                if (!built.count(d.archive) || !dayIcons.count(d.picture)) continue;
                meta.StartArray();
                meta.Int(d.date.day);
                meta.String(d.label.c_str());
                meta.String((dayIcons[d.picture] + ".png").c_str());
                meta.EndArray();
            }
            meta.EndArray();
        }
        meta.EndObject();
    }
    meta.EndObject();
    meta.EndObject();
    if (!writeFile(content / "metadata.json", std::string(buf.GetString(), buf.GetSize()) + "\n")) fault("cannot write metadata.json");
    // The credits of every source the puzzles draw on, served beside them.
    std::string credits = content::pictureLicences(o.packages);
    credits += "\nEmoji names and keywords (daily clues) come from the Unicode CLDR annotations, npm package\n"
               "cldr-annotations-full, under this licence:\n\n" +
               readFile(o.packages + "/cldr-annotations-full/LICENSE");
    credits += "\nDefinitions (daily text clues) are adapted from WordNet 3.0, Princeton University, Debian package\n"
               "wordnet-base, under this licence:\n\n" +
               readFile("/usr/share/doc/wordnet-base/copyright");
    if (!writeFile(fs::path(o.tree) / "content/LICENSES.txt", credits)) fault("cannot write LICENSES.txt");

    for (size_t i = 0; i < groups.size(); ++i)
        for (const auto& p : puzzles[i]) {
            counts.puzzles++;
            countLevel(p.level, counts);
        }
    std::set<std::string> pictureNames;
    for (const auto& j : jobs) pictureNames.insert(j.outputPath);
    counts.pictures = static_cast<int>(pictureNames.size());
    // This has to follow the merges above so that the table covers all months; the candidates line
    // is already in front of it.
    counts.filterTable += log.table();

    if (!o.sheets.empty())
        for (size_t i = 0; i < groups.size(); ++i) {
            if (std::find(o.sheetMonths.begin(), o.sheetMonths.end(), groups[i].key) == o.sheetMonths.end()) continue;
            std::vector<SheetPanel> panels;
            for (const auto& p : puzzles[i]) {
                // The label belongs to the calendar day, not the puzzle, so the day is found by
                // its archive name. This relies on the generator making puzzles only for the days
                // it was given.
                const auto calendarDay = std::find_if(groups[i].days.begin(), groups[i].days.end(),
                                               [&](const daily::CalendarDay& d) { return d.archive == p.archive; });
                SheetPanel panel;
                // A dated puzzle's title reads like "14 February 2017" after the archive name; for
                // a yearly one the year is 0 and is left out.
                panel.title = p.archive + "  " + std::to_string(p.date.day) + " " + daily::monthName(p.date.month) +
                              (p.date.year ? " " + std::to_string(p.date.year) : "") + "  -  " + calendarDay->label;
                panel.level = p.level;
                for (const auto& w : p.words) panel.descriptions.push_back(w.describe);
                panels.push_back(std::move(panel));
            }
            renderReviewSheets("Daily puzzles " + groups[i].key, panels, o.cache,
                               (fs::path(o.sheets) / ("daily-" + groups[i].key)).string(), &err);
        }
    return counts;
}

}  // namespace servercontent
