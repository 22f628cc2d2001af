// JniPlatform.cpp: the bridge class's static methods called through JNI, with the thread's own
// JNIEnv, local references freed after each call, and Java exceptions logged and cleared.
#include "platform/jni/JniPlatform.h"

#include <cstdio>

#include "platform/jni/JniStrings.h"

namespace {

// A Java string argument, freed when the call returns (a long-running native frame such as
// the game's frame loop would otherwise fill the local reference table).
class LocalString {
public:
    // toJava returns a new local reference or null, and this object owns it from here on. The env
    // must be non-null and belong to the current thread, which is why the callers test env()
    // before they build one.
    LocalString(JNIEnv* env, const std::string& s) : env_(env), s_(JniPlatform::toJava(env, s)) {}
    ~LocalString() {
        // NewString gives null when it fails, and then there is no reference to free.
        if (s_) env_->DeleteLocalRef(s_);
    }
    // A copy would delete the same local reference twice.
    LocalString(const LocalString&) = delete;
    LocalString& operator=(const LocalString&) = delete;
    // The callers still write static_cast<jstring>: callVoid deduces its argument types, so a bare
    // LocalString would reach the variadic JNI call as a class object instead of as a reference.
    operator jstring() const { return s_; }

private:
    JNIEnv* env_;
    jstring s_;
};

}  // namespace

// Looks the class up once and pins it for the life of the object. Gives null on a null VM or env
// or an unknown class, and leaves no exception pending in the class case.
std::unique_ptr<JniPlatform> JniPlatform::create(JavaVM* vm, JNIEnv* env, const std::string& className) {
    if (!vm || !env) return nullptr;
    jclass local = env->FindClass(className.c_str());
    if (!local) {
        // FindClass reports a miss by throwing as well as by returning null, so the exception has
        // to go before the caller makes further JNI calls.
        if (env->ExceptionCheck()) env->ExceptionClear();
        std::fprintf(stderr, "jni: bridge class %s not found\n", className.c_str());
        return nullptr;
    }
    // A local reference is good just for this thread and this native frame, while cls_ is used
    // later from other threads and calls.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return std::unique_ptr<JniPlatform>(new JniPlatform(vm, global));
}

JniPlatform::~JniPlatform() {
    JNIEnv* e = nullptr;
    // GetEnv is asked directly instead of through env(), so destruction does not attach a thread
    // to the JVM.
    if (vm_ && vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK && e) e->DeleteGlobalRef(cls_);
}

// A JNIEnv belongs to one thread, so it is fetched anew for each call and not stored. Gives null
// when the thread can neither be found nor attached; the callers then fall back to a default or do
// nothing.
JNIEnv* JniPlatform::env() {
    JNIEnv* e = nullptr;
    const jint r = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (r == JNI_OK) return e;
    // A thread the JVM does not know (a worker of ours) is attached as a daemon, so it never
    // holds the JVM open at exit.
    if (r == JNI_EDETACHED && vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&e), nullptr) == JNI_OK)
        return e;
    return nullptr;
}

// Method IDs are cached under name plus signature, for example "getOS()I", so overloads would stay
// apart. The lock covers lookup and insertion because bridge calls may come from several threads.
jmethodID JniPlatform::method(JNIEnv* e, const char* name, const char* sig) {
    const std::string key = std::string(name) + sig;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = methods_.find(key);
    if (it != methods_.end()) return it->second;
    jmethodID id = e->GetStaticMethodID(cls_, name, sig);
    if (!id) {
        // A failed lookup leaves NoSuchMethodError pending, which must be cleared before the next
        // JNI call.
        if (e->ExceptionCheck()) e->ExceptionClear();
        std::fprintf(stderr, "jni: the bridge class has no static %s%s\n", name, sig);
    }
    // A null ID is stored too, so a missing method is looked up and logged once and later calls
    // return null straight from the map.
    methods_[key] = id;
    return id;
}

