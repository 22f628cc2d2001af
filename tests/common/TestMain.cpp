// TestMain.cpp: the main of every test program. The engine's workers stop before main returns:
// at exit a worker still loading a library (libcurl's first use brings up OpenSSL) could register
// an exit handler that runs before ours and tears that library down under it.
#include <gtest/gtest.h>

#include "engine/core/Lifetime.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    eng::Lifetime::shutdown();
    return rc;
}
