// HttpClient.cpp: one worker thread drives a curl multi handle; completions go to MainQueue.
#include "engine/services/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/MainQueue.h"

namespace eng {

namespace {

struct Settings {
    std::string caFile;
    double connectTimeout = 15;
    double timeout = 60;
    std::string userAgent = "Tavora/" TAVORA_VERSION;
    size_t maxBody = 64u << 20;
    std::vector<std::string> strictPrefixes;
};

bool isStrict(const HttpRequest& rq, const Settings& s) {
    if (rq.strict) return true;
    for (const auto& p : s.strictPrefixes)
        if (!p.empty() && rq.url.compare(0, p.size(), p) == 0) return true;
    return false;
}

struct Job {
    HttpRequest request;
    HttpCallback callback;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    size_t maxBody = 0;
    bool tooLarge = false;

    ~Job() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * count;
    if (job->response.body.size() + n > job->maxBody) {
        job->tooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    job->response.body.insert(job->response.body.end(), data, data + n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A new status line starts the headers of the next reply (after a redirect or a 100).
    if (line.rfind("HTTP/", 0) == 0) job->response.headers.clear();
    if (!line.empty()) job->response.headers.push_back(std::move(line));
    return n;
}

bool hasHeader(const std::vector<std::string>& headers, const char* name) {
    size_t len = std::char_traits<char>::length(name);
    for (const auto& h : headers) {
        if (h.size() < len + 1 || h[len] != ':') continue;
        bool same = true;
        for (size_t i = 0; i < len && same; ++i)
            same = std::tolower(static_cast<unsigned char>(h[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return true;
    }
    return false;
}

long toMs(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000 + 0.5) : 0; }

// Options every transfer shares: TLS verification, protocol limits, time-outs.
void applyCommon(CURL* easy, const Settings& s, double connectTimeout, double timeout,
                 char* errorBuffer) {
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, s.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMs(connectTimeout > 0 ? connectTimeout : s.connectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMs(timeout > 0 ? timeout : s.timeout));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, s.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
}

std::string describeError(CURLcode rc, const char* buffer) {
    std::string text = buffer && buffer[0] ? buffer : curl_easy_strerror(rc);
    return text;
}

}  // namespace

struct HttpClient::Impl {
    mutable std::mutex mutex;
    Settings settings;
    std::deque<std::unique_ptr<Job>> incoming;
    std::map<CURL*, std::unique_ptr<Job>> active;  // worker-owned
    std::atomic<size_t> pending{0};
    std::atomic<bool> stop{false};
    CURLM* multi = nullptr;
    std::thread worker;

    void start() {
        if (worker.joinable()) return;
        stop = false;
        if (!multi) multi = curl_multi_init();
        worker = std::thread([this] { run(); });
    }

    void run() {
        while (!stop) {
            std::deque<std::unique_ptr<Job>> fresh;
            Settings s;
            {
                std::lock_guard<std::mutex> lock(mutex);
                fresh.swap(incoming);
                s = settings;
            }
            for (auto& job : fresh) addJob(std::move(job), s);
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                CURLcode rc = msg->data.result;
                curl_multi_remove_handle(multi, easy);
                auto it = active.find(easy);
                if (it == active.end()) continue;
                std::unique_ptr<Job> job = std::move(it->second);
                active.erase(it);
                finish(std::move(job), rc);
            }
            curl_multi_poll(multi, nullptr, 0, 500, nullptr);
        }
    }

    void addJob(std::unique_ptr<Job> job, const Settings& s) {
        job->easy = curl_easy_init();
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
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        }
        curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, job.get());
        for (const auto& h : rq.headers) job->headerList = curl_slist_append(job->headerList, h.c_str());
        if (rq.method == HttpRequest::Method::POST) {
            // Large bodies would otherwise wait for a "100 Continue" many servers never send.
            if (!hasHeader(rq.headers, "Expect"))
                job->headerList = curl_slist_append(job->headerList, "Expect:");
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, rq.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        if (job->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headerList);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            job->response.error = "could not start the transfer";
            deliver(std::move(job));
            return;
        }
        active.emplace(e, std::move(job));
    }

