// HttpClient.cpp: one worker thread drives a curl multi handle; completions go to MainQueue.
#include "engine/services/HttpClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Lifetime.h"
#include "engine/core/MainQueue.h"
#include "engine/services/CurlLibrary.h"

namespace eng {

namespace {

// Only where a transfer exists, so the library is loaded.
const CurlLibrary& curl() { return *CurlLibrary::get(); }

// Shared values live under the client's mutex. The worker and downloadToFile() each take a copy
// under the lock, so a setter affects transfers prepared later, not those already running.
struct Settings {
    std::string caFile;
    double connectTimeout = 15;
    double timeout = 60;
    std::string userAgent = "Tavora/" TAVORA_VERSION;
    // 64 MiB (67,108,864 bytes) for a reply kept in memory; the 256 MiB below is for downloads to
    // a file.
    size_t maxBody = 64u << 20;
    uint64_t maxDownload = 256ull << 20;
    std::vector<std::string> strictPrefixes;
};

// Prefixes are compared byte by byte from the start of the address. An empty prefix would match
// every address, so it is skipped.
bool isStrict(const HttpRequest& rq, const Settings& s) {
    if (rq.strict) return true;
    for (const auto& p : s.strictPrefixes)
        if (!p.empty() && rq.url.compare(0, p.size(), p) == 0) return true;
    return false;
}

// One queued or running transfer. libcurl keeps raw pointers to the object, its error buffer and
// its request body, so it stays at one heap address and only the owning unique_ptr moves.
struct Job {
    HttpRequest request;
    HttpCallback callback;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    size_t maxBody = 0;
    bool tooLarge = false;

    // The easy handle goes first because it refers to the header list. It must already be out of
    // the multi handle. A job refused before it started has both pointers null, so no libcurl call
    // is made without the library.
    ~Job() {
        if (easy) curl().easy_cleanup(easy);
        if (headerList) curl().slist_free_all(headerList);
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * count;
    // Checked before the copy, so the body does not pass the limit: with a limit of 100 and 90
    // held, a chunk of 20 is refused whole.
    if (job->response.body.size() + n > job->maxBody) {
        job->tooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    job->response.body.insert(job->response.body.end(), data, data + n);
    return n;
}

// libcurl passes one header line per call, without a terminating zero, so the length comes from
// the arguments. Returning anything but that length would abort the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A new status line starts the headers of the next reply (after a redirect or a 100).
    if (line.rfind("HTTP/", 0) == 0) job->response.headers.clear();
    // The blank line that ends a header block is dropped; the status line itself is kept as the
    // first entry.
    if (!line.empty()) job->response.headers.push_back(std::move(line));
    return n;
}

bool hasHeader(const std::vector<std::string>& headers, const char* name) {
    size_t len = std::char_traits<char>::length(name);
    for (const auto& h : headers) {
        // The length test keeps h[len] in range, and the colon must follow directly: "expect: x"
        // matches "Expect", "Expectation: x" does not.
        if (h.size() < len + 1 || h[len] != ':') continue;
        bool same = true;
        for (size_t i = 0; i < len && same; ++i)
            same = std::tolower(static_cast<unsigned char>(h[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return true;
    }
    return false;
}

// Rounds to the nearest millisecond, so 2.5 becomes 2500; zero and negative input give 0.
long toMs(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000 + 0.5) : 0; }

// Options every transfer shares: TLS verification, protocol limits, time-outs.
void applyCommon(CURL* easy, const Settings& s, double connectTimeout, double timeout,
                 char* errorBuffer) {
    // Keeps libcurl from using signals for its time-outs, which is unsafe in a program with
    // several threads.
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may lead only to https: never from a verified connection down to plain text.
    curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate was issued for the host being
    // contacted.
    curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty()) curl().easy_setopt(easy, CURLOPT_CAINFO, s.caFile.c_str());
    // A positive value from the request wins; zero or less falls back to the shared setting.
    curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMs(connectTimeout > 0 ? connectTimeout : s.connectTimeout));
    curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMs(timeout > 0 ? timeout : s.timeout));
    curl().easy_setopt(easy, CURLOPT_USERAGENT, s.userAgent.c_str());
    curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
}

// The buffer usually holds more detail than the generic text for the code. The result is a copy,
// so it outlives the buffer.
std::string describeError(CURLcode rc, const char* buffer) {
    std::string text = buffer && buffer[0] ? buffer : curl().easy_strerror(rc);
    return text;
}

}  // namespace

// A request moves from send() into incoming, from there into active on the worker, and through
// finish() and deliver() to the main queue. The mutex guards settings, incoming and noLibrary. The
// active map has no lock: other threads may touch it only after joining the worker.
struct HttpClient::Impl {
    mutable std::mutex mutex;
    Settings settings;
    std::deque<std::unique_ptr<Job>> incoming;
    std::map<CURL*, std::unique_ptr<Job>> active;  // worker-owned
    // Raised in send() and lowered once per job, in deliver(), shutdown() or not at all when the
    // client is destroyed.
    std::atomic<size_t> pending{0};
    std::atomic<bool> stop{false};
    // Made by the worker once the library is loaded; read by others only to wake it.
    std::atomic<CURLM*> multi{nullptr};
    bool noLibrary = false;  // under mutex: libcurl did not load, every request fails at once
    std::thread worker;

