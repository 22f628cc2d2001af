// SettingsBench.cpp: one settings write + flush (median, p99, longest) over 10,000 writes,
// beside bare SQLite WAL commits with the same PRAGMAs, measured in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/SettingsStore.h"

namespace {

constexpr int kWrites = 10000;

// One benchmark's figures, times in microseconds. set stays false until summarise() fills the
// result, so main() can tell a benchmark that ran from one left out by a filter.
struct Result {
    double median = 0, p99 = 0, max = 0;
    int over2ms = 0;
    unsigned long checkpoints = 0;
    bool set = false;
};
// Globals because a benchmark function returns nothing: they carry the figures over to the table
// main() prints once all runs are done.
Result g_store, g_bare, g_bareAuto;

std::string freshDir() {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/tavora-bench-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    return d ? std::string(d) : std::string("/tmp");
}

using Clock = std::chrono::steady_clock;

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Sorts the caller's samples in place, so their time order is lost, and needs at least one sample.
// With 10,000 samples the median is element 5000 and p99 is element 9900, which leaves 99 samples
// above it in the order.
Result summarise(std::vector<double>& t, benchmark::State& state) {
    std::sort(t.begin(), t.end());
    Result r;
    // Each comparison adds 0 or 1; a write of exactly 2000 microseconds is not counted.
    for (double v : t) r.over2ms += v > 2000.0;
    r.median = t[t.size() / 2];
    r.p99 = t[size_t(double(t.size()) * 0.99)];
    r.max = t.back();
    r.set = true;
    state.counters["median_us"] = r.median;
    state.counters["p99_us"] = r.p99;
    state.counters["max_us"] = r.max;
    state.counters["over_2ms"] = r.over2ms;
    return r;
}

// The value cycles over a few hundred keys, as a game's settings do.
std::string keyFor(int i) { return "key." + std::to_string(i % 300); }

void BM_SettingsWriteFlush(benchmark::State& state) {
    std::string dir = freshDir();
    std::vector<double> times;
    times.reserve(kWrites);
    unsigned long checkpoints = 0;
    for (auto _ : state) {
        eng::SettingsStore store;
        store.open(dir + "/settings.db");
        for (int i = 0; i < kWrites; ++i) {
            auto t0 = Clock::now();
            store.setIntegerForKey(keyFor(i), i);
            store.flush();
            times.push_back(us(Clock::now() - t0));
        }
        // Outside the timed span, so the wait adds nothing to any write's sample. The count is
        // copied out here because the store is destroyed when this pass of the loop ends.
        store.waitForCheckpoints(10000);
        checkpoints = store.checkpointCount();
    }
    g_store = summarise(times, state);
    g_store.checkpoints = checkpoints;
    state.counters["checkpoints"] = double(checkpoints);
    std::filesystem::remove_all(dir);
}

// Bare SQLite: the same PRAGMAs, one INSERT OR REPLACE per transaction. autoCheckpoint is
// SQLite's own page threshold (0 = none, the WAL only grows).
void bareRun(benchmark::State& state, int autoCheckpoint, Result& out) {
    std::string dir = freshDir();
    std::vector<double> times;
    times.reserve(kWrites);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open((dir + "/bare.db").c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_wal_autocheckpoint(db, autoCheckpoint);
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                     " value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *begin, *put, *commit;
        sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr);
        // Keys repeat after 300 writes, so from i = 300 on each put replaces a row and the table
        // stays at 300 rows.
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, 2, ?2)", -1, &put,
                           nullptr);
        sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
        for (int i = 0; i < kWrites; ++i) {
            std::string k = keyFor(i);
            auto t0 = Clock::now();
            sqlite3_step(begin);
            sqlite3_reset(begin);
            // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. That holds
            // because k outlives the step below, and the next pass binds its own key before
            // stepping again.
            sqlite3_bind_text(put, 1, k.data(), int(k.size()), SQLITE_STATIC);
            sqlite3_bind_int(put, 2, i);
            sqlite3_step(put);
            // A statement has to be reset before new values can be bound to it; without this the
            // next pass's binds would fail.
            sqlite3_reset(put);
            sqlite3_step(commit);
            sqlite3_reset(commit);
            times.push_back(us(Clock::now() - t0));
        }
        // Statements go first: sqlite3_close refuses with SQLITE_BUSY while any is still open.
        sqlite3_finalize(begin);
        sqlite3_finalize(put);
        sqlite3_finalize(commit);
        sqlite3_close(db);
    }
    out = summarise(times, state);
    std::filesystem::remove_all(dir);
}

void BM_BareSqliteCommit(benchmark::State& state) { bareRun(state, 0, g_bare); }
// At 1000 pages the commit that takes the WAL to the threshold runs the checkpoint itself, so that
// cost lands in its own sample and shows in the longest time.
void BM_BareSqliteCommitAutoCheckpoint(benchmark::State& state) { bareRun(state, 1000, g_bareAuto); }

}  // namespace

// One iteration already makes all 10,000 writes; left to choose, the library could repeat the body
// and mix several runs into one set of samples.
BENCHMARK(BM_SettingsWriteFlush)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteCommit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteCommitAutoCheckpoint)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter may have skipped either benchmark, and the ratios below would then divide by a
    // median that is still 0.
    if (g_store.set && g_bare.set) {
        std::printf("\nsettings write+flush over %d writes (microseconds):\n", kWrites);
        std::printf("  %-40s median %7.2f  p99 %7.2f  longest %8.2f\n", "SettingsStore (checkpoint worker)",
                    g_store.median, g_store.p99, g_store.max);
        std::printf("  %-40s median %7.2f  p99 %7.2f  longest %8.2f\n", "bare SQLite WAL commit, no checkpoint",
                    g_bare.median, g_bare.p99, g_bare.max);
        if (g_bareAuto.set)
            std::printf("  %-40s median %7.2f  p99 %7.2f  longest %8.2f\n",
                        "bare SQLite WAL commit, auto-checkpoint", g_bareAuto.median, g_bareAuto.p99, g_bareAuto.max);
        // Above 1 the store is slower: medians of 30 and 20 microseconds print as 1.50.
        std::printf("  ratio store/bare: median %.2f, p99 %.2f\n", g_store.median / g_bare.median,
                    g_store.p99 / g_bare.p99);
        std::printf("  checkpoints run by the worker during the writes: %lu\n", g_store.checkpoints);
        std::printf("  longest main-thread stall while checkpoints ran: %.3f ms (%d of %d writes over 2 ms)\n",
                    g_store.max / 1000.0, g_store.over2ms, kWrites);
        if (g_bareAuto.set)
            std::printf("  (SQLite's own auto-checkpoint on the main thread: longest %.3f ms, %d writes over 2 ms)\n",
                        g_bareAuto.max / 1000.0, g_bareAuto.over2ms);
    }
    return 0;
}
