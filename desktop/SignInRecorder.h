// SignInRecorder.h: the headless program's recording platform with the sign-in handed to the
// desktop side, so a test can run the real device flow against a server while every other
// call stays recorded and scripted.
#pragma once
#include "platform/RecordingPlatform.h"

class SignInRecorder : public RecordingPlatform {
public:
    // signIn answers connectFB, fbLogout and isFBConnected (not owned); the calls are still
    // recorded.
    explicit SignInRecorder(PlatformSide* signIn) : signIn_(signIn) {}

    void connectFB() override;
    void fbLogout() override;
    bool isFBConnected() override;

private:
    PlatformSide* signIn_;
};
