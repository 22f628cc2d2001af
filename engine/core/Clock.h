// Clock.h: frame time and wall-clock time, real (desktop) or virtual (headless, tests).
//
// now() is monotonic seconds used for frame deltas. wallTime() is epoch seconds; every date or
// timestamp the game reads goes through it. On the virtual clock both move only by advance()
// (the director advances it by each frame's dt in mainLoop(dt)); setWallTime and advanceWall
// move the wall clock alone, so a test can set the date without running frames.
#pragma once

namespace eng {

class Clock {
public:
    static Clock& getInstance();

    // Switching keeps now() and wallTime() continuous (a date set before carries over).
    void setVirtual(bool v);
    bool isVirtual() const { return virtual_; }

    double now() const;
    // Virtual clock only: moves frame time and wall time forward by s (s > 0).
    void advance(double s);

    double wallTime() const;
    // Sets the virtual wall clock; on the real clock it sets an offset from the system time.
    void setWallTime(double epoch);
    void advanceWall(double s);

private:
    Clock();
    double realNow() const;
    static double systemWall();

    bool virtual_ = false;
    double virtualNow_ = 0;
    double virtualWall_ = 0;
    double wallOffset_ = 0;  // real clock: added to the system time
    double epochStart_ = 0;  // steady-clock origin
};

}  // namespace eng
