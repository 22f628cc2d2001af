// HttpClient.h: asynchronous HTTP(S) on libcurl; replies are delivered on the main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct HttpRequest {
    enum class Method { GET, POST };
    Method method = Method::GET;
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent with POST
    std::string tag;                   // handed back in the reply
    // Seconds; 0 takes the client's defaults.
    double connectTimeout = 0;
    double timeout = 0;
    // An API call: redirects are refused (a 3xx comes back as it is) and plain http is
    // refused unless the host is a loopback address. Also set for every address that starts
    // with one of the client's strict prefixes.
    bool strict = false;
};

struct HttpResponse {
    std::string tag;
    // True when an HTTP reply came back (any status); false on transport failures.
    bool succeeded = false;
    long statusCode = 0;  // 0 when no reply came back
    std::vector<uint8_t> body;
    std::vector<std::string> headers;  // reply header lines, without the line ends
    std::string error;                 // empty on success
    std::string bodyString() const { return std::string(body.begin(), body.end()); }
};

using HttpCallback = std::function<void(const HttpResponse&)>;
// Download progress: bytes so far, total bytes (0 when the server did not say).
using DownloadProgress = std::function<void(uint64_t now, uint64_t total)>;

class HttpClient {
public:
    static HttpClient& getInstance();
    ~HttpClient();

    // Queues the request on the worker; the callback runs later on the main thread (from
    // MainQueue::drain). Never blocks. The automation `settle` waits for it.
    void send(HttpRequest request, HttpCallback callback);
    void get(const std::string& url, const std::vector<std::string>& headers, HttpCallback cb,
             const std::string& tag = "");
    void post(const std::string& url, const std::vector<std::string>& headers,
              const std::string& body, HttpCallback cb, const std::string& tag = "");

    // Certificates are always verified; a CA bundle file replaces the system store when set.
    void setCaFile(const std::string& path);
    std::string getCaFile() const;
    void setTimeouts(double connectSeconds, double totalSeconds);
    double getConnectTimeout() const;
    double getTimeout() const;
    void setUserAgent(const std::string& ua);
    // Requests to addresses starting with one of these are strict (see HttpRequest::strict).
    void setStrictPrefixes(std::vector<std::string> prefixes);
    // True for http(s) addresses on 127.0.0.0/8, ::1 or localhost.
    static bool isLoopbackUrl(const std::string& url);
    // Replies larger than this fail rather than fill memory.
    void setMaxBodySize(size_t bytes);

    // Starts the worker, which loads the network library, with nothing to send yet: opening
    // the library holds the loader's lock for some milliseconds, which a frame on the main
    // thread may need too, so a scene that waits anyway (the splash) takes that time.
    void warmUp();

    // Requests queued or running on the worker (not yet posted to the main thread).
    size_t pendingCount() const;
    // Drops queued and running requests (their callbacks never run) and stops the worker.
    // A later send starts it again.
    void cancelAll();

    // Synchronous download to a file on the calling thread (call it from a worker). The file
    // is written beside the target, synced, and renamed into place only when complete and the
    // status is 2xx. It may not exceed expectedSize (when given), the hard maximum, nor the
    // length the reply announced. Progress is posted to the main thread. Returns false with
    // *error set on failure. Redirects (all requests) lead only to https.
    bool downloadToFile(const std::string& url, const std::string& path,
                        DownloadProgress progress = nullptr, std::string* error = nullptr,
                        const std::vector<std::string>& headers = {}, uint64_t expectedSize = 0);
    // The hard maximum of one download (256 MB unless set).
    void setMaxDownloadSize(uint64_t bytes);

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
