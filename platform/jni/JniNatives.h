// JniNatives.h: the bridge class's native methods. Each converts its arguments on the calling
// Java thread and queues its handler onto the engine's main thread.
#pragma once
#include <functional>
#include <string>

namespace jni_natives {

// Called on the main thread after each delivered callback with its method name and its first
// string and int arguments (tests check order and thread).
using Probe = std::function<void(const char* method, const std::string& text, int number)>;
void setDeliveryProbe(Probe probe);

}  // namespace jni_natives
