// OpenUrl.h: hands web and store links to the system; refuses every other kind of link.
#pragma once
#include <string>
#include <vector>

namespace eng {

class OpenUrl {
public:
    // http(s) with a host, or a store link (market://, itms-apps://, itms-appss://).
    static bool isAllowed(const std::string& url);
    // Opens an allowed link (SDL_OpenURL in a window; recorded headless, see
    // MessageBox::setHeadless). Returns false for a refused link or when the system fails.
    static bool open(const std::string& url);

    // Links opened while headless, oldest first.
    static std::vector<std::string> recorded();
    static void clearRecorded();
};

}  // namespace eng
