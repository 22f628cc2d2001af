// Scramble.cpp: the level-file scrambling transform.
#include "content/format/Scramble.h"

#include "content/ScrambleParams.h"

namespace content {

void scrambleInPlace(std::string& bytes) {
    using namespace scramble_params;
    int k = kStart;
    for (char& c : bytes) {
        c = static_cast<char>(static_cast<unsigned char>(c) ^ static_cast<unsigned char>(k + kOffset));
        k += kStep;
        if (k > kBound) k = kStart;
    }
}

std::string scrambled(std::string_view bytes) {
    std::string out(bytes);
    scrambleInPlace(out);
    return out;
}

}  // namespace content
