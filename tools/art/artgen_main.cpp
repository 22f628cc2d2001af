// artgen_main.cpp: draws every frame and picture of the art manifest at one content scale,
// packs the frames into their atlases and writes the resource folder (or the common files).
#include "tools/art/AtlasPacker.h"
#include "tools/art/Canvas.h"
#include "tools/art/ImageIO.h"
#include "tools/art/Manifest.h"
#include "tools/art/Painters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace art;

namespace {

// Turns command-line options and a manifest into rendered frames, then into contact sheets, atlas
// pages with plists, and standalone image files. The manifest, palette and font are loaded before
// the worker threads start, and the jobs are filtered by the common flag. Each job is rendered
// once into a list of surfaces that runs parallel to the job list, so one index links a job to its
// picture in all later steps. Those steps only borrow the surfaces, and main frees them at the
// end, before it chooses the exit code.
struct Options {
    std::string manifest, palette, font, out, contact, stamp;
    double scale = 1.0;
    bool common = false;
    int threads = 0;
};

// Fills the options from the arguments and returns false on an unknown option or an incomplete
// set. Manifest, palette and font are required, while either an output or a contact folder is
// enough, so a run can produce contact sheets alone.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the following argument by advancing i, so the loop doesn't read a value as an
        // option. At the end of the list it yields an empty string, which leaves a required path
        // empty and fails the final check.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--manifest") o.manifest = next();
        else if (a == "--palette") o.palette = next();
        else if (a == "--font") o.font = next();
        else if (a == "--out") o.out = next();
        else if (a == "--scale") o.scale = std::atof(next().c_str());
        else if (a == "--common") o.common = true;
        else if (a == "--contact") o.contact = next();
        else if (a == "--threads") o.threads = std::atoi(next().c_str());
        else if (a == "--stamp") o.stamp = next();
        else { std::fprintf(stderr, "artgen: unknown option %s\n", a.c_str()); return false; }
    }
    return !o.manifest.empty() && !o.palette.empty() && !o.font.empty() && (!o.out.empty() || !o.contact.empty());
}

// Draws one job on a new surface that the caller must destroy. A job with pixelsW set ignores the
// content scale and is painted in pixel units. Otherwise the size is rounded to whole pixels with
// a minimum of one, so a width of 33 at scale 0.5 gives 16.5 and then 17.
cairo_surface_t* render(const Job& job, double scale) {
    bool fixed = job.pixelsW > 0;
    int pw = fixed ? job.pixelsW : std::max(1, int(std::lround(job.w * scale)));
    int ph = fixed ? job.pixelsH : std::max(1, int(std::lround(job.h * scale)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(s);
    Job j = job;
    if (fixed) { j.w = pw; j.h = ph; }
    // The factor comes from the rounded size rather than from scale, so the painted area fills the
    // surface exactly; in the fixed case it is 1.
    cairo_scale(cr, pw / j.w, ph / j.h);
    paint(cr, j);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

// Calls f once for each index below n and returns after all workers have joined, so f may capture
// the caller's locals by reference. Calls overlap and finish in no set order, so f must write only
// to its own slot or to atomics. The thread count must be at least 1, or nothing runs.
template <class F>
void parallelFor(size_t n, int threads, F f) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to a single thread, and a thread stops when
            // the number it draws reaches n.
            for (size_t i; (i = next++) < n;) f(i);
        });
    for (auto& t : pool) t.join();
}