    // Does nothing while a thread object exists, even if run() has already returned for lack of
    // libcurl. After shutdown() has joined the thread, a new one can start. It takes no lock, so
    // calls must not overlap.
    void start() {
        if (worker.joinable()) return;
        // Must be cleared before the thread exists, or a restarted worker could leave its loop at
        // once.
        stop = false;
        worker = std::thread([this] { run(); });
    }

    // While multi is null there is nobody to wake: the worker empties incoming before its first
    // poll, so a job queued that early is still seen.
    void wake() {
        if (CURLM* m = multi.load()) curl().multi_wakeup(m);
    }

    void run() {
        // The library loads here, off the main thread, when the first request is queued.
        if (!CurlLibrary::get()) return refuseAll();
        // The handle outlives a stopped worker and is reused by the next one; the destructor
        // closes it.
        if (!multi) multi = curl().multi_init();
        while (!stop) {
            std::deque<std::unique_ptr<Job>> fresh;
            Settings s;
            {
                // The lock covers only the swap and the copy, so callers do not wait behind
                // network work.
                std::lock_guard<std::mutex> lock(mutex);
                fresh.swap(incoming);
                s = settings;
            }
            for (auto& job : fresh) addJob(std::move(job), s);
            int running = 0;
            // Moves all transfers on as far as possible without blocking; the waiting is done in
            // multi_poll below.
            curl().multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl().multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Handle and result are copied out first, because removing the handle invalidates
                // the message.
                CURL* easy = msg->easy_handle;
                CURLcode rc = msg->data.result;
                // Has to come before the job is destroyed, since its destructor frees the easy
                // handle.
                curl().multi_remove_handle(multi, easy);
                auto it = active.find(easy);
                if (it == active.end()) continue;
                std::unique_ptr<Job> job = std::move(it->second);
                active.erase(it);
                finish(std::move(job), rc);
            }
            // Sleeps until a socket is ready, wake() is called or 500 ms pass. A wake-up sent just
            // before the call is not lost: it ends the next poll.
            curl().multi_poll(multi, nullptr, 0, 500, nullptr);
        }
    }

    // Without libcurl: what is queued fails now, and so does what comes later.
    void refuseAll() {
        // Setting the flag and emptying the queue under one lock leaves no gap: a concurrent
        // send() either has its job in this batch or sees the flag.
        std::deque<std::unique_ptr<Job>> refused;
        {
            std::lock_guard<std::mutex> lock(mutex);
            noLibrary = true;
            refused.swap(incoming);
        }
        for (auto& job : refused) refuse(std::move(job));
    }

