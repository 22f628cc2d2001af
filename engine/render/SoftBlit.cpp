// SoftBlit.cpp: SSE2 everywhere, AVX2 chosen at run time; the blended copy skips or stores
// whole vectors whose pixels are all transparent or all opaque, the common case in sprites.
#include "engine/render/SoftBlit.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set where the x86 intrinsics exist. Without it usesAvx2 reports false and the blends, fills and
// scaling run their one-pixel loops, which use the same formulas.
#define TAVORA_SOFTBLIT_X86 1
#endif

namespace eng::softblit {

namespace {
// The pitch counts bytes, not pixels, so the pointer goes through a byte type before it moves;
// that type follows the constness of T, which lets one template serve source and destination rows.
template <typename T>
T* rowAt(T* base, int pitch, int y) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    // Row and pitch are multiplied as ptrdiff_t, so the product cannot overflow an int on a large
    // surface.
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<ptrdiff_t>(y) * pitch);
}

// One pixel as SDL blends it (its MMX blitter's arithmetic).
inline uint32_t blendPixel(uint32_t s, uint32_t d) {
    // Pixels hold alpha in the top byte and blue in the lowest, with the colour not premultiplied.
    const uint32_t a = s >> 24;
    // Both ends need their own case because the shift by 8 below divides by 256, not 255: at alpha
    // 255 a white source would come out as 254, and at alpha 0 a white destination would be
    // darkened to 254.
    if (a == 0) return d;
    if (a == 255) return s;
    const uint32_t na = 255 - a;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        // Each product is truncated before the sum. Source 200 at alpha 128 over 100 gives (25600
        // >> 8) + (12700 >> 8) = 100 + 49 = 149. The sum stays at 254 or below, so no channel
        // carries into the next one.
        out |= (((sc * a) >> 8) + ((dc * na) >> 8)) << shift;
    }
    const uint32_t da = d >> 24;
    // Alpha takes the same truncating path with 255 in place of the colour factor, so an opaque
    // destination does not stay at 255: alpha 128 over 255 gives 127 + 126 = 253.
    out |= (((a * 255) >> 8) + ((da * na) >> 8)) << 24;
    return out;
}

// The fill's colour premultiplied as SDL does, per channel of a pixel (alpha kept straight).
struct FillTerms {
    // Weight of the destination, 255 minus the fill's alpha; the same for every pixel of the fill.
    uint32_t inva;
    uint32_t p[4];  // b, g, r, a
};
// Worked out once per fill, since the source term never changes. Red 200 at alpha 128 becomes 200
// * 128 / 255 = 100, and the alpha term stays 128.
FillTerms fillTerms(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    FillTerms t;
    t.inva = 255u - a;
    t.p[0] = b * 1u * a / 255, t.p[1] = g * 1u * a / 255, t.p[2] = r * 1u * a / 255, t.p[3] = a;
    return t;
}
// Divides by 255, unlike blendPixel, so the ends need no special case: alpha 0 leaves d as it was
// and alpha 255 gives the fill colour. The two terms are at most inva and a, which add up to 255,
// so a channel cannot carry into its neighbour. An opaque destination stays opaque: at alpha 128,
// 255 * 127 / 255 + 128 = 255.
inline uint32_t fillPixel(uint32_t d, const FillTerms& t) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= ((((d >> (8 * c)) & 0xff) * t.inva / 255) + t.p[c]) << (8 * c);
    return out;
}

// m holds the modulation as b, g, r, a, in the order of the pixel's bytes from the lowest up.
inline uint32_t modulatedPixel(uint32_t s, uint32_t d, const uint32_t m[4]) {
    // The source alpha is modulated first, because both the colour weight and the destination
    // weight have to use the reduced value.
    const uint32_t a = (s >> 24) * m[3] / 255;
    const uint32_t na = 255 - a;
    uint32_t out = (a + (d >> 24) * na / 255) << 24;
    for (int c = 0; c < 3; ++c) {
        // The divisions run left to right and each one truncates, so regrouping them would change
        // results. With source 200, modulation 128 and a = 128: 200 * 128 / 255 = 100, then 100 *
        // 128 / 255 = 50; a destination of 100 adds 100 * 127 / 255 = 49, giving 99.
        const uint32_t sc = ((s >> (8 * c)) & 0xff) * m[c] / 255 * a / 255;
        out |= (sc + ((d >> (8 * c)) & 0xff) * na / 255) << (8 * c);
    }
    return out;
}

