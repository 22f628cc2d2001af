// PngRowReader.cpp: zlib inflates the IDAT chunks a row at a time (libdeflate, the whole-image
// decoder's inflater, cannot stop and go on), each row is unfiltered against the one before it.
#include "engine/render/PngRowReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/render/PngDecoder.h"

namespace eng {

namespace {
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
}  // namespace

struct PngRowReader::Inflater {
    z_stream s{};
    bool live = false;
    ~Inflater() {
        if (live) inflateEnd(&s);
    }
};

struct PngRowReader::Mark {
    Inflater z;
    size_t pos = 0, chunkLeft = 0;
    int row = 0, width = 0;
    std::vector<uint8_t> prev;
};

PngRowReader::PngRowReader() : z_(new Inflater) {}
PngRowReader::~PngRowReader() = default;

size_t PngRowReader::markBytes(int width) { return (size_t(1) << 15) + 8192 + size_t(width) * 4; }

bool PngRowReader::open(const uint8_t* data, size_t size) {
    uint32_t w = 0, h = 0;
    // Up to the first image data: the chunks that would make libpng convert the pixels come
    // before it.
    const bool known = PngDecoder::walkChunks(data, size, w, h, [&](size_t at, uint32_t len) {
        data_ = data, size_ = size;
        pos_ = at, chunkLeft_ = len;
        return false;
    });
    if (!known || w == 0 || h == 0 || w > uint32_t(PngDecoder::kMaxSide) || h > uint32_t(PngDecoder::kMaxSide)) {
        data_ = nullptr;
        return false;
    }
    w_ = static_cast<int>(w), h_ = static_cast<int>(h);
    if (!data_ || chunkLeft_ < 2) return false;
    // The zlib header read here, the stream inflated raw: the trailing Adler-32 of the rows is
    // never checked (a fifth of the time), damaged data still fails the inflate or the filters.
    const uint8_t cmf = data_[pos_], flg = data_[pos_ + 1];
    if ((cmf & 0x0f) != 8 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20)) return false;
    pos_ += 2, chunkLeft_ -= 2;
    if (z_->live) inflateEnd(&z_->s);
    z_->s = z_stream{};
    z_->live = inflateInit2(&z_->s, -15) == Z_OK;
    if (!z_->live) return false;
    const size_t stride = size_t(w_) * 4;
    raw_.assign(stride + 1, 0);
    prev_.assign(stride, 0);
    out_.assign(size_t(w_), 0);
    row_ = 0;
    return true;
}

bool PngRowReader::feed() {
    // The current chunk is used up: on to the next, which must be an IDAT too.
    size_t off = pos_ + 4;  // past the CRC
    if (off + 12 > size_) return false;
    const uint32_t len = be32(data_ + off);
    if (len > size_ - off - 12 || std::memcmp(data_ + off + 4, "IDAT", 4) != 0) return false;
    pos_ = off + 8, chunkLeft_ = len;
    return true;
}

const uint32_t* PngRowReader::next() {
    if (!readRow()) return nullptr;
    const uint8_t* cur = prev_.data();
    // R,G,B,A bytes to ARGB8888 on a little-endian machine.
    for (int x = 0; x < w_; ++x) {
        uint32_t v;
        std::memcpy(&v, cur + size_t(x) * 4, 4);
        out_[size_t(x)] = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
    }
    return out_.data();
}

bool PngRowReader::skip() { return readRow(); }

bool PngRowReader::readRow() {
    if (!data_ || !z_->live || row_ >= h_) return false;
    z_stream& s = z_->s;
    s.next_out = raw_.data();
    s.avail_out = static_cast<uInt>(raw_.size());
    while (s.avail_out > 0) {
        while (chunkLeft_ == 0)
            if (!feed()) return false;
        s.next_in = const_cast<Bytef*>(data_ + pos_);
        s.avail_in = static_cast<uInt>(chunkLeft_);
        const int rc = inflate(&s, Z_NO_FLUSH);
        const size_t used = chunkLeft_ - s.avail_in;
        pos_ += used, chunkLeft_ -= used;
        if (rc == Z_STREAM_END && s.avail_out > 0) return false;
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && chunkLeft_ == 0)) return false;
    }
    const size_t stride = prev_.size();
    uint8_t* cur = raw_.data() + 1;
    if (!PngDecoder::unfilterRow(raw_[0], cur, prev_.data(), stride)) return false;
    std::memcpy(prev_.data(), cur, stride);
    ++row_;
    return true;
}

std::shared_ptr<const PngRowReader::Mark> PngRowReader::mark() const {
    if (!z_->live) return nullptr;
    auto m = std::make_shared<Mark>();
    if (inflateCopy(&m->z.s, const_cast<z_stream*>(&z_->s)) != Z_OK) return nullptr;
    m->z.live = true;
    m->pos = pos_, m->chunkLeft = chunkLeft_, m->row = row_, m->width = w_;
    m->prev = prev_;
    return m;
}

bool PngRowReader::resume(const Mark& m) {
    if (!data_ || m.width != w_ || m.row > h_ || m.pos + m.chunkLeft > size_) return false;
    if (z_->live) inflateEnd(&z_->s);
    z_->live = inflateCopy(&z_->s, const_cast<z_stream*>(&m.z.s)) == Z_OK;
    if (!z_->live) return false;
    pos_ = m.pos, chunkLeft_ = m.chunkLeft, row_ = m.row;
    prev_ = m.prev;
    return true;
}

}  // namespace eng
