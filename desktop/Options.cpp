// Options.cpp: flag parsing for the desktop program.
#include "desktop/Options.h"

#include <charconv>
#include <filesystem>

namespace {

// Turns command-line arguments into an Options value and supplies the usage text and the fallback
// resource folder. parseOptions walks the arguments once, fills the fields as flags appear and
// stops at the first mistake with a message, so a repeated value flag keeps its last value.
// parseSize serves its --size flag: it splits at the first x or X and needs a whole number on both
// sides.
bool parseSize(const std::string& v, int& w, int& h) {
    size_t x = v.find_first_of("xX");
    if (x == std::string::npos) return false;
    // The number must use up the whole text and lie in 1 to 16384. "640x1136" passes; "640x" fails
    // on the empty half, "640x10x2" because reading stops at the second x, and "0x5" on the range.
    auto num = [](const std::string& s, int& out) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return !s.empty() && ec == std::errc() && p == s.data() + s.size() && out >= 1 && out <= 16384;
    };
    return num(v.substr(0, x), w) && num(v.substr(x + 1), h);
}

}  // namespace

// out is reset first, so nothing from an earlier parse survives. After a failure it still holds
// the flags read up to that point; error is written only on failure.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options();
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool inlineValue = false;
        size_t eq = flag.find('=');
        // Only arguments starting with "--" are split, and at the first '=', so "--data-dir=/a=b"
        // keeps "/a=b" as its value.
        if (flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            inlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            // The next argument is taken as it stands, even if it begins with "--", and i moves
            // past it so the loop does not read it as a flag.
            value = args[++i];
            return true;
        };
        // Goes by the '=' and not by the text after it, so "--headless=" is refused as well.
        auto noValue = [&]() -> bool {
            if (inlineValue) error = flag + " takes no value";
            return !inlineValue;
        };
        if (flag == "--headless") {
            if (!noValue()) return false;
            out.headless = true;
        } else if (flag == "--help" || flag == "-h") {
            if (!noValue()) return false;
            out.help = true;
        } else if (flag == "--real-downloads") {
            if (!noValue()) return false;
            out.realDownloads = true;
        } else if (flag == "--real-sign-in") {
            if (!noValue()) return false;
            out.realSignIn = true;
        } else if (flag == "--full-redraw") {
            if (!noValue()) return false;
            out.fullRedraw = true;
        } else if (flag == "--engine-test") {
            if (!noValue()) return false;
            out.engineTest = true;
        } else if (flag == "--version") {
            if (!noValue()) return false;
            out.version = true;
        } else if (flag == "--script") {
            if (!takeValue()) return false;
            // "--script=" gets this far with an empty value. An empty script means standard input
            // in Options, so it is refused here instead of quietly becoming the default.
            if (value.empty()) {
                error = "--script needs a file";
                return false;
            }
            out.script = value;
        } else if (flag == "--data-dir") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataDir = value;
        } else if (flag == "--resources") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--resources needs a folder";
                return false;
            }
            out.resources = value;
        } else if (flag == "--seed") {
            if (!takeValue()) return false;
            // The field is unsigned 32-bit, so "-1" and 4294967296 are both errors, and "12a"
            // fails because reading stops before the end.
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), out.seed);
            if (value.empty() || ec != std::errc() || p != value.data() + value.size()) {
                error = "--seed needs a number from 0 to 4294967295, not '" + value + "'";
                return false;
            }
            // Tells "--seed 0" apart from no seed at all, as both leave seed at 0.
            out.hasSeed = true;
        } else if (flag == "--size") {
            if (!takeValue()) return false;
            if (!parseSize(value, out.width, out.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels (e.g. 640x1136), not '" + value + "'";
                return false;
            }
            out.sizeGiven = true;
        } else {
            error = "unknown option '" + args[i] + "'";
            return false;
        }
    }
    return true;
}

// The text is written by hand: a flag added to parseOptions, or a new default size in Options,
// needs its line changed here too.
std::string usageText(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "  --headless          no window: virtual clock, commands from --script or standard input,\n"
           "                      one JSON answer line per command on standard output\n"
           "  --script FILE       read automation commands from FILE\n"
           "  --data-dir DIR      writable folder (settings, downloads); default $XDG_DATA_HOME/tavora\n"
           "  --seed N            seed every random stream\n"
           "  --size WxH          frame size in pixels (default 640x1136, shrunk to fit the desktop)\n"
           "  --resources DIR     resource folder (default: the build's resources)\n"
           "  --engine-test       run the engine's test scene instead of the game\n"
           "  --full-redraw       draw every frame whole instead of only what changed\n"
           "  --real-downloads    headless: file downloads really fetch from the configured server\n"
           "                      (and are still listed by `calls`)\n"
           "  --real-sign-in      headless: log in and out through the configured game server's\n"
           "                      device sign-in (links the browser would open are listed by `links`)\n"
           "  --help              this text\n"
           "  --version           the program's version\n";
}

std::string defaultResourceDir(const std::string& exePath) {
    std::error_code ec;
#ifdef TAVORA_RESOURCE_DIR
    // The error_code form does not throw: a folder that cannot be examined counts as absent, and
    // the path beside the program is used.
    if (std::filesystem::is_directory(TAVORA_RESOURCE_DIR, ec)) return TAVORA_RESOURCE_DIR;
#endif
    std::filesystem::path exe(exePath);
    // "/opt/t/bin/game" gives "/opt/t/resources", and a bare "game" gives "../resources". The path
    // is tidied as text only, and nothing checks that the folder exists.
    std::filesystem::path dir = exe.has_parent_path() ? exe.parent_path() : std::filesystem::path(".");
    return (dir / ".." / "resources").lexically_normal().string();
}