#ifdef TAVORA_SOFTBLIT_X86
// Four (or eight) pixels blended, the all-transparent and all-opaque ones picked afterwards.
inline __m128i blend4(__m128i s, __m128i d) {
    // Vector form of blendPixel; it has to give the same bytes, since row ends are finished by the
    // scalar version and a difference would show as a seam.
    const __m128i zero = _mm_setzero_si128();
    // OR-ed into the source factors, this turns the alpha lane's factor into 255, which is the a *
    // 255 of the scalar code, while the colour lanes keep a.
    const __m128i alphaLane = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
    const __m128i ff = _mm_set1_epi16(0xff);
    auto half = [&](__m128i s16, __m128i d16) {
        // Copies each pixel's alpha word over its four channels. XOR with 0xff then gives 255 - a,
        // as a never exceeds 255.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);
        __m128i fs = _mm_or_si128(a, alphaLane), fd = _mm_xor_si128(a, ff);
        // Products reach at most 255 * 255 = 65025, which fits an unsigned 16-bit lane; the shift
        // must therefore be the logical one.
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, fs), 8), _mm_srli_epi16(_mm_mullo_epi16(d16, fd), 8));
    };
    __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    __m128i r = _mm_packus_epi16(lo, hi);
    const __m128i a32 = _mm_srli_epi32(s, 24);
    const __m128i opaque = _mm_cmpeq_epi32(a32, _mm_set1_epi32(255)), clear = _mm_cmpeq_epi32(a32, zero);
    // Opaque pixels take the source and clear ones the destination untouched, replacing the values
    // the shift by 8 would have left one too low.
    r = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, r));
    return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, r));
}

void copyBlendSse2(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h) {
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        const uint32_t* s = rowAt(src, srcPitch, y);
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i a32 = _mm_srli_epi32(sv, 24);
            // Four clear pixels leave the destination neither read nor written.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, zero)) == 0xffff) continue;
            // Four opaque pixels are stored without loading the destination.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, _mm_set1_epi32(255))) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
                continue;
            }
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), blend4(sv, dv));
        }
        // The last zero to three pixels of the row; a full vector here would write past its width.
        for (; x < w; ++x) d[x] = blendPixel(s[x], d[x]);
    }
}

// Two pixels of each 128-bit lane, widened to 16 bits a channel.
__attribute__((target("avx2"))) inline __m256i blendHalf8(__m256i s16, __m256i d16, __m256i alphaLane, __m256i ff) {
    // The shuffles work inside each 128-bit lane, and each lane holds whole pixels, so every pixel
    // still gets its own alpha.
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xff), 0xff);
    __m256i fs = _mm256_or_si256(a, alphaLane), fd = _mm256_xor_si256(a, ff);
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s16, fs), 8), _mm256_srli_epi16(_mm256_mullo_epi16(d16, fd), 8));
}
// Destination times inva, divided by 255 through the multiply by 0x8081 and shifts, plus the
// premultiplied fill. The target attribute compiles just this function for AVX2, so it may run
// only after usesAvx2 has said yes.
__attribute__((target("avx2"))) inline __m256i fillHalf8(__m256i d16, __m256i inva, __m256i mul, __m256i p) {
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(d16, inva), mul), 7), p);
}

// Same result as copyBlendSse2, eight pixels at a time. Call it only when usesAvx2 is true: on a
// processor without AVX2 it would stop on an illegal instruction.
__attribute__((target("avx2"))) void copyBlendAvx2(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch,
                                                   int w, int h) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i alphaLane = _mm256_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0);
    const __m256i ff = _mm256_set1_epi16(0xff);
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        const uint32_t* s = rowAt(src, srcPitch, y);
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
            const __m256i a32 = _mm256_srli_epi32(sv, 24);
            const __m256i clear = _mm256_cmpeq_epi32(a32, zero), opaque = _mm256_cmpeq_epi32(a32, full);
            // The mask is compared as unsigned because all 32 bits are set when every byte
            // matches, which as an int would be -1.
            const unsigned mClear = static_cast<unsigned>(_mm256_movemask_epi8(clear));
            if (mClear == 0xffffffffu) continue;
            if (static_cast<unsigned>(_mm256_movemask_epi8(opaque)) == 0xffffffffu) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), sv);
                continue;
            }
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
            // Unpack and pack both work per 128-bit lane: lo holds pixels 0, 1, 4, 5 and hi holds
            // 2, 3, 6, 7, and the pack puts them back in order without a permute.
            __m256i lo = blendHalf8(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero), alphaLane, ff);
            __m256i hi = blendHalf8(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero), alphaLane, ff);
            __m256i r = _mm256_packus_epi16(lo, hi);
            // The blend picks by the top bit of each byte; the comparison masks are all ones or
            // all zeros over a pixel, so whole pixels are chosen.
            r = _mm256_blendv_epi8(r, sv, opaque);
            r = _mm256_blendv_epi8(r, dv, clear);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), r);
        }
        // Fewer than eight pixels are left, so one step of four is enough: a row of 15 goes as 8,
        // 4 and 3. blend4 sorts out clear and opaque pixels itself.
        if (x + 4 <= w) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), blend4(sv, dv));
            x += 4;
        }
        for (; x < w; ++x) d[x] = blendPixel(s[x], d[x]);
    }
}

