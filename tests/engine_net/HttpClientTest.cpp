// HttpClientTest.cpp: the HTTP client against loopback servers started by the tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "TestHttpServer.h"
#include "engine/core/MainQueue.h"
#include "engine/services/CurlLibrary.h"
#include "engine/services/HttpClient.h"
#include "tests/common/TempDir.h"

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using eng::MainQueue;
namespace fs = std::filesystem;

namespace {

// Drains the main queue on this (the main) thread until pred holds or the time is up.
template <class Pred>
bool pumpUntil(Pred pred, double seconds = 10) {
    // The steady clock keeps the deadline right if the wall clock is changed during a test.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The predicate is tested before the deadline, so a condition that already holds returns true
    // without draining anything, even with a wait of zero.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Callbacks queued for the main thread run inside this call. Without it a reply would sit
        // in the queue and the loop would run until its deadline.
        MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Pairs a copy of the response with the id of the thread its callback ran on, so a test can check
// delivery after the callback has returned.
struct Reply {
    HttpResponse response;
    std::thread::id thread;
};

// Sends and waits for the reply, which must come from a drain on this thread.
std::optional<Reply> fetch(HttpRequest rq, double wait = 10) {
    // Stays empty if no callback ran within the wait. That is why the tests assert on the result
    // before they dereference it.
    std::optional<Reply> got;
    HttpClient::getInstance().send(std::move(rq), [&](const HttpResponse& r) {
        got = Reply{r, std::this_thread::get_id()};
    });
    pumpUntil([&] { return got.has_value(); }, wait);
    return got;
}

// Sets the URL and tag and leaves method, headers, body and timeout at their defaults; tests that
// need others set the fields on the returned value.
HttpRequest request(const std::string& url, const std::string& tag = "") {
    HttpRequest r;
    r.url = url;
    r.tag = tag;
    return r;
}

}  // namespace

// First in the file, so the library is not loaded yet when it runs alone or first.
TEST(HttpClient, WarmUpLoadsTheLibraryWithNothingQueuedAndLaterRequestsGoThrough) {
    HttpClient& http = HttpClient::getInstance();
    http.warmUp();
    // Warming up is not a request, so it must not show in the pending count.
    EXPECT_EQ(http.pendingCount(), 0u);
    // The library may still be loading when warmUp returns, so its state is polled instead of
    // being checked once.
    EXPECT_TRUE(pumpUntil([] { return eng::CurlLibrary::isLoaded(); }));
    http.warmUp();  // again: the same worker
    testnet::TestHttpServer server;
    auto r = fetch(request(server.url("/echo")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->response.succeeded) << r->response.error;
    // Stopped, then warmed again: still serves.
    http.cancelAll();
    http.warmUp();
    r = fetch(request(server.url("/echo")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->response.succeeded) << r->response.error;
}

TEST(HttpClient, GetSendsHeadersAndRepliesOnMainThreadWithTag) {
    testnet::TestHttpServer server;
    HttpRequest rq = request(server.url("/echo"), "greeting");
    // Headers are given as whole "Name: value" lines. The server lower-cases the names before
    // echoing them, which is why the checks below look for "x-test" and "accept".
    rq.headers = {"X-Test: hello", "Accept: text/plain"};
    auto r = fetch(rq);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->thread, std::this_thread::get_id());
    EXPECT_TRUE(r->response.succeeded) << r->response.error;
    EXPECT_EQ(r->response.statusCode, 200);
    EXPECT_EQ(r->response.tag, "greeting");
    EXPECT_TRUE(r->response.error.empty());
    std::string body = r->response.bodyString();
    // rfind with position 0 can match only at the start, so this is a prefix test: the echoed text
    // must begin with the method and path.
    EXPECT_EQ(body.rfind("GET /echo\n", 0), 0u) << body;
    EXPECT_NE(body.find("x-test: hello\n"), std::string::npos) << body;
    EXPECT_NE(body.find("accept: text/plain\n"), std::string::npos) << body;
    bool sawType = false;
    // Response headers are compared as whole lines, so they must keep the server's letter case and
    // carry no trailing line break.
    for (const auto& h : r->response.headers) sawType |= h == "Content-Type: text/plain";
    EXPECT_TRUE(sawType);
}

TEST(HttpClient, PostSendsBodyAndHeaders) {
    testnet::TestHttpServer server;
    std::optional<Reply> got;
    HttpClient::getInstance().post(server.url("/echo"),
                                   {"Content-Type: application/x-www-form-urlencoded", "X-Key: k1"},
                                   "a=1&b=two%20words",
                                   [&](const HttpResponse& r) { got = Reply{r, std::this_thread::get_id()}; },
                                   "form");
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->thread, std::this_thread::get_id());
    EXPECT_EQ(got->response.statusCode, 200);
    EXPECT_EQ(got->response.tag, "form");
    std::string body = got->response.bodyString();
    EXPECT_EQ(body.rfind("POST /echo\n", 0), 0u) << body;
    EXPECT_NE(body.find("x-key: k1\n"), std::string::npos);
    EXPECT_NE(body.find("content-type: application/x-www-form-urlencoded\n"), std::string::npos);
    // The echo puts a blank line between the headers and the body, so the text after the first
    // "\n\n" is the body as the server got it. The "%20" must arrive unchanged, neither decoded
    // nor encoded again.
    EXPECT_EQ(body.substr(body.find("\n\n") + 2), "a=1&b=two%20words");
    // The server's own record shows what went over the wire, and its size of one shows that the
    // POST was not sent twice.
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "a=1&b=two%20words");
}