    void finish(std::unique_ptr<Job> job, CURLcode rc) {
        long code = 0;
        curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &code);
        job->response.statusCode = code;
        if (rc == CURLE_OK) {
            job->response.succeeded = true;
        } else {
            job->response.succeeded = false;
            job->response.error = job->tooLarge ? "reply too large" : describeError(rc, job->errorBuffer);
        }
        deliver(std::move(job));
    }

    // Hands the reply to the main thread; the task ends after the callback ran.
    void deliver(std::unique_ptr<Job> job) {
        job->response.tag = job->request.tag;
        auto cb = std::make_shared<HttpCallback>(std::move(job->callback));
        auto resp = std::make_shared<HttpResponse>(std::move(job->response));
        job.reset();
        --pending;
        MainQueue::post([cb, resp] {
            if (*cb) (*cb)(*resp);
            MainQueue::endTask();
        });
    }

    void shutdown() {
        if (worker.joinable()) {
            stop = true;
            curl_multi_wakeup(multi);
            worker.join();
        }
        size_t dropped = 0;
        for (auto& [easy, job] : active) {
            curl_multi_remove_handle(multi, easy);
            ++dropped;
        }
        active.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            dropped += incoming.size();
            incoming.clear();
        }
        for (size_t i = 0; i < dropped; ++i) {
            --pending;
            MainQueue::endTask();
        }
    }
};

HttpClient& HttpClient::getInstance() {
    static HttpClient instance;
    return instance;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) { curl_global_init(CURL_GLOBAL_DEFAULT); }

HttpClient::~HttpClient() {
    impl_->stop = true;
    if (impl_->worker.joinable()) {
        curl_multi_wakeup(impl_->multi);
        impl_->worker.join();
    }
    // At exit nobody drains the queue any more: free the transfers without touching it.
    for (auto& [easy, job] : impl_->active) curl_multi_remove_handle(impl_->multi, easy);
    impl_->active.clear();
    impl_->incoming.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

void HttpClient::send(HttpRequest request, HttpCallback callback) {
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->callback = std::move(callback);
    MainQueue::beginTask();
    ++impl_->pending;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->incoming.push_back(std::move(job));
    }
    impl_->start();
    curl_multi_wakeup(impl_->multi);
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

void HttpClient::setStrictPrefixes(std::vector<std::string> prefixes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->settings.strictPrefixes = std::move(prefixes);
}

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
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host == "localhost" || host == "::1") return true;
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

struct DownloadState {
    FILE* file = nullptr;
    std::shared_ptr<DownloadProgress> progress;
    curl_off_t lastPosted = -1;
    bool writeFailed = false;
};

size_t onFileData(char* data, size_t size, size_t count, void* user) {
    auto* st = static_cast<DownloadState*>(user);
    size_t n = size * count;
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
        auto cb = st->progress;
        uint64_t n = static_cast<uint64_t>(now), t = static_cast<uint64_t>(total);
        MainQueue::post([cb, n, t] { (*cb)(n, t); });
    }
    return 0;
}

}  // namespace

bool HttpClient::downloadToFile(const std::string& url, const std::string& path,
                                DownloadProgress progress, std::string* error,
                                const std::vector<std::string>& headers) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    Settings s;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        s = impl_->settings;
    }
    const std::string partial = path + ".part";
    DownloadState st;
    st.file = std::fopen(partial.c_str(), "wb");
    if (!st.file) return fail("cannot write " + partial);
    st.progress = std::make_shared<DownloadProgress>(std::move(progress));

    CURL* e = curl_easy_init();
    if (!e) {
        std::fclose(st.file);
        std::remove(partial.c_str());
        return fail("could not create a transfer");
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Downloads may be long: only the connect phase and a stall are timed.
    applyCommon(e, s, 0, 0, errorBuffer);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.timeout));
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onFileData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &st);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onFileProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &st);
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    if (list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    CURLcode rc = curl_easy_perform(e);
    long code = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(e);
    if (list) curl_slist_free_all(list);
    bool closed = std::fclose(st.file) == 0;

    std::string why;
    if (rc != CURLE_OK) why = st.writeFailed ? "cannot write " + partial : describeError(rc, errorBuffer);
    else if (code < 200 || code >= 300) why = "HTTP status " + std::to_string(code);
    else if (!closed) why = "cannot write " + partial;
    else if (std::rename(partial.c_str(), path.c_str()) != 0) why = "cannot rename to " + path;
    if (!why.empty()) {
        std::remove(partial.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace eng