// d*inva/255 exactly, for d*inva <= 65535: (x * 0x8081) >> 23.
inline __m128i div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }

// A scaled row, eight gathered pixels at a time (col null: eight in a row, 1:1), every channel
// times its modulation / 255; returns how far it got.
__attribute__((target("avx2"))) int scaleRowAvx2(uint32_t* d, const uint32_t* s, const int* col, int w, const uint32_t m[4]) {
    const __m256i zero = _mm256_setzero_si256();
    // Arguments run from the highest lane down, so each group of four lands as b, g, r, a from the
    // lowest lane, matching an unpacked pixel.
    const __m256i mod = _mm256_set_epi16(static_cast<short>(m[3]), static_cast<short>(m[2]), static_cast<short>(m[1]),
                                         static_cast<short>(m[0]), static_cast<short>(m[3]), static_cast<short>(m[2]),
                                         static_cast<short>(m[1]), static_cast<short>(m[0]), static_cast<short>(m[3]),
                                         static_cast<short>(m[2]), static_cast<short>(m[1]), static_cast<short>(m[0]),
                                         static_cast<short>(m[3]), static_cast<short>(m[2]), static_cast<short>(m[1]),
                                         static_cast<short>(m[0]));
    const __m256i magic = _mm256_set1_epi16(static_cast<short>(0x8081));
    int x = 0;
    // Handles whole groups of eight only; scaleRow carries on from the returned count.
    for (; x + 8 <= w; x += 8) {
        // Loaded one by one: the processor's gather is slower here than plain loads.
        const __m256i p = !col ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)) : _mm256_setr_epi32(static_cast<int>(s[col[x]]), static_cast<int>(s[col[x + 1]]), static_cast<int>(s[col[x + 2]]),
                                            static_cast<int>(s[col[x + 3]]), static_cast<int>(s[col[x + 4]]), static_cast<int>(s[col[x + 5]]),
                                            static_cast<int>(s[col[x + 6]]), static_cast<int>(s[col[x + 7]]));
        // Alpha is scaled like the colours and nothing is premultiplied, so the row can still go
        // through copyBlend.
        const __m256i lo = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), mod), magic), 7);
        const __m256i hi = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), mod), magic), 7);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
}

// The fill has one alpha for all pixels, so there is nothing to test per vector as the blended
// copy does.
void fillBlendSse2(uint32_t* dst, int dstPitch, int w, int h, const FillTerms& t) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i inva = _mm_set1_epi16(static_cast<short>(t.inva));
    const __m128i p = _mm_set_epi16(static_cast<short>(t.p[3]), static_cast<short>(t.p[2]), static_cast<short>(t.p[1]),
                                    static_cast<short>(t.p[0]), static_cast<short>(t.p[3]), static_cast<short>(t.p[2]),
                                    static_cast<short>(t.p[1]), static_cast<short>(t.p[0]));
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            // The two terms add up to 255 at most, so the saturating pack below never clips.
            __m128i lo = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), inva)), p);
            __m128i hi = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), inva)), p);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
        for (; x < w; ++x) d[x] = fillPixel(d[x], t);
    }
}

