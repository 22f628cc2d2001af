// DeviceSignIn.h: the desktop's sign-in to the game server in place of the phone's social
// login: ask for a device code, open the link page in the browser, poll until the player has
// approved it, and keep the {uid, atkn} it hands out.
#pragma once
#include <functional>
#include <string>

class DeviceSignIn {
public:
    enum class Outcome {
        SignedIn,
        Denied,       // the player refused the link in the browser
        Expired,      // nobody approved it in time (or the code was already used)
        Unreachable,  // no usable answer from the server
    };
    // uid and atkn are set for SignedIn only.
    using Done = std::function<void(Outcome outcome, const std::string& uid, const std::string& atkn)>;

    ~DeviceSignIn();
    // Starts a sign-in against the game server at base (ending in "/"): the link page opens in
    // the browser. While one is waiting for approval, another start opens the same page again
    // (and the new done replaces the old). Everything happens on the main thread.
    void start(const std::string& base, Done done);
    void cancel();
    bool active() const { return active_; }
    // The page the player was sent to ("" until the server gave one).
    const std::string& link() const { return link_; }

    // What the player is told when a sign-in ends without an account ("" for SignedIn).
    static std::string failureMessage(Outcome outcome);

    // The kept login, in <writable>/account.json (owner-only permissions: the token is what
    // lets this device sign in again, as the phone keeps its login).
    static bool loadSaved(std::string& uid, std::string& atkn);
    static bool save(const std::string& uid, const std::string& atkn);
    static void forget();
    // Tells the server to end the kept login (and its sessions), then forgets it.
    static void revokeSaved(const std::string& base);

private:
    void poll();
    void schedulePoll();
    void finish(Outcome outcome, const std::string& uid = "", const std::string& atkn = "");

    std::string base_, deviceCode_, link_;
    double interval_ = 5;
    double deadline_ = 0;  // wall-clock seconds
    Done done_;
    bool active_ = false;
    unsigned serial_ = 0;  // replies of a dropped sign-in are ignored
};