// Contact sheets: every frame on a grid with its name (one sheet, and the same split into pages
// small enough to look at), and one strip per frame run.
void writeContact(const std::vector<Job>& jobs, const std::vector<cairo_surface_t*>& images,
                  const std::string& dir) {
    const int cell = 180, label = 26, cols = 12, pageRows = 6;
    // The lambdas below draw through this shared pointer, so it must be set to the current sheet
    // or strip before they are called.
    cairo_t* cr = nullptr;
    // Paints 12-pixel checks behind a frame so its transparent parts show. Squares at the right
    // and bottom are cut to fit: a 172-pixel area ends with a 4-pixel column.
    auto checker = [&](double x, double y, double w, double h) {
        for (int yy = 0; yy < h; yy += 12)
            for (int xx = 0; xx < w; xx += 12) {
                bool dark = ((xx / 12) + (yy / 12)) % 2;
                cairo_set_source_rgb(cr, dark ? 0.55 : 0.65, dark ? 0.58 : 0.68, dark ? 0.62 : 0.72);
                cairo_rectangle(cr, x + xx, y + yy, std::min(12.0, w - xx), std::min(12.0, h - yy));
                cairo_fill(cr);
            }
    };
    // Centres a picture in a square box, shrinking it if needed but never enlarging it. A 336 by
    // 168 picture in a 168 box gets k = 0.5, becomes 168 by 84 and sits 42 pixels down.
    auto place = [&](cairo_surface_t* img, double x, double y, double box) {
        double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
        double k = std::min(1.0, std::min(box / w, box / h));
        cairo_save(cr);
        cairo_translate(cr, x + (box - w * k) / 2, y + (box - h * k) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    // Draws the jobs from index from up to, but not including, to. The row count rounds up, so 25
    // frames in 12 columns take 3 rows.
    auto sheet = [&](size_t from, size_t to, const std::string& path) {
        int rows = int((to - from + cols - 1) / cols);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols * cell, rows * (cell + label));
        cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (size_t k = from; k < to; ++k) {
            double x = double((k - from) % cols) * cell, y = double((k - from) / cols) * (cell + label);
            checker(x + 4, y + 4, cell - 8, cell - 8);
            place(images[k], x + 6, y + 6, cell - 12);
            drawText(cr, jobs[k].name, x + cell / 2.0, y + cell + label / 2.0 - 2, 13, rgb(20, 20, 20), nullptr, 0, cell - 6);
        }
        cairo_destroy(cr);
        writeImage(s, path);
        cairo_surface_destroy(s);
    };
    sheet(0, jobs.size(), dir + "/all-frames.png");
    // A page holds 12 * 6 = 72 frames, so 100 jobs give one page with indices 0 to 71 and a second
    // with 72 to 99.
    const size_t perPage = size_t(cols) * pageRows;
    for (size_t p = 0; p * perPage < jobs.size(); ++p) {
        char name[64];
        std::snprintf(name, sizeof name, "/page-%02zu.png", p + 1);
        sheet(p * perPage, std::min(jobs.size(), (p + 1) * perPage), dir + name);
    }

    // Groups the indices of multi-frame jobs by their shared pattern. Within a strip the frames
    // keep the order of the job list.
    std::map<std::string, std::vector<size_t>> runs;
    for (size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].last > jobs[i].first) runs[jobs[i].pattern].push_back(i);
    for (const auto& [pattern, idx] : runs) {
        const int box = 140;
        cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(idx.size()) * box, box + label);
        cr = cairo_create(strip);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (size_t k = 0; k < idx.size(); ++k) {
            checker(k * box + 2, 2, box - 4, box - 4);
            place(images[idx[k]], k * box + 4, 4, box - 8);
            drawText(cr, std::to_string(jobs[idx[k]].index), k * box + box / 2.0, box + label / 2.0 - 2, 14, rgb(20, 20, 20));
        }
        cairo_destroy(cr);
        std::string file = pattern;
        // Replaces characters that are awkward in a file name, so walk_%02d.png becomes
        // walk__02d_png.
        for (char& c : file) if (c == '%' || c == '/' || c == ' ' || c == '.') c = '_';
        writeImage(strip, dir + "/run-" + file + ".png");
        cairo_surface_destroy(strip);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: artgen --manifest M --palette P --font TTF --scale S --out DIR "
                             "[--common] [--contact DIR] [--threads N] [--stamp FILE]\n");
        return 2;
    }
    Manifest m;
    if (!m.load(o.manifest)) { std::fprintf(stderr, "artgen: %s\n", m.error().c_str()); return 1; }
    if (!loadPalette(o.palette)) { std::fprintf(stderr, "artgen: cannot read palette %s\n", o.palette.c_str()); return 1; }
    if (!loadArtFont(o.font)) { std::fprintf(stderr, "artgen: cannot load font %s\n", o.font.c_str()); return 1; }
    // Zero, negative or non-numeric thread options fall back to the hardware count, which may be
    // reported as 0, hence the minimum of 2.
    int threads = o.threads > 0 ? o.threads : std::max(2u, std::thread::hardware_concurrency());

    std::vector<Job> jobs;
    for (const auto& j : m.jobs())
        if (j.common == o.common) jobs.push_back(j);
    // Checking the painters before rendering stops the run before any picture is drawn or written.
    for (const auto& j : jobs)
        if (!hasPainter(j.draw)) { std::fprintf(stderr, "artgen: %s: no painter '%s'\n", j.name.c_str(), j.draw.c_str()); return 1; }

    // Sized up front so that each worker stores into its own element and the vector never grows
    // while threads use it.
    std::vector<cairo_surface_t*> images(jobs.size(), nullptr);
    parallelFor(jobs.size(), threads, [&](size_t i) { images[i] = render(jobs[i], o.scale); });

    int failures = 0;
    if (!o.contact.empty()) {
        std::vector<Job> frames;
        std::vector<cairo_surface_t*> frameImages;
        // A common run shows only atlas frames on its contact sheets, while other runs also show
        // the standalone pictures.
        for (size_t i = 0; i < jobs.size(); ++i)
            if (!jobs[i].atlas.empty() || !o.common) { frames.push_back(jobs[i]); frameImages.push_back(images[i]); }
        writeContact(frames, frameImages, o.contact);
    }
    if (!o.out.empty()) {
        // Atlases, one page each.
        const int pad = 2;
        std::vector<std::string> atlases = m.atlases();
        std::atomic<int> atlasFailures{0};
        parallelFor(atlases.size(), threads, [&](size_t a) {
            std::vector<PackItem> items;
            // Items carry the surface pointers made above, so packing doesn't render anything
            // again.
            for (size_t i = 0; i < jobs.size(); ++i)
                if (jobs[i].atlas == atlases[a]) items.push_back({jobs[i].name, images[i]});
            // The manifest's atlas list isn't filtered by the common flag, so an atlas may have no
            // frames in this run.
            if (items.empty()) return;
            PackResult r = packFrames(items, m.atlasMax(), pad);
            if (!r.ok) {
                std::fprintf(stderr, "artgen: atlas %s does not fit in %d px\n", atlases[a].c_str(), m.atlasMax());
                ++atlasFailures;
                return;
            }
            cairo_surface_t* page = composePage(items, r, pad);
            std::string png = atlases[a] + ".png";
            // The plist gets the bare PNG name because both files go into the same folder. If the
            // page can't be written, the plist is not attempted.
            if (!writeImage(page, o.out + "/" + png) ||
                !writeText(o.out + "/" + atlases[a] + ".plist", atlasPlist(items, r, png)))
                ++atlasFailures;
            cairo_surface_destroy(page);
            std::printf("atlas %-8s %4zu frames  %4d x %4d px\n", atlases[a].c_str(), items.size(), r.width, r.height);
        });
        failures += atlasFailures;
        // Pictures loaded as files of their own.
        std::atomic<int> fileFailures{0};
        parallelFor(jobs.size(), threads, [&](size_t i) {
            if (!jobs[i].atlas.empty()) return;
            if (!writeImage(images[i], o.out + "/" + jobs[i].name)) ++fileFailures;
        });
        failures += fileFailures;
    }
    for (auto* s : images) cairo_surface_destroy(s);
    if (failures) return 1;
    // The stamp is written only after a run without counted failures, so its presence can stand
    // for finished output.
    if (!o.stamp.empty()) writeText(o.stamp, "ok\n");
    return 0;
}
