// WebPages.cpp: static page content.
#include "server/core/WebPages.h"

#include "server/core/Html.h"

namespace srv {

Reply handleLicensePage(ServerContext&, const Request&) {
    return htmlPage(200, "Terms of Use",
                    "<p>Tavora is a crossword game. These terms explain what we keep about you and why.</p>"
                    "<h2>What we keep</h2><ul>"
                    "<li>Your game progress (coins, categories, daily puzzles) when you sign in to save it.</li>"
                    "<li>The e-mail address and password hash of your account, if you make one.</li>"
                    "<li>Messages you send to support and ratings you give.</li></ul>"
                    "<h2>Your rights</h2><p>You can see, download and delete everything we hold about you on "
                    "the account page at any time. Deleting the account removes it for good.</p>"
                    "<h2>Age</h2><p>By agreeing you confirm that you are over the age of 16.</p>"
                    "<p><a href=\"/account\">Your account</a></p>");
}

Reply handleAdConsentPage(ServerContext&, const Request&) {
    return htmlPage(200, "Advertising Partners",
                    "<p>The desktop game shows only its own house promotions; no advertising network receives "
                    "your data.</p><ul><li>Tavora house promotions (shown by the game itself)</li></ul>"
                    "<p>You can change your choice at any time under Data Settings in the game.</p>");
}

Reply handleMoreAppsPage(ServerContext& ctx, const Request& req) {
    const std::string scheme = htmlEscape(ctx.cfg.moreAppsScheme);
    auto it = req.query.find("app");
    const std::string self = it == req.query.end() ? "" : it->second;
    struct App {
        const char* id;
        const char* name;
        const char* blurb;
    };
    static const App apps[] = {
        {"com.tavora.crossword", "Tavora Crossword", "Picture crosswords, a new puzzle every day."},
        {"com.tavora.wordsearch", "Tavora Word Search", "Find the hidden words in themed grids."},
        {"com.tavora.sudoku", "Tavora Sudoku", "Classic number puzzles from easy to fiendish."},
    };
    std::string list = "<ul class=\"apps\">";
    for (const App& a : apps) {
        if (self == a.id) continue;  // the game does not advertise itself
        list += "<li><a href=\"" + scheme + ":market://details?id=" + htmlEscape(a.id) + "\"><b>" +
                htmlEscape(a.name) + "</b></a><br>" + htmlEscape(a.blurb) + "</li>";
    }
    list += "</ul><p><a href=\"" + scheme + ":back\">Back to the game</a></p>";
    return htmlPage(200, "More Games", list);
}

Reply handleFollowPage(ServerContext&, const Request&) {
    return htmlPage(200, "Follow Tavora",
                    "<p>Thank you for following us! New categories and daily puzzles are announced here "
                    "first.</p><p><a href=\"/more-apps\">Our other games</a></p>");
}

Reply handleLikePage(ServerContext&, const Request&) {
    return htmlPage(200, "Like Tavora",
                    "<p>Thank you for liking Tavora! Tell us what you think on the "
                    "<a href=\"/rate\">rating page</a>.</p>");
}

}  // namespace srv