__attribute__((target("avx2"))) void fillBlendAvx2(uint32_t* dst, int dstPitch, int w, int h, const FillTerms& t) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inva = _mm256_set1_epi16(static_cast<short>(t.inva));
    const __m256i mul = _mm256_set1_epi16(static_cast<short>(0x8081));
    // One pixel's four 16-bit terms packed into 64 bits, blue lowest, and repeated for the four
    // pixels of an unpacked half.
    const __m256i p = _mm256_set1_epi64x(static_cast<long long>(uint64_t(t.p[0]) | uint64_t(t.p[1]) << 16 |
                                                                uint64_t(t.p[2]) << 32 | uint64_t(t.p[3]) << 48));
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
            __m256i r = _mm256_packus_epi16(fillHalf8(_mm256_unpacklo_epi8(dv, zero), inva, mul, p),
                                            fillHalf8(_mm256_unpackhi_epi8(dv, zero), inva, mul, p));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), r);
        }
        for (; x < w; ++x) d[x] = fillPixel(d[x], t);
    }
}

// Four pixels the generic way; every product stays within 16 bits.
void copyModulatedSse2(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h, const uint32_t m[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_set_epi16(static_cast<short>(m[3]), static_cast<short>(m[2]), static_cast<short>(m[1]),
                                      static_cast<short>(m[0]), static_cast<short>(m[3]), static_cast<short>(m[2]),
                                      static_cast<short>(m[1]), static_cast<short>(m[0]));
    // A full select mask here, unlike the 0xff factor of the same name in blend4.
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i ff = _mm_set1_epi16(0xff);
    auto half = [&](__m128i s16, __m128i d16) {
        s16 = div255(_mm_mullo_epi16(s16, mod));  // modulated, alpha too
        // Taken after the modulation, so the weights of source and destination both follow the
        // modulated alpha, as in modulatedPixel.
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);
        // Colour premultiplied; the alpha lane keeps a itself.
        const __m128i pre = div255(_mm_mullo_epi16(s16, a));
        const __m128i sp = _mm_or_si128(_mm_and_si128(alphaLane, s16), _mm_andnot_si128(alphaLane, pre));
        return _mm_add_epi16(sp, div255(_mm_mullo_epi16(d16, _mm_xor_si128(a, ff))));
    };
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        const uint32_t* s = rowAt(src, srcPitch, y);
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            // A clear source stays clear under any modulation and would give back the destination
            // exactly. There is no shortcut for opaque vectors, because the modulation may make
            // them translucent or tint them.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), zero)) == 0xffff) continue;
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
            __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
        for (; x < w; ++x) d[x] = modulatedPixel(s[x], d[x], m);
    }
}

// The init call fills in the processor data the query reads, which matters if this runs before the
// program's constructors have.
bool detectAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

namespace {
bool sse2Only = false;
}

bool usesAvx2() {
#ifdef TAVORA_SOFTBLIT_X86
    // The processor is asked once, at the first call; the limit is kept out of the static so that
    // switching it still takes effect afterwards.
    static const bool avx2 = detectAvx2();
    return avx2 && !sse2Only;
#else
    return false;
#endif
}

// Steers the routines that have both paths to SSE2, so the two can be compared on one machine.
// Passing false gives the choice back to the processor check.
void limitToSse2(bool on) { sse2Only = on; }

// Copies pixels as they are, alpha included, with no blending. Pitches are in bytes and w in
// pixels. Source and destination rows must not overlap, as memcpy requires.
void copyOpaque(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h) {
    // A negative width would turn into a huge size_t in the byte count below.
    if (w <= 0) return;
    for (int y = 0; y < h; ++y) std::memcpy(rowAt(dst, dstPitch, y), rowAt(src, srcPitch, y), static_cast<size_t>(w) * 4);
}

// The plain form of copyBlend, giving the same pixels as the vector versions; it is also what
// copyBlend runs without x86.
void copyBlendScalar(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h) {
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        const uint32_t* s = rowAt(src, srcPitch, y);
        for (int x = 0; x < w; ++x) d[x] = blendPixel(s[x], d[x]);
    }
}

// Blends a straight-alpha source over dst with blendPixel's arithmetic, choosing the path at each
// call.
void copyBlend(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h) {
    if (w <= 0) return;
#ifdef TAVORA_SOFTBLIT_X86
    if (usesAvx2()) copyBlendAvx2(dst, dstPitch, src, srcPitch, w, h);
    else copyBlendSse2(dst, dstPitch, src, srcPitch, w, h);
#else
    copyBlendScalar(dst, dstPitch, src, srcPitch, w, h);
#endif
}

