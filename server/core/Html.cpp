// Html.cpp: page frame and cookie helpers.
#include "server/core/Html.h"

namespace srv {

std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

Reply htmlPage(int status, const std::string& title, const std::string& body) {
    Reply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<title>" + htmlEscape(title) + " - Tavora</title><style>"
             "body{font-family:sans-serif;max-width:36em;margin:2em auto;padding:0 1em;color:#2b2b2b;"
             "background:#fafafa;line-height:1.5}"
             "h1{color:#4d4d4d;font-size:1.6em}h2{font-size:1.2em;margin-top:1.6em}form h2{margin-top:0}"
             "form{background:#fff;border:1px solid #ddd;border-radius:8px;padding:1em;margin:1em 0}"
             "label{display:block;margin:.6em 0 .2em}"
             "input[type=email],input[type=password],input[type=text],textarea{width:100%;box-sizing:border-box;"
             "padding:.5em;border:1px solid #bbb;border-radius:4px;font-size:1em}"
             "button{background:#76bd22;color:#fff;border:0;border-radius:6px;padding:.6em 1.4em;font-size:1em;"
             "margin-top:.8em;cursor:pointer}button.danger{background:#c0392b}button.secondary{background:#8a8a8a}"
             ".msg{padding:.6em 1em;border-radius:6px;background:#eef7e4}.err{background:#fbe3e1}"
             "code.big{font-size:1.6em;letter-spacing:.1em}ul.apps li{margin:.6em 0}"
             "</style></head><body>\n<h1>" + htmlEscape(title) + "</h1>\n" + body + "\n</body></html>\n";
    // The pages load nothing from elsewhere and run no script.
    r.headers.emplace_back("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
    r.headers.emplace_back("X-Frame-Options", "DENY");
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

std::map<std::string, std::string> parseCookies(const std::string& header) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(start, end - start);
        size_t b = part.find_first_not_of(' ');
        if (b != std::string::npos) part = part.substr(b);
        size_t eq = part.find('=');
        if (eq != std::string::npos && eq > 0) out.emplace(part.substr(0, eq), part.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

std::string cookieLine(const std::string& name, const std::string& value, int64_t maxAgeSeconds, bool secure) {
    return name + "=" + value + "; Path=/; Max-Age=" + std::to_string(maxAgeSeconds) + "; HttpOnly;" +
           (secure ? " Secure;" : "") + " SameSite=Lax";
}

}  // namespace srv