    // Runs on the worker or on the thread calling send(); either way the callback goes through the
    // main queue, not from inside send().
    void refuse(std::unique_ptr<Job> job) {
        job->response.error = "no network library";
        deliver(std::move(job));
    }

    // Turns a queued job into a running transfer. Each early exit goes through deliver(), so a
    // request that cannot start still gets its callback and its task is closed.
    void addJob(std::unique_ptr<Job> job, const Settings& s) {
        job->easy = curl().easy_init();
        if (!job->easy) {
            job->response.error = "could not create a transfer";
            deliver(std::move(job));
            return;
        }
        CURL* e = job->easy;
        const HttpRequest& rq = job->request;
        job->maxBody = s.maxBody;
        applyCommon(e, s, rq.connectTimeout, rq.timeout, job->errorBuffer);
        if (isStrict(rq, s)) {
            if (rq.url.compare(0, 8, "https://") != 0 && !HttpClient::isLoopbackUrl(rq.url)) {
                job->response.error = "plain http refused for this address";
                deliver(std::move(job));
                return;
            }
            // Has to follow applyCommon(), which turns redirects on. A strict request therefore
            // gets a 3xx reply as its final answer.
            curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        }
        curl().easy_setopt(e, CURLOPT_URL, rq.url.c_str());
        curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        // The raw pointer stays valid when the unique_ptr moves into active below.
        curl().easy_setopt(e, CURLOPT_WRITEDATA, job.get());
        curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl().easy_setopt(e, CURLOPT_HEADERDATA, job.get());
        for (const auto& h : rq.headers) job->headerList = curl().slist_append(job->headerList, h.c_str());
        if (rq.method == HttpRequest::Method::POST) {
            // Large bodies would otherwise wait for a "100 Continue" many servers never send.
            if (!hasHeader(rq.headers, "Expect"))
                job->headerList = curl().slist_append(job->headerList, "Expect:");
            curl().easy_setopt(e, CURLOPT_POST, 1L);
            // libcurl does not copy this data; it is read from the request inside the job. The
            // explicit size below lets the body contain zero bytes.
            curl().easy_setopt(e, CURLOPT_POSTFIELDS, rq.body.data());
            curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
        } else {
            curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        if (job->headerList) curl().easy_setopt(e, CURLOPT_HTTPHEADER, job->headerList);
        if (curl().multi_add_handle(multi, e) != CURLM_OK) {
            job->response.error = "could not start the transfer";
            deliver(std::move(job));
            return;
        }
        // Keyed by the easy handle, as that is what a completion message carries to identify its
        // job.
        active.emplace(e, std::move(job));
    }

    void finish(std::unique_ptr<Job> job, CURLcode rc) {
        long code = 0;
        curl().easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &code);
        // Stays 0 when no reply arrived, for example after a failed connection.
        job->response.statusCode = code;
        if (rc == CURLE_OK) {
            // Success means the transfer completed, not that the server agreed: a 404 arrives with
            // succeeded true and statusCode 404.
            job->response.succeeded = true;
        } else {
            job->response.succeeded = false;
            // An abort by onBody reaches us as a general write error, so the flag supplies the
            // real cause.
            job->response.error = job->tooLarge ? "reply too large" : describeError(rc, job->errorBuffer);
        }
        deliver(std::move(job));
    }

    // Hands the reply to the main thread; the task ends after the callback ran.
    void deliver(std::unique_ptr<Job> job) {
        job->response.tag = job->request.tag;
        // Shared pointers let the posted closure be copied without copying the reply body.
        auto cb = std::make_shared<HttpCallback>(std::move(job->callback));
        auto resp = std::make_shared<HttpResponse>(std::move(job->response));
        // Frees the curl handle and header list here, so the main thread receives only plain data.
        job.reset();
        // Lowered before the callback has run, so the count can be 0 while replies still wait in
        // the main queue.
        --pending;
        MainQueue::post([cb, resp] {
            if (*cb) (*cb)(*resp);
            MainQueue::endTask();
        });
    }

