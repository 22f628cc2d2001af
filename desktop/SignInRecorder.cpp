// SignInRecorder.cpp: record, then forward.
#include "desktop/SignInRecorder.h"

// Records each call in the base class first, then forwards it to signIn_, whose answer is the one
// isFBConnected returns.
void SignInRecorder::connectFB() {
    RecordingPlatform::connectFB();
    signIn_->connectFB();
}

void SignInRecorder::fbLogout() {
    RecordingPlatform::fbLogout();
    signIn_->fbLogout();
}

bool SignInRecorder::isFBConnected() {
    RecordingPlatform::isFBConnected();
    return signIn_->isFBConnected();
}
