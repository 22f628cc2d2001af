// outside_numbers_test.cpp: numbers from property lists, atlases and particle files that lie
// outside what the engine can hold are clamped or refused, never undefined behaviour.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/nodes/ParticleSystem.h"
#include "engine/services/Plist.h"

using namespace eng;

namespace {
// Feeds extreme or malformed numbers to the property list reader and to the code that uses its
// values. Most tests wrap one piece of XML in a one-key dictionary, parse it, and then read it
// back through the typed getters or build a particle configuration from it. Bad input has three
// outcomes: the whole document is refused, the caller's default is returned, or the value is
// clamped.
PlistValue dictWith(const std::string& key, const std::string& valueXml) {
    return Plist::parse("<plist><dict><key>" + key + "</key>" + valueXml + "</dict></plist>");
}
}  // namespace

TEST(OutsideNumbers, PlistNumbersSaturateOrAreRefused) {
    struct Case {
        const char* xml;
        bool parses;
        int64_t asInt;
        float asFloat;
    } cases[] = {
        {"<real>1e300</real>", true, INT64_MAX, 0.5f},   // float cannot hold it: the default
        {"<real>-1e300</real>", true, INT64_MIN, 0.5f},
        {"<real>12.75</real>", true, 12, 12.75f},
        {"<real>1e400</real>", false, 0, 0.5f},            // reads as infinity: malformed
        {"<real>nan</real>", false, 0, 0.5f},
        {"<string>1e300</string>", true, INT64_MAX, 0.5f},
        {"<string>inf</string>", true, -7, 0.5f},           // not a finite number: the default
        {"<integer>9223372036854775807</integer>", true, INT64_MAX, 9.223372e18f},
    };
    for (const Case& c : cases) {
        PlistValue d = dictWith("v", c.xml);
        // One malformed number spoils the whole document: the result isn't a dictionary, so there
        // is no value to read and the expected numbers of such a case go unused.
        ASSERT_EQ(d.isDict(), c.parses) << c.xml;
        if (!c.parses) continue;
        // The defaults -7 and 0.5 differ from the values written in the XML, so seeing one proves
        // that the getter fell back.
        EXPECT_EQ(d["v"].asInt(-7), c.asInt) << c.xml;
        EXPECT_FLOAT_EQ(d["v"].asFloat(0.5f), c.asFloat) << c.xml;
    }
}

TEST(OutsideNumbers, AtlasGeometryMustBeFinite) {
    float x = 1, y = 2, w = 3, h = 4;
    // The last entry is finite but still refused, so there is an upper limit as well as a check
    // for nan and infinity.
    for (const char* bad : {"{{nan,0},{10,10}}", "{{0,0},{inf,10}}", "{{0,0},{10,-5}}", "{{0,0},{1e30,10}}"}) {
        EXPECT_FALSE(parsePlistRect(bad, x, y, w, h)) << bad;
        EXPECT_EQ(w, 3) << "outputs untouched on refusal: " << bad;
    }
    EXPECT_TRUE(parsePlistRect("{{2,4},{30,40}}", x, y, w, h));
    EXPECT_EQ(w, 30);
    EXPECT_FALSE(parsePlistPoint("{nan,1}", x, y));
    EXPECT_TRUE(parsePlistPoint("{1.5,-2}", x, y));
    // A point may be negative, unlike the size of a rectangle.
    EXPECT_EQ(y, -2);
}

TEST(OutsideNumbers, PlistCharacterReferencesStayUnicode) {
    PlistValue d = dictWith("s", "<string>a&#xD800;b&#x110000;c&#0;d&#x1F600;</string>");
    ASSERT_TRUE(d.isDict());
    // A lone surrogate, a value above 0x10FFFF and zero each become U+FFFD. The literal is split
    // because b, c and d are hex digits and would otherwise be read as part of the escape before
    // them.
    EXPECT_EQ(d["s"].asString(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d\xF0\x9F\x98\x80");
}

TEST(OutsideNumbers, ParticleFilesCannotAskForHugePools) {
    struct Case {
        const char* value;
        int want;
    } cases[] = {{"<real>2e9</real>", 10000}, {"<real>1e300</real>", 10000}, {"<real>-5</real>", 0},
                 {"<integer>250</integer>", 250}, {"<string>lots</string>", 100}};
    for (const Case& c : cases) {
        // 1e300 first saturates as an integer and is then cut to 10000; text that is no number
        // gives the default of 100.
        ParticleConfig cfg = ParticleConfig::fromPlist(dictWith("maxParticles", c.value));
        EXPECT_EQ(cfg.maxParticles, c.want) << c.value;
    }
    ParticleConfig huge;
    // Setting the field directly bypasses fromPlist, so the system has to apply the limit itself.
    huge.maxParticles = 2000000000;
    Ptr<ParticleSystem> p = ParticleSystem::createWithConfig(huge, nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getTotalParticles(), 10000);
    // Every float field is finite whatever the file says.
    ParticleConfig f = ParticleConfig::fromPlist(dictWith("speed", "<real>1e300</real>"));
    EXPECT_TRUE(std::isfinite(f.speed));
}