    // Callbacks of dropped requests do not run; replies already posted are unaffected. A later
    // send() starts a new worker.
    void shutdown() {
        if (worker.joinable()) {
            // Set before the wake-up: otherwise the worker could wake, see no stop and go back to
            // sleep.
            stop = true;
            wake();
            worker.join();
        }
        size_t dropped = 0;
        // With the worker joined, this thread may use active. Handles leave the multi before
        // clear() frees them.
        for (auto& [easy, job] : active) {
            curl().multi_remove_handle(multi, easy);
            ++dropped;
        }
        active.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            dropped += incoming.size();
            incoming.clear();
        }
        // Each dropped job still owes the endTask() that matches the beginTask() in send().
        for (size_t i = 0; i < dropped; ++i) {
            --pending;
            MainQueue::endTask();
        }
    }
};

HttpClient& HttpClient::getInstance() {
    static HttpClient instance;
    // A second static, so the shutdown hook is registered only once, on first use.
    static const bool registered = [] {
        // Transfers post their replies into the main queue: they stop before it closes.
        Lifetime::atShutdown(Lifetime::Stage::Workers, [] { instance.cancelAll(); });
        return true;
    }();
    (void)registered;
    return instance;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

// Similar to shutdown(), but the order also ends with the multi handle: the worker is joined, the
// easy handles removed and freed, then the multi is closed.
HttpClient::~HttpClient() {
    impl_->stop = true;
    if (impl_->worker.joinable()) {
        impl_->wake();
        impl_->worker.join();
    }
    // At exit nobody drains the queue any more: free the transfers without touching it.
    for (auto& [easy, job] : impl_->active) curl().multi_remove_handle(impl_->multi, easy);
    impl_->active.clear();
    impl_->incoming.clear();
    // Non-null only if the library loaded, so curl() is not called without it.
    if (impl_->multi) curl().multi_cleanup(impl_->multi);
}

// Starts the worker without a request, so that loading libcurl is already under way when the first
// send() comes.
void HttpClient::warmUp() {
    if (Lifetime::isShuttingDown()) return;
    impl_->start();
}

void HttpClient::send(HttpRequest request, HttpCallback callback) {
    if (Lifetime::isShuttingDown()) return;  // nobody would receive the reply
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->callback = std::move(callback);
    // The task and the count are opened before the worker can see the job. A fast completion could
    // otherwise lower the unsigned count below zero.
    MainQueue::beginTask();
    ++impl_->pending;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // Read under the same lock in which refuseAll() sets it, so no job enters a queue that
        // nobody empties.
        if (!impl_->noLibrary) {
            impl_->incoming.push_back(std::move(job));
        }
    }
    // The move above leaves job null, so a non-null pointer means it was not queued.
    if (job) return impl_->refuse(std::move(job));
    impl_->start();
    // Needed when the worker is already running and asleep in its poll.
    impl_->wake();
}

void HttpClient::get(const std::string& url, const std::vector<std::string>& headers,
                     HttpCallback cb, const std::string& tag) {
    HttpRequest r;
    r.url = url;
    r.headers = headers;
    r.tag = tag;
    send(std::move(r), std::move(cb));
}

void HttpClient::post(const std::string& url, const std::vector<std::string>& headers,
                      const std::string& body, HttpCallback cb, const std::string& tag) {
    HttpRequest r;
    r.method = HttpRequest::Method::POST;
    r.url = url;
    r.headers = headers;
    r.body = body;
    r.tag = tag;
    send(std::move(r), std::move(cb));
}

void HttpClient::setCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->settings.caFile = path;
}

