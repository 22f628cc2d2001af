// PixelJobs.h: the compositor's fills and copies onto the frame, queued in order and then run
// over two bands of the frame's rows at once, one on this thread and one on a worker, when a
// batch is large enough to be worth a second core. Each band runs every job clipped to its
// rows, in order, so the pixels are those of running the jobs one after the other.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/render/SoftTriangles.h"

namespace eng {

struct PixelJob {
    // Triangles: textured triangles of one colour blended onto the frame (see pushTriangles).
    enum class Kind : uint8_t { FillOpaque, FillBlend, CopyOpaque, CopyBlend, ScaleModulated, Triangles };
    Kind kind = Kind::FillOpaque;
    uint32_t* dst = nullptr;  // the frame pixel at (x, y)
    int dstPitch = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the frame pixels it writes
    const uint32_t* src = nullptr;   // copies: the source pixel for (x, y); scaled: the region's first
    int srcPitch = 0;
    int srcW = 0, srcH = 0;            // scaled: the source region
    int fullW = 0, fullH = 0, x0 = 0, y0 = 0;  // scaled: the whole picture, and where the part starts in it
    uint32_t argb = 0;                 // opaque fills
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool blend = false;  // scaled: blended onto the frame
    // Triangles: the frame's first pixel, the texture, and where the corners and indices are
    // kept; once: no pixel is covered twice (each run blended as it comes).
    uint32_t* frame = nullptr;
    softtri::Texture texture;
    uint32_t firstCorner = 0, cornerCount = 0, firstIndex = 0, indexCount = 0;
    bool once = false;
};

class PixelJobs {
public:
    PixelJobs() = default;
    ~PixelJobs();
    PixelJobs(const PixelJobs&) = delete;
    PixelJobs& operator=(const PixelJobs&) = delete;

    // Threads to use (1: every job runs as it is queued).
    void setThreads(int n);
    int threads() const { return threads_; }
    // Queues a job (runs it at once with one thread).
    void push(const PixelJob& j);
    // Queues textured triangles over the frame pixels (x, y, w, h) of j, blended with j's colour;
    // the corners and indices are copied.
    void pushTriangles(PixelJob j, const softtri::Corner* corners, int cornerCount, const int* idx, int indexCount);
    bool empty() const { return jobs_.empty(); }
    // Runs what is queued, in order; the frame has every job's pixels after it.
    void run();
    // Batches run on two threads so far, for tests.
    uint64_t splitRuns() const { return splitRuns_; }
    // The threads a frame may draw on here: two where this process may use two cores, unless
    // TAVORA_RENDER_THREADS=1.
    static int available();

private:
    void runBand(const PixelJob* jobs, size_t count, int top, int bottom) const;
    void workerLoop();

    std::vector<PixelJob> jobs_;
    std::vector<softtri::Corner> corners_;
    std::vector<int> indices_;
    int64_t pixels_ = 0;
    int threads_ = 1;
    uint64_t splitRuns_ = 0;
    // The worker: a band to run, handed over under the lock.
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    bool stop_ = false;
    bool pending_ = false;
    int bandTop_ = 0, bandBottom_ = 0;
};

}  // namespace eng