// Has to run right after each bridge call and before its result is used: after a throw the
// returned value means nothing. True tells the caller to drop the value.
bool JniPlatform::cleared(JNIEnv* e, const char* name) {
    if (!e->ExceptionCheck()) return false;
    // A platform failure must not stay pending: the next JNI call would abort the process.
    std::fprintf(stderr, "jni: %s threw; the exception is cleared\n", name);
    e->ExceptionDescribe();
    e->ExceptionClear();
    // Atomic because any calling thread may count here; shareEmail compares this counter before
    // and after its call.
    ++exceptions_;
    return true;
}

jstring JniPlatform::toJava(JNIEnv* e, const std::string& utf8) {
    const std::u16string u = jni_strings::utf8ToUtf16(utf8);
    // The length is passed explicitly, so a NUL inside the text does not cut it short.
    return e->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
}

std::string JniPlatform::fromJava(JNIEnv* e, jstring s) {
    if (!s) return "";
    // This counts UTF-16 units, not characters. GetStringChars does not promise a terminating NUL,
    // so the conversion depends on this length.
    const jsize n = e->GetStringLength(s);
    const jchar* chars = e->GetStringChars(s, nullptr);
    if (!chars) return "";
    std::string out = jni_strings::utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(n));
    // The characters may be a copy or a pinned array, so they are released only after the
    // conversion has finished reading them.
    e->ReleaseStringChars(s, chars);
    return out;
}

template <class... A>
void JniPlatform::callVoid(const char* name, const char* sig, A... args) {
    // Asking for the env again is harmless for callers that already hold one: on the same thread
    // it is the same pointer.
    JNIEnv* e = env();
    if (!e) return;
    jmethodID m = method(e, name, sig);
    if (!m) return;
    // The arguments go through C varargs unchecked, so their types must match the signature string
    // exactly; hence the jint and jboolean conversions at the call sites.
    e->CallStaticVoidMethod(cls_, m, args...);
    cleared(e, name);
}

int JniPlatform::getOS() {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "getOS", "()I") : nullptr;
    // The same value, 2, answers for a missing env, a missing method and a thrown exception.
    if (!m) return 2;
    const jint v = e->CallStaticIntMethod(cls_, m);
    return cleared(e, "getOS") ? 2 : v;
}

bool JniPlatform::isInternetAvailable() {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "isInternetAvailable", "()Z") : nullptr;
    if (!m) return false;
    const jboolean v = e->CallStaticBooleanMethod(cls_, m);
    // cleared() stands first so that it runs whatever v holds; swapped, a false v would skip it
    // and could leave an exception pending.
    return !cleared(e, "isInternetAvailable") && v == JNI_TRUE;
}

void JniPlatform::performHapticFeedback(int kind) { callVoid("performHapticFeedback", "(I)V", jint(kind)); }

std::string JniPlatform::getCountryCode() {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "getCountryCode", "()Ljava/lang/String;") : nullptr;
    if (!m) return "";
    auto s = static_cast<jstring>(e->CallStaticObjectMethod(cls_, m));
    // The exception check precedes fromJava, because string functions may not be called while an
    // exception is pending.
    if (cleared(e, "getCountryCode")) return "";
    std::string out = fromJava(e, s);
    // The returned string is a local reference too, freed by hand here since no LocalString owns
    // it.
    if (s) e->DeleteLocalRef(s);
    return out;
}

void JniPlatform::showConfirmDialog(const std::string& title, const std::string& message) {
    JNIEnv* e = env();
    if (!e) return;
    // Both strings live until this method returns, so they outlast the Java call made inside
    // callVoid.
    LocalString t(e, title), m(e, message);
    callVoid("showConfirmDialog", "(Ljava/lang/String;Ljava/lang/String;)V", static_cast<jstring>(t),
             static_cast<jstring>(m));
}

void JniPlatform::showBannerAd() { callVoid("showBannerAd", "()V"); }
// JNI matches method names exactly, so this spelling must stay the same as that of the Java
// method.
void JniPlatform::hideBaneerAd() { callVoid("hideBaneerAd", "()V"); }