std::string HttpClient::getCaFile() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->settings.caFile;
}

// Values of zero or less leave the setting as it is: (5, 0) changes only the connect time. The
// total also serves as the stall time of downloads.
void HttpClient::setTimeouts(double connectSeconds, double totalSeconds) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (connectSeconds > 0) impl_->settings.connectTimeout = connectSeconds;
    if (totalSeconds > 0) impl_->settings.timeout = totalSeconds;
}

double HttpClient::getConnectTimeout() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->settings.connectTimeout;
}

double HttpClient::getTimeout() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->settings.timeout;
}

void HttpClient::setUserAgent(const std::string& ua) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->settings.userAgent = ua;
}

// Checked when the worker picks up a job, so requests still queued are judged by the new list.
void HttpClient::setStrictPrefixes(std::vector<std::string> prefixes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->settings.strictPrefixes = std::move(prefixes);
}

// Works on the text alone, without a name lookup. Scheme and "localhost" must be in lower case.
bool HttpClient::isLoopbackUrl(const std::string& url) {
    size_t p = url.find("://");
    if (p == std::string::npos) return false;
    std::string scheme = url.substr(0, p);
    if (scheme != "http" && scheme != "https") return false;
    std::string rest = url.substr(p + 3);
    // No credentials part: "http://127.0.0.1@evil/" is not loopback.
    size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    if (authority.find('@') != std::string::npos) return false;
    std::string host;
    // An IPv6 host contains colons itself, so the port cannot be split off at the first one:
    // "[::1]:8080" gives "::1".
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host == "localhost" || host == "::1") return true;
    // The prefix alone would also accept a host name that merely begins with "127."; the loop
    // therefore allows only digits and dots, and three dots in all.
    if (host.compare(0, 4, "127.") != 0) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

void HttpClient::setMaxBodySize(size_t bytes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->settings.maxBody = bytes;
}

size_t HttpClient::pendingCount() const { return impl_->pending; }

void HttpClient::cancelAll() { impl_->shutdown(); }

namespace {

// State of one blocking download. It lives on the stack of downloadToFile(), which is enough
// because the callbacks run inside easy_perform.
struct DownloadState {
    FILE* file = nullptr;
    std::shared_ptr<DownloadProgress> progress;
    // Starts at -1 so that a first report of 0 bytes is still posted.
    curl_off_t lastPosted = -1;
    bool writeFailed = false;
    uint64_t limit = 0;     // most bytes accepted
    uint64_t received = 0;
    bool tooLarge = false;
    CURL* easy = nullptr;
};

size_t onFileData(char* data, size_t size, size_t count, void* user) {
    auto* st = static_cast<DownloadState*>(user);
    size_t n = size * count;
    // Never more than the cap, nor more than the reply itself announced.
    curl_off_t announced = -1;
    curl().easy_getinfo(st->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // Counted before the write: with a limit of 1000 and 900 received, a chunk of 200 makes 1100
    // and none of it is written.
    st->received += n;
    if (st->received > st->limit || (announced >= 0 && st->received > uint64_t(announced))) {
        st->tooLarge = true;
        return 0;
    }
    // A short write means the file could not take the data. The flag separates this from other
    // write errors when the message is chosen.
    if (std::fwrite(data, 1, n, st->file) != n) {
        st->writeFailed = true;
        return 0;
    }
    return n;
}

int onFileProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* st = static_cast<DownloadState*>(user);
    // Post only real changes, so a stalled transfer does not flood the queue.
    if (st->progress && *st->progress && now != st->lastPosted) {
        st->lastPosted = now;
        // The closure holds its own reference, so the callback survives even if downloadToFile()
        // returns before the main thread runs it.
        auto cb = st->progress;
        uint64_t n = static_cast<uint64_t>(now), t = static_cast<uint64_t>(total);
        MainQueue::post([cb, n, t] { (*cb)(n, t); });
    }
    // Zero lets the transfer go on; libcurl aborts on other values set by an application.
    return 0;
}

}  // namespace

