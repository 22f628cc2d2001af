// Scramble.cpp: the level-file scrambling transform.
#include "content/format/Scramble.h"

#include "content/ScrambleParams.h"

namespace content {

void scrambleInPlace(char* bytes, size_t size) {
    using namespace scramble_params;
    int k = kStart;
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ static_cast<unsigned char>(k + kOffset));
        k += kStep;
        if (k > kBound) k = kStart;
    }
}

void scrambleInPlace(std::string& bytes) { scrambleInPlace(bytes.data(), bytes.size()); }

std::string scrambled(std::string_view bytes) {
    std::string out(bytes);
    scrambleInPlace(out);
    return out;
}

}  // namespace content