// Tints, fades and blends in one pass at 1:1. It divides by 255 throughout, so an opaque
// destination stays opaque, which copyBlend does not ensure.
void copyModulatedBlend(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h, uint8_t r,
                        uint8_t g, uint8_t b, uint8_t a) {
    // Reordered from r, g, b, a to the byte order of a pixel, so index c goes with a shift of 8 *
    // c.
    const uint32_t m[4] = {b, g, r, a};
#ifdef TAVORA_SOFTBLIT_X86
    copyModulatedSse2(dst, dstPitch, src, srcPitch, w, h, m);
#else
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        const uint32_t* s = rowAt(src, srcPitch, y);
        for (int x = 0; x < w; ++x) d[x] = modulatedPixel(s[x], d[x], m);
    }
#endif
}

namespace {
// SDL's nearest sampling: where each destination column (or row) reads from.
inline int sourceIndex(uint32_t inc, int i) { return static_cast<int>((inc / 2 + static_cast<uint32_t>(i) * inc) >> 16); }

// One scaled row: s read at col[0..w) (col null: s[0..w)), every channel times m / 255 (m all
// 255: as it is).
void scaleRow(uint32_t* d, const uint32_t* s, const int* col, int w, const uint32_t m[4], bool plain, bool avx2) {
    // Modulation by 255 changes nothing, so the multiplications are skipped and pixels are just
    // moved.
    if (plain) {
        if (!col) std::memcpy(d, s, static_cast<size_t>(w) * 4);
        else
            for (int x = 0; x < w; ++x) d[x] = s[col[x]];
        return;
    }
    // Shared by the loops below, each taking over where the one before stopped: with AVX2 a row of
    // 15 goes as 8, 4 and 1 by 1 for the last 3.
    int x = 0;
#ifdef TAVORA_SOFTBLIT_X86
    if (avx2) x = scaleRowAvx2(d, s, col, w, m);
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_set_epi16(static_cast<short>(m[3]), static_cast<short>(m[2]), static_cast<short>(m[1]),
                                      static_cast<short>(m[0]), static_cast<short>(m[3]), static_cast<short>(m[2]),
                                      static_cast<short>(m[1]), static_cast<short>(m[0]));
    for (; x + 4 <= w; x += 4) {
        // The intrinsic takes the highest lane first, hence the descending indices.
        const __m128i p = !col ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x))
                               : _mm_set_epi32(static_cast<int>(s[col[x + 3]]), static_cast<int>(s[col[x + 2]]),
                                               static_cast<int>(s[col[x + 1]]), static_cast<int>(s[col[x]]));
        const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), mod));
        const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), mod));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
#else
    (void)avx2;
#endif
    // Ends the row with the same truncating division the vector loops reproduce, or does all of it
    // without x86.
    for (; x < w; ++x) {
        const uint32_t p = col ? s[col[x]] : s[x];
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) out |= (((p >> (8 * c)) & 0xff) * m[c] / 255) << (8 * c);
        d[x] = out;
    }
}
}  // namespace

// Overwrites the whole destination with the scaled, modulated source; nothing is blended, and
// alpha is modulated along with the colours.
void scaleModulated(uint32_t* dst, int dstPitch, int dstW, int dstH, const uint32_t* src, int srcPitch, int srcW,
                    int srcH, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Keeps zero out of the divisions and negative sizes out of the unsigned casts.
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return;
    // Source step per destination pixel in 16.16 fixed point; the shift holds source sizes up to
    // 65535. Sampling starts half a step in: 4 pixels onto 8 give a step of 32768 and columns 0,
    // 0, 1, 1, 2, 2, 3, 3. The step is truncated, so 10 onto 3 reads columns 1, 4 and 8. The index
    // stays below the source size.
    const uint32_t incx = (static_cast<uint32_t>(srcW) << 16) / static_cast<uint32_t>(dstW);
    const uint32_t incy = (static_cast<uint32_t>(srcH) << 16) / static_cast<uint32_t>(dstH);
    // Kept between calls to save the allocation, and one per thread, so two threads can scale at
    // the same time.
    thread_local std::vector<int> column;
    column.resize(static_cast<size_t>(dstW));
    // Every row reads the same columns, so they are worked out once.
    for (int x = 0; x < dstW; ++x) column[static_cast<size_t>(x)] = sourceIndex(incx, x);
    const bool plain = r == 255 && g == 255 && b == 255 && a == 255;
    const uint32_t m[4] = {b, g, r, a};
    const bool avx2 = usesAvx2();
    for (int y = 0; y < dstH; ++y)
        scaleRow(rowAt(dst, dstPitch, y), rowAt(src, srcPitch, sourceIndex(incy, y)), column.data(), dstW, m, plain, avx2);
}

