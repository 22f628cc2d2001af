// Clock.cpp: steady_clock for frame time, system_clock for wall time; virtual counters headless.
#include "engine/core/Clock.h"

#include <chrono>

namespace eng {

// Serves frame time and wall time from the system clocks or from two stored counters. now() and
// wallTime() pick the source by virtual_, and setVirtual() rebases whichever side takes over so
// that neither jumps.
Clock& Clock::getInstance() {
    static Clock c;
    return c;
}

Clock::Clock() { epochStart_ = realNow(); }

double Clock::realNow() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count() - epochStart_;
}

double Clock::systemWall() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Clock::setVirtual(bool v) {
    if (v == virtual_) return;
    if (v) {
        virtualNow_ = realNow();
        virtualWall_ = systemWall() + wallOffset_;
    } else {
        // If real time reads 10 and virtual time 4, the origin moves up by 6, so realNow() carries
        // on from 4.
        epochStart_ += realNow() - virtualNow_;
        wallOffset_ = virtualWall_ - systemWall();
    }
    virtual_ = v;
}

double Clock::now() const { return virtual_ ? virtualNow_ : realNow(); }

void Clock::advance(double s) {
    // Written as !(s > 0) so that NaN is refused too.
    if (!virtual_ || !(s > 0)) return;
    virtualNow_ += s;
    virtualWall_ += s;
}

double Clock::wallTime() const { return virtual_ ? virtualWall_ : systemWall() + wallOffset_; }

void Clock::setWallTime(double epoch) {
    if (virtual_)
        virtualWall_ = epoch;
    else
        wallOffset_ = epoch - systemWall();
}

void Clock::advanceWall(double s) {
    if (virtual_)
        virtualWall_ += s;
    else
        wallOffset_ += s;
}

}  // namespace eng
