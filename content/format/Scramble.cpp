// Scramble.cpp: the level-file scrambling transform.
#include "content/format/Scramble.h"

#include <array>

#include "content/ScrambleParams.h"

namespace content {

namespace {

using namespace scramble_params;

// The key repeats every kCycle bytes; a block of eight cycles is a whole number of words, so
// the loop over it is a plain exclusive-or the compiler turns into vector instructions.
constexpr size_t kCycle = static_cast<size_t>((kBound - kStart) / kStep + 1);
constexpr size_t kBlock = kCycle * 8;

constexpr std::array<unsigned char, kBlock> keyBlock() {
    std::array<unsigned char, kBlock> key{};
    int k = kStart;
    for (size_t i = 0; i < kBlock; ++i) {
        key[i] = static_cast<unsigned char>(k + kOffset);
        k += kStep;
        if (k > kBound) k = kStart;
    }
    return key;
}

constexpr std::array<unsigned char, kBlock> kKey = keyBlock();

}  // namespace

void scrambleInPlace(char* bytes, size_t size) {
    auto* p = reinterpret_cast<unsigned char*>(bytes);
    size_t i = 0;
    for (; i + kBlock <= size; i += kBlock)
        for (size_t j = 0; j < kBlock; ++j) p[i + j] ^= kKey[j];
    for (size_t j = 0; i + j < size; ++j) p[i + j] ^= kKey[j];
}

void scrambleInPlace(std::string& bytes) { scrambleInPlace(bytes.data(), bytes.size()); }

std::string scrambled(std::string_view bytes) {
    std::string out(bytes);
    scrambleInPlace(out);
    return out;
}

}  // namespace content