// A 404 still has succeeded set: the flag tells that an HTTP reply came back, and the status code
// has to be checked separately.
TEST(HttpClient, NotFoundIsAReplyWithItsStatus) {
    testnet::TestHttpServer server;
    auto r = fetch(request(server.url("/nothing-here"), "missing"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->thread, std::this_thread::get_id());
    EXPECT_TRUE(r->response.succeeded);
    EXPECT_EQ(r->response.statusCode, 404);
    EXPECT_EQ(r->response.bodyString(), "no such page");
}

TEST(HttpClient, RefusedConnectionGivesAnErrorOnMainThread) {
    // Nothing listens on this port, so the connection is refused at once and the test does not
    // depend on a timeout.
    int port = testnet::closedPort();
    auto r = fetch(request("http://127.0.0.1:" + std::to_string(port) + "/", "refused"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->thread, std::this_thread::get_id());
    EXPECT_FALSE(r->response.succeeded);
    // Status 0 means that no HTTP reply was received; the reason is in the error text.
    EXPECT_EQ(r->response.statusCode, 0);
    EXPECT_FALSE(r->response.error.empty());
    EXPECT_EQ(r->response.tag, "refused");
}

TEST(HttpClient, SilentServerTimesOutWithoutBlockingTheMainThread) {
    testnet::TestHttpServer server;
    HttpRequest rq = request(server.url("/silent"), "slow");
    // The timeout is in seconds. The /silent route accepts the connection and never answers, so
    // this limit is what ends the request.
    rq.timeout = 0.3;
    auto start = std::chrono::steady_clock::now();
    std::optional<Reply> got;
    HttpClient::getInstance().send(rq, [&](const HttpResponse& r) { got = Reply{r, std::this_thread::get_id()}; });
    // send returned at once, and the task counts as in flight until the callback ran.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.1);
    // No drain has run yet, so the callback cannot have been delivered and the count must still be
    // one.
    EXPECT_EQ(MainQueue::tasksInFlight(), 1);
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }, 5));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound is a little under the 0.3 s timeout to allow for timer rounding, and shows
    // that the request really waited. The upper bound is loose so that a busy machine does not
    // fail the test.
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 3.0);
    EXPECT_FALSE(got->response.succeeded);
    EXPECT_EQ(got->response.statusCode, 0);
    EXPECT_FALSE(got->response.error.empty());
    EXPECT_EQ(MainQueue::tasksInFlight(), 0);
}

