// PixelJobs.cpp: a batch of frame writes split by rows between this thread and one worker.
#include "engine/render/PixelJobs.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/render/SoftBlit.h"

namespace eng {

namespace {

// Below this many pixels a batch is not worth handing a band over.
constexpr int64_t kSplitPixels = 400000;
constexpr int kBin = 32;  // rows a bin, for finding where half the pixels lie

// Moves a pixel pointer down by whole rows. The pitch is in bytes, so the step is made on a byte
// pointer, const whenever T is.
template <class T>
T* rowsOn(T* p, int pitch, int rows) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + static_cast<ptrdiff_t>(rows) * pitch);
}

}  // namespace

// The worker exists only once run() has split a batch. Jobs still queued are not drawn here, so
// run() has to come first if their pixels matter.
PixelJobs::~PixelJobs() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

int PixelJobs::available() {
    const char* env = std::getenv("TAVORA_RENDER_THREADS");
    if (env && std::strcmp(env, "1") == 0) return 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the cores this process is allowed to use, not those of the machine; if that cannot be
    // read, one thread is assumed.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set) >= 2 ? 2 : 1;
}

void PixelJobs::setThreads(int n) {
    // Queued jobs go first: with one thread push() draws at once, and would otherwise overtake
    // jobs queued earlier.
    run();
    threads_ = std::clamp(n, 1, 2);
}

void PixelJobs::push(const PixelJob& j) {
    if (j.w <= 0 || j.h <= 0) return;
    if (threads_ == 1) {
        runBand(&j, 1, j.y, j.y + j.h);
        return;
    }
    jobs_.push_back(j);
    pixels_ += int64_t(j.w) * j.h;
}

void PixelJobs::pushTriangles(PixelJob j, const softtri::Corner* corners, int cornerCount, const int* idx, int indexCount) {
    if (j.w <= 0 || j.h <= 0) return;
    j.kind = PixelJob::Kind::Triangles;
    // Offsets are kept rather than pointers, because the vectors may move their storage as later
    // jobs are added. The indices count from the job's own first corner, where runBand() starts
    // its corner pointer.
    j.firstCorner = static_cast<uint32_t>(corners_.size()), j.cornerCount = static_cast<uint32_t>(cornerCount);
    j.firstIndex = static_cast<uint32_t>(indices_.size()), j.indexCount = static_cast<uint32_t>(indexCount);
    corners_.insert(corners_.end(), corners, corners + cornerCount);
    indices_.insert(indices_.end(), idx, idx + indexCount);
    if (threads_ == 1) {
        runBand(&j, 1, j.y, j.y + j.h);
        // Nothing else can be using this storage: setThreads() emptied the queue before switching
        // to one thread, and jobs are not queued in that mode.
        corners_.clear();
        indices_.clear();
        return;
    }
    jobs_.push_back(j);
    // Rasterising costs some times a copy's pixel.
    pixels_ += int64_t(j.w) * j.h * 4;
}

void PixelJobs::run() {
    if (jobs_.empty()) return;
    int top = jobs_.front().y, bottom = top;
    for (const PixelJob& j : jobs_) top = std::min(top, j.y), bottom = std::max(bottom, j.y + j.h);
    // A small batch, or one spanning fewer than 64 rows, is drawn whole on this thread.
    if (pixels_ < kSplitPixels || bottom - top < 2 * kBin) {
        runBand(jobs_.data(), jobs_.size(), top, bottom);
    } else {
        // The row above which half the pixels lie.
        std::vector<int64_t> bins(static_cast<size_t>((bottom - top + kBin - 1) / kBin), 0);
        for (const PixelJob& j : jobs_)
            for (int y = j.y; y < j.y + j.h;) {
                // A job is cut at the bin edges so that each bin gets its own share: with top at
                // 0, a job over rows 20 to 70 adds 12, 32 and 6 rows to bins 0, 1 and 2.
                const int bin = (y - top) / kBin, end = std::min(j.y + j.h, top + (bin + 1) * kBin);
                bins[static_cast<size_t>(bin)] += int64_t(end - y) * j.w;
                y = end;
            }
        int split = top;
        for (int64_t sum = 0; split < bottom && sum * 2 < pixels_; split += kBin) sum += bins[static_cast<size_t>((split - top) / kBin)];
        // The split moves by whole bins and can pass the end: 100 rows make 4 bins, which reach
        // 128.
        split = std::min(split, bottom);
        // Started by the first batch that is split, then kept waiting for later ones.
        if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bandTop_ = split, bandBottom_ = bottom;
            pending_ = true;
        }
        wake_.notify_one();
        // This thread draws the rows above the split while the worker draws those from it down, so
        // the two never write the same row.
        runBand(jobs_.data(), jobs_.size(), top, split);
        std::unique_lock<std::mutex> lock(mutex_);
        // The worker reads the jobs, corners and indices without the lock, so they must not be
        // cleared before its band is done.
        done_.wait(lock, [this] { return !pending_; });
        ++splitRuns_;
    }
    jobs_.clear();
    corners_.clear();
    indices_.clear();
    pixels_ = 0;
}