void HttpClient::setMaxDownloadSize(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->settings.maxDownload = bytes;
}

// Runs on the calling thread and blocks it until the transfer ends. It uses its own easy handle,
// not the worker, so pendingCount() does not count it and cancelAll() does not stop it.
bool HttpClient::downloadToFile(const std::string& url, const std::string& path,
                                DownloadProgress progress, std::string* error,
                                const std::vector<std::string>& headers, uint64_t expectedSize) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Has to come first, since curl() dereferences the table without a check.
    if (!CurlLibrary::get()) return fail("no network library");
    Settings s;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        s = impl_->settings;
    }
    // The data goes to a neighbouring name, so the target keeps its old content until the final
    // rename.
    const std::string partial = path + ".part";
    DownloadState st;
    st.file = std::fopen(partial.c_str(), "wb");
    if (!st.file) return fail("cannot write " + partial);
    st.progress = std::make_shared<DownloadProgress>(std::move(progress));

    CURL* e = curl().easy_init();
    if (!e) {
        std::fclose(st.file);
        std::remove(partial.c_str());
        return fail("could not create a transfer");
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    st.easy = e;
    // An expected size can only lower the cap: 500 gives 500, while 0 means unknown and leaves
    // maxDownload.
    st.limit = expectedSize > 0 ? std::min<uint64_t>(expectedSize, s.maxDownload) : s.maxDownload;
    // Downloads may be long: only the connect phase and a stall are timed.
    applyCommon(e, s, 0, 0, errorBuffer);
    // A reply announcing more than the cap is refused before its body arrives.
    curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(st.limit));
    // Must follow applyCommon(), which sets a total time-out. With the next two options, the
    // transfer fails only after staying below 1 byte per second for the given seconds, 60 by
    // default.
    curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
    curl().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.timeout));
    curl().easy_setopt(e, CURLOPT_URL, url.c_str());
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, onFileData);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, &st);
    // libcurl leaves progress reports off by default, and onFileProgress would not be called.
    curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onFileProgress);
    curl().easy_setopt(e, CURLOPT_XFERINFODATA, &st);
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl().slist_append(list, h.c_str());
    if (list) curl().easy_setopt(e, CURLOPT_HTTPHEADER, list);

    CURLcode rc = curl().easy_perform(e);
    long code = 0;
    // Read before the cleanup below, which destroys the handle and its information.
    curl().easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    curl().easy_cleanup(e);
    if (list) curl().slist_free_all(list);
    // The data reaches the disk before the name does, so a power loss cannot leave a
    // complete-looking file with missing contents.
    bool closed = std::fflush(st.file) == 0 && ::fsync(fileno(st.file)) == 0;
    // fclose stands first so that it runs even if the flush failed.
    closed = std::fclose(st.file) == 0 && closed;

    // The order picks the most exact reason: the size limit comes before the write error it
    // causes. The rename is last, so it happens only when all earlier checks passed.
    std::string why;
    if (st.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        why = "download larger than the " + std::to_string(st.limit) + " bytes allowed";
    else if (rc != CURLE_OK) why = st.writeFailed ? "cannot write " + partial : describeError(rc, errorBuffer);
    else if (code < 200 || code >= 300) why = "HTTP status " + std::to_string(code);
    else if (!closed) why = "cannot write " + partial;
    else if (std::rename(partial.c_str(), path.c_str()) != 0) why = "cannot rename to " + path;
    if (!why.empty()) {
        std::remove(partial.c_str());
        return fail(why);
    }
    const size_t slash = path.rfind('/');
    // "/a/b.bin" gives "/a", "/b.bin" gives "/", and "b.bin" gives ".".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_CLOEXEC);
    // A failure here is not reported, because the file is already complete under its final name.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace eng