TEST(HttpClient, LargeBodiesBothWays) {
    testnet::TestHttpServer server;
    // 6 MiB, or 6291456 bytes, too much to arrive in a single read, so the client has to join many
    // pieces in order.
    const size_t n = 6u << 20;
    auto r = fetch(request(server.url("/big?n=" + std::to_string(n))));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->response.statusCode, 200) << r->response.error;
    ASSERT_EQ(r->response.body.size(), n);
    // Mismatches are summed and checked once, as an expectation for each of some six million bytes
    // would be slow and could flood the log.
    size_t bad = 0;
    for (size_t i = 0; i < n; ++i) bad += r->response.body[i] != static_cast<uint8_t>(testnet::bigByte(i));
    EXPECT_EQ(bad, 0u);

    HttpRequest post = request(server.url("/echo"));
    post.method = HttpRequest::Method::POST;
    // The upload is 3 MiB. The echoed text also holds the request line and headers, so its length
    // differs from the upload; the size is checked on the server's record instead.
    post.body.assign(3u << 20, 'z');
    auto echoed = fetch(post);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->response.statusCode, 200) << echoed->response.error;
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    // Index 1 is the POST, because the server stores requests in the order it serves them and the
    // /big request came first.
    EXPECT_EQ(seen[1].body.size(), post.body.size());
}

TEST(HttpClient, ReplyPastTheSizeCapFails) {
    testnet::TestHttpServer server;
    // The cap is 1000 bytes and the reply is 5000, so the request must end in an error and not in
    // a shortened body.
    HttpClient::getInstance().setMaxBodySize(1000);
    auto r = fetch(request(server.url("/big?n=5000")));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->response.succeeded);
    EXPECT_FALSE(r->response.error.empty());
    // The client is shared by the tests in this program, so a small cap left in place would make
    // later large replies fail.
    HttpClient::getInstance().setMaxBodySize(64u << 20);
}

TEST(HttpClient, ManyConcurrentRequestsAllComeBackOnce) {
    testnet::TestHttpServer server;
    // Counts callbacks by tag. No lock is needed, as the callbacks run on this thread while
    // pumpUntil drains the queue.
    std::map<std::string, int> seen;
    int done = 0;
    // Numbers 0, 3, 6 and 9 ask for /missing and get a 404, the other eight ask for /echo. Both
    // kinds must call back, so the total is 12.
    for (int i = 0; i < 12; ++i)
        HttpClient::getInstance().get(server.url(i % 3 ? "/echo" : "/missing"), {},
                                      [&](const HttpResponse& r) {
                                          ++seen[r.tag];
                                          ++done;
                                      },
                                      "t" + std::to_string(i));
    ASSERT_TRUE(pumpUntil([&] { return done == 12; }));
    // The total alone could hide one callback running twice and another not at all. Twelve
    // different tags with a count of one each rule that out.
    EXPECT_EQ(seen.size(), 12u);
    for (auto& [tag, count] : seen) EXPECT_EQ(count, 1) << tag;
    EXPECT_EQ(MainQueue::tasksInFlight(), 0);
}