void PixelJobs::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The condition is tested under the lock, so a wake-up sent before the wait begins is not
        // lost and a spurious one does nothing.
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        const int top = bandTop_, bottom = bandBottom_;
        lock.unlock();
        // The jobs are not touched by the other thread until this band is done.
        runBand(jobs_.data(), jobs_.size(), top, bottom);
        lock.lock();
        // Cleared only after the band is drawn, since this is what run() waits for.
        pending_ = false;
        done_.notify_one();
    }
}

// Draws the part of each job that falls in rows top to bottom, in queue order. It changes no
// member, so both threads can run it over the same arrays. For a job over rows 10 to 50 and a band
// from 32 to 100, from is 32, skip is 22 and rows is 18.
void PixelJobs::runBand(const PixelJob* jobs, size_t count, int top, int bottom) const {
    for (size_t k = 0; k < count; ++k) {
        const PixelJob& j = jobs[k];
        const int from = std::max(j.y, top), to = std::min(j.y + j.h, bottom);
        if (to <= from) continue;
        const int skip = from - j.y, rows = to - from;
        uint32_t* d = rowsOn(j.dst, j.dstPitch, skip);
        switch (j.kind) {
            case PixelJob::Kind::FillOpaque: softblit::fillOpaque(d, j.dstPitch, j.w, rows, j.argb); break;
            case PixelJob::Kind::FillBlend: softblit::fillBlend(d, j.dstPitch, j.w, rows, j.r, j.g, j.b, j.a); break;
            case PixelJob::Kind::CopyOpaque:
                softblit::copyOpaque(d, j.dstPitch, rowsOn(j.src, j.srcPitch, skip), j.srcPitch, j.w, rows);
                break;
            case PixelJob::Kind::CopyBlend:
                softblit::copyBlend(d, j.dstPitch, rowsOn(j.src, j.srcPitch, skip), j.srcPitch, j.w, rows);
                break;
            case PixelJob::Kind::Triangles: {
                const softtri::Corner* corners = corners_.data() + j.firstCorner;
                const int* idx = indices_.data() + j.firstIndex;
                const int ni = static_cast<int>(j.indexCount);
                // Corners are in frame coordinates, so the band is applied as a clip area instead
                // of by moving them.
                const softtri::Area within{j.x, from, j.w, rows};
                if (j.once) {
                    // No pixel twice: each run blended straight onto the frame.
                    struct Target {
                        uint8_t* frame;
                        int pitch;
                        const PixelJob* job;
                    } target{reinterpret_cast<uint8_t*>(j.frame), j.dstPitch, &j};
                    softtri::drawTextured(j.texture, corners, idx, ni, within, [](void* ctx, int x, int y, const uint32_t* run, int n) {
                        auto* f = static_cast<Target*>(ctx);
                        // Here x and y count from the frame's first pixel, not from the job's
                        // corner as the outer d does.
                        uint32_t* d = reinterpret_cast<uint32_t*>(f->frame + static_cast<ptrdiff_t>(y) * f->pitch) + x;
                        softblit::copyModulatedBlend(d, f->pitch, run, n * 4, n, 1, f->job->r, f->job->g, f->job->b, f->job->a);
                    }, &target);
                } else {
                    // Over each other: the last triangle's pixels, as SDL leaves them unblended, then blended.
                    thread_local std::vector<uint32_t> scratch;
                    // The buffer is one per thread, so both bands can fill theirs at once. Zeroing
                    // it clears what an earlier job left.
                    scratch.assign(static_cast<size_t>(j.w) * rows, 0u);
                    softtri::drawTextured(j.texture, corners, idx, ni, within, scratch.data());
                    softblit::copyModulatedBlend(d, j.dstPitch, scratch.data(), j.w * 4, j.w, rows, j.r, j.g, j.b, j.a);
                }
                break;
            }
            case PixelJob::Kind::ScaleModulated:
                // The full size is passed unclipped and only the starting row moves by skip, so
                // both bands work from the same scale.
                softblit::scaleModulatedOnto(d, j.dstPitch, j.fullW, j.fullH, j.x0, j.y0 + skip, j.w, rows, j.src, j.srcPitch, j.srcW,
                                             j.srcH, j.r, j.g, j.b, j.a, j.blend);
                break;
        }
    }
}

}  // namespace eng
