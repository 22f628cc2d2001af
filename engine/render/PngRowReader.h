// PngRowReader.h: a PNG file's rows one at a time (8-bit RGBA files, all of the game's art), so
// a large sheet is never held whole while it is resampled or cut into bands; marks let a later
// read start part-way down the image without inflating the rows above.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class PngRowReader {
public:
    // The reader's state before one row: enough to go on from there in the same file's bytes.
    struct Mark;

    PngRowReader();
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    // Reads the header of the file's bytes (kept alive by the caller while reading); false when
    // they are not an 8-bit RGBA, non-interlaced PNG without colour-space chunks (those go to
    // the general decoder) or the sides are zero or above the decoder's limit.
    bool open(const uint8_t* data, size_t size);
    int width() const { return w_; }
    int height() const { return h_; }
    // The row next() gives next.
    int row() const { return row_; }
    // The next row as ARGB8888 (valid until the next call); null at the end or when the data
    // is damaged.
    const uint32_t* next();
    // The next row read but not converted (a row above the part wanted); false as next() null.
    bool skip();
    // The state before row(), for a later reader of the same bytes.
    std::shared_ptr<const Mark> mark() const;
    // Goes on from a mark of the same file (after open); false if it does not fit.
    bool resume(const Mark& m);
    // Bytes a mark holds (the inflater's window and one row).
    static size_t markBytes(int width);

private:
    bool feed();
    bool readRow();  // the next row inflated and unfiltered into raw_
    struct Inflater;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t chunkLeft_ = 0;  // compressed bytes left in the current IDAT chunk
    size_t pos_ = 0;        // next compressed byte
    int w_ = 0, h_ = 0, row_ = 0;
    std::unique_ptr<Inflater> z_;
    std::vector<uint8_t> raw_, prev_;  // the filtered row being read, the last unfiltered one
    std::vector<uint32_t> out_;
};

}  // namespace eng