TEST(HttpClient, CancelAllDropsCallbacksAndEndsTheirTasks) {
    testnet::TestHttpServer server;
    bool called = false;
    HttpRequest rq = request(server.url("/silent"));
    HttpClient::getInstance().send(rq, [&](const HttpResponse&) { called = true; });
    EXPECT_EQ(MainQueue::tasksInFlight(), 1);
    // The request is still open on the silent server here, so this cancels a transfer in progress
    // and not one that has finished.
    HttpClient::getInstance().cancelAll();
    // Draining gives a callback that was already queued its chance to run, so the check below
    // would catch one that slipped through the cancel.
    MainQueue::drain();
    EXPECT_FALSE(called);
    // Cancelling must also end the in-flight task. A dropped callback that left its task counted
    // would keep this at one for good.
    EXPECT_EQ(MainQueue::tasksInFlight(), 0);
    // The client works again afterwards.
    auto r = fetch(request(server.url("/echo")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->response.statusCode, 200);
}

TEST(HttpClient, NonHttpSchemesAreRefused) {
    // A refused scheme still produces a callback, so a caller waiting for a reply is not left
    // hanging. The empty body shows that no file content was handed over.
    auto r = fetch(request("file:///etc/passwd"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->response.succeeded);
    EXPECT_TRUE(r->response.body.empty());
}

TEST(HttpClient, DownloadToFileWritesTheBodyAndPostsProgress) {
    testnet::TestHttpServer server;
    TempDir dir;
    const size_t n = 1u << 20;
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    std::vector<std::thread::id> threads;
    // -1 means still running, 0 failed and 1 succeeded. It is atomic because the worker sets it
    // while this thread polls it; error needs no such care, being read after the join.
    std::atomic<int> result{-1};
    std::string error;
    // downloadToFile returns when the download is over, so it runs on a worker here while the main
    // thread keeps draining the queue that carries the progress calls.
    std::thread worker([&] {
        bool ok = HttpClient::getInstance().downloadToFile(
            server.url("/big?n=" + std::to_string(n)), dir / "file.bin",
            [&](uint64_t now, uint64_t total) {
                // Both vectors are filled without a lock because progress is delivered on the main
                // thread, which the loop over thread ids below confirms.
                progress.emplace_back(now, total);
                threads.push_back(std::this_thread::get_id());
            },
            &error);
        result = ok ? 1 : 0;
    });
    ASSERT_TRUE(pumpUntil([&] { return result >= 0; }));
    worker.join();
    // The worker may finish with progress calls still queued, and pumpUntil stops as soon as
    // result is set. This last drain delivers them before they are checked.
    MainQueue::drain();
    ASSERT_EQ(result, 1) << error;
    ASSERT_FALSE(progress.empty());
    // The final report must show the whole size as both received and total, so a progress bar
    // driven by it ends full.
    EXPECT_EQ(progress.back().first, n);
    EXPECT_EQ(progress.back().second, n);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    std::ifstream in(dir / "file.bin", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(got.size(), n);
    // Samples 256 of the 1048576 bytes, spread over the whole file; the exact size was checked
    // just above.
    for (size_t i = 0; i < n; i += 4099) ASSERT_EQ(got[i], testnet::bigByte(i));
    // The ".part" file holds the data while the download runs and must be gone once it has
    // succeeded.
    EXPECT_FALSE(fs::exists(dir / "file.bin.part"));
}

TEST(HttpClient, DownloadOfAMissingPageLeavesNoFile) {
    testnet::TestHttpServer server;
    TempDir dir;
    std::string error;
    // With no progress callback there is nothing to pump, so the call can block this thread.
    // Unlike send, a download treats a 404 as a failure and puts the status in the error text.
    EXPECT_FALSE(HttpClient::getInstance().downloadToFile(server.url("/nope"), dir / "f", nullptr, &error));
    EXPECT_NE(error.find("404"), std::string::npos) << error;
    // The folder itself is checked, so a leftover partial file would be caught as well as the
    // target.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A local TLS server: `openssl s_server -www` with a fresh self-signed certificate.
class TlsServer {
public:
    explicit TlsServer(const std::string& dir) {
        cert_ = dir + "/cert.pem";
        std::string key = dir + "/key.pem";
        std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                          "-days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                          key + " -out " + cert_ + " >/dev/null 2>&1";
        // Leaves ready_ false, so a machine where the command fails stops at the test's first
        // assertion with a clear message.
        if (std::system(cmd.c_str()) != 0) return;
        // The port is free when closedPort returns, but another process can take it before openssl
        // binds it. A new port is picked for each of up to five attempts.
        for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
            port_ = testnet::closedPort();
            pid_ = fork();
            if (pid_ == 0) {
                // The child's standard input, output and error all go to /dev/null, so the server
                // neither reads the terminal nor mixes its output with the test log.
                int devnull = ::open("/dev/null", 2);
                dup2(devnull, 0);
                dup2(devnull, 1);
                dup2(devnull, 2);
                std::string accept = "127.0.0.1:" + std::to_string(port_);
                execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(),
                       "-cert", cert_.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
                // Reached only if execlp failed. _exit ends the child without running the exit
                // handlers copied from the test process, and waitListening then sees that the
                // child has ended.
                _exit(127);
            }
            ready_ = waitListening();
            if (!ready_) stop();
        }
    }
    ~TlsServer() { stop(); }
    bool ready() const { return ready_; }
    const std::string& certFile() const { return cert_; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    bool waitListening() {
        // 300 tries with 10 ms pauses give the server about three seconds to start listening.
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            // The child has ended and was reaped by this call. Clearing pid_ keeps stop from
            // signalling a process id that the system may since have given to another process.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            // A new socket is made for each try, because one whose connect has failed can't be
            // relied on for another.
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<uint16_t>(port_));
            bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
            if (ok) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void stop() {
        // May be called repeatedly, as pid_ is reset after the child is reaped. The test also
        // keeps kill from being called with -1, which would signal every process the user may
        // signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waits for the child to end, so no zombie process stays behind.
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    std::string cert_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST(HttpClient, HttpsVerifiesTheCertificate) {
    TempDir dir;
    TlsServer tls(dir.path());
    ASSERT_TRUE(tls.ready()) << "openssl s_server did not start";

    // Must come before setCaFile: the same server is first unknown to the client and then trusted,
    // so the CA file is the one thing that changes.
    auto refused = fetch(request(tls.url(), "untrusted"));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->response.succeeded);
    // Certificate checking fails during the TLS handshake, before any HTTP is exchanged, so there
    // is no status code.
    EXPECT_EQ(refused->response.statusCode, 0);
    EXPECT_FALSE(refused->response.error.empty());
    EXPECT_EQ(refused->thread, std::this_thread::get_id());

    // The certificate is self-signed, so it serves as its own authority and the file can be passed
    // as the CA file.
    HttpClient::getInstance().setCaFile(tls.certFile());
    EXPECT_EQ(HttpClient::getInstance().getCaFile(), tls.certFile());
    auto trusted = fetch(request(tls.url(), "trusted"));
    ASSERT_TRUE(trusted);
    EXPECT_TRUE(trusted->response.succeeded) << trusted->response.error;
    EXPECT_EQ(trusted->response.statusCode, 200);
    EXPECT_EQ(trusted->thread, std::this_thread::get_id());
    EXPECT_FALSE(trusted->response.body.empty());
}

TEST(HttpClient, RedirectsLeadOnlyToHttps) {
    // The server speaks plain http, so a redirect to it stands for the https -> http downgrade.
    testnet::TestHttpServer server;
    // The request may end as an error or as the bare 302; the test leaves that open and rules out
    // only a 200 from the target.
    auto r = fetch(request(server.url("/redirect?to=" + server.url("/echo"))));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->response.succeeded && r->response.statusCode == 200) << "the plain-text target was fetched";
    // The redirect request is recorded with its whole path, "/redirect?to=...", so it does not
    // match "/echo". Only a followed redirect would.
    for (const auto& rq : server.requests()) EXPECT_NE(rq.path, "/echo");
}

TEST(HttpClient, DownloadsAreCappedByTheExpectedSizeAndTheHardMaximum) {
    testnet::TestHttpServer server;
    TempDir dir;
    // An expected size of 0 means that none is known, so the hard maximum alone decides. With both
    // given, passing either one fails the download.
    struct Case {
        const char* what;
        std::string path;
        uint64_t expected;
        uint64_t hardMax;
        bool ok;
    } cases[] = {
        {"announced larger than expected", "/big?n=100000", 50000, 256ull << 20, false},
        {"exactly as expected", "/big?n=100000", 100000, 256ull << 20, true},
        {"announced larger than the hard maximum", "/big?n=100000", 0, 99999, false},
        {"unannounced, past the hard maximum", "/stream?n=300000", 0, 200000, false},
        {"unannounced, past the expected size", "/stream?n=300000", 1000, 256ull << 20, false},
        {"unannounced, within both", "/stream?n=3000", 5000, 256ull << 20, true},
    };
    // The 99999 case is one byte under the 100000 byte body and the 100000 case is equal to it, so
    // both sides of the limit are covered. The /stream cases announce no length, so the excess
    // shows only while data arrives.
    for (const Case& c : cases) {
        HttpClient::getInstance().setMaxDownloadSize(c.hardMax);
        std::string error;
        const std::string file = dir / "f.bin";
        const bool ok = HttpClient::getInstance().downloadToFile(server.url(c.path), file, nullptr, &error, {}, c.expected);
        MainQueue::drain();
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        EXPECT_EQ(fs::exists(file), c.ok) << c.what;
        EXPECT_FALSE(fs::exists(file + ".part")) << c.what;
        if (!c.ok) {
            // Matching the text ties the failure to a size limit, so a connection error can't pass
            // for one.
            EXPECT_NE(error.find("larger than"), std::string::npos) << c.what << ": " << error;
        }
        // Clears the way for the next case, which uses the same name and checks whether the file
        // exists. Removing a file that is not there is no error.
        fs::remove(file);
    }
    // The limit belongs to the shared client, so the last case's value is replaced before other
    // tests run.
    HttpClient::getInstance().setMaxDownloadSize(256ull << 20);
}