void JniPlatform::showFullscreenAd(const std::string& placement, bool flag) {
    JNIEnv* e = env();
    if (!e) return;
    LocalString p(e, placement);
    callVoid("showFullscreenAd", "(Ljava/lang/String;Z)V", static_cast<jstring>(p), jboolean(flag ? JNI_TRUE : JNI_FALSE));
}

void JniPlatform::watchVideoAd(int purpose) { callVoid("watchVideoAd", "(I)V", jint(purpose)); }

bool JniPlatform::isVideoReady(int purpose) {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "isVideoReady", "(I)Z") : nullptr;
    if (!m) return false;
    const jboolean v = e->CallStaticBooleanMethod(cls_, m, jint(purpose));
    return !cleared(e, "isVideoReady") && v == JNI_TRUE;
}

void JniPlatform::connectFB() { callVoid("connectFB", "()V"); }
void JniPlatform::fbLogout() { callVoid("fbLogout", "()V"); }

bool JniPlatform::isFBConnected() {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "isFBConnected", "()Z") : nullptr;
    if (!m) return false;
    const jboolean v = e->CallStaticBooleanMethod(cls_, m);
    return !cleared(e, "isFBConnected") && v == JNI_TRUE;
}

void JniPlatform::likeFB() { callVoid("likeFB", "()V"); }
void JniPlatform::followTwitter() { callVoid("followTwitter", "()V"); }
bool JniPlatform::shareEmail() {
    const int before = exceptions_;
    callVoid("shareEmail", "()V");
    return exceptions_ == before;
}
void JniPlatform::onRateApp() { callVoid("onRateApp", "()V"); }

void JniPlatform::supportEmail(const std::string& text) {
    JNIEnv* e = env();
    if (!e) return;
    LocalString t(e, text);
    callVoid("supportEmail", "(Ljava/lang/String;)V", static_cast<jstring>(t));
}

void JniPlatform::trackEvent(const std::string& name, const std::string& params) {
    JNIEnv* e = env();
    if (!e) return;
    LocalString n(e, name), p(e, params);
    callVoid("trackEvent", "(Ljava/lang/String;Ljava/lang/String;)V", static_cast<jstring>(n), static_cast<jstring>(p));
}

void JniPlatform::trackFirebaseEvent(const std::string& name, const std::string& params) {
    JNIEnv* e = env();
    if (!e) return;
    LocalString n(e, name), p(e, params);
    callVoid("trackFirebaseEvent", "(Ljava/lang/String;Ljava/lang/String;)V", static_cast<jstring>(n),
             static_cast<jstring>(p));
}

void JniPlatform::downloadFile(const std::string& url, const std::string& destination, const std::string& fileName) {
    JNIEnv* e = env();
    if (!e) return;
    LocalString u(e, url), d(e, destination), f(e, fileName);
    callVoid("downloadFile", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", static_cast<jstring>(u),
             static_cast<jstring>(d), static_cast<jstring>(f));
}

void JniPlatform::downloadFileFromAWS(const std::string& key, const std::string& destination) {
    JNIEnv* e = env();
    if (!e) return;
    LocalString k(e, key), d(e, destination);
    callVoid("downloadFileFromAWS", "(Ljava/lang/String;Ljava/lang/String;)V", static_cast<jstring>(k),
             static_cast<jstring>(d));
}

void JniPlatform::notifyConsent(int consent) { callVoid("notifyConsent", "(I)V", jint(consent)); }
void JniPlatform::requestUserData() { callVoid("requestUserData", "()V"); }

bool JniPlatform::isUpdateAvailable() {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "isUpdateAvailable", "()Z") : nullptr;
    if (!m) return false;
    const jboolean v = e->CallStaticBooleanMethod(cls_, m);
    return !cleared(e, "isUpdateAvailable") && v == JNI_TRUE;
}