// Draws the w x h window at (x0, y0) of a picture scaled to fullW x fullH. dst points at the
// window's first pixel, not the picture's. The window must lie inside the full size, or the
// sampling would read past the source.
void scaleModulatedOnto(uint32_t* dst, int dstPitch, int fullW, int fullH, int x0, int y0, int w, int h, const uint32_t* src,
                        int srcPitch, int srcW, int srcH, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool blend) {
    if (fullW <= 0 || fullH <= 0 || srcW <= 0 || srcH <= 0 || w <= 0 || h <= 0) return;
    // The step comes from the full size, not the window, so a picture drawn in pieces samples the
    // same pixels as one drawn whole.
    const uint32_t incx = (static_cast<uint32_t>(srcW) << 16) / static_cast<uint32_t>(fullW);
    const uint32_t incy = (static_cast<uint32_t>(srcH) << 16) / static_cast<uint32_t>(fullH);
    thread_local std::vector<int> column;
    thread_local std::vector<uint32_t> line;
    column.resize(static_cast<size_t>(w));
    line.resize(static_cast<size_t>(w));
    // Offset by x0 to keep the window in step with the full picture: 4 columns onto 8 with x0 = 2
    // and w = 3 read columns 1, 1, 2.
    for (int x = 0; x < w; ++x) column[static_cast<size_t>(x)] = sourceIndex(incx, x0 + x);
    // Columns 1:1 (a bake of the size alone, tinted here): read in a row.
    const bool unitX = fullW == srcW;
    const int* col = unitX ? nullptr : column.data();
    const bool plain = r == 255 && g == 255 && b == 255 && a == 255;
    const uint32_t m[4] = {b, g, r, a};
    const bool avx2 = usesAvx2();
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        // With columns 1:1 the step is exactly 65536 and the index equals the position, so moving
        // the row pointer by x0 replaces the column table.
        const uint32_t* s = rowAt(src, srcPitch, sourceIndex(incy, y0 + y)) + (unitX ? x0 : 0);
        if (!blend) {
            scaleRow(d, s, col, w, m, plain, avx2);
            continue;
        }
        // Scaled into a scratch row first, because the blend still needs the destination's old
        // pixels.
        scaleRow(line.data(), s, col, w, m, plain, avx2);
        // The modulated row is blended with copyBlend's shift by 8, not copyModulatedBlend's
        // division: alpha 128 over an opaque pixel leaves 253 here and 255 there. With one row the
        // pitches play no part.
        copyBlend(d, dstPitch, line.data(), w * 4, w, 1);
    }
}

// Stores argb as given, alpha included, over whatever was there.
void fillOpaque(uint32_t* dst, int dstPitch, int w, int h, uint32_t argb) {
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        int x = 0;
#ifdef TAVORA_SOFTBLIT_X86
        const __m128i v = _mm_set1_epi32(static_cast<int>(argb));
        // Four stores a turn cut the loop overhead on wide fills; a row of 23 goes as 16, 4 and 3.
        for (; x + 16 <= w; x += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 8), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 12), v);
        }
        for (; x + 4 <= w; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), v);
#endif
        for (; x < w; ++x) d[x] = argb;
    }
}

// The plain form of fillBlend, with the same terms and the same pixels as its vector versions.
void fillBlendScalar(uint32_t* dst, int dstPitch, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const FillTerms t = fillTerms(r, g, b, a);
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        for (int x = 0; x < w; ++x) d[x] = fillPixel(d[x], t);
    }
}

// Blends one straight-alpha colour over the area; the colour is premultiplied once, before the
// path is chosen, so every path starts from the same rounded terms.
void fillBlend(uint32_t* dst, int dstPitch, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (w <= 0) return;
    const FillTerms t = fillTerms(r, g, b, a);
#ifdef TAVORA_SOFTBLIT_X86
    if (usesAvx2()) fillBlendAvx2(dst, dstPitch, w, h, t);
    else fillBlendSse2(dst, dstPitch, w, h, t);
#else
    for (int y = 0; y < h; ++y) {
        uint32_t* d = rowAt(dst, dstPitch, y);
        for (int x = 0; x < w; ++x) d[x] = fillPixel(d[x], t);
    }
#endif
}

}  // namespace eng::softblit
