// HttpServer.cpp: cpp-httplib adapter around the router.
#include "server/core/HttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "server/core/Router.h"

namespace srv {

namespace {

Request toRequest(const httplib::Request& in) {
    Request r;
    r.method = in.method;
    r.path = in.path;
    for (const auto& [k, v] : in.params) r.query.emplace(k, v);
    for (const auto& [k, v] : in.headers) {
        std::string lower = k;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r.headers.emplace(lower, v);
    }
    r.body = in.body;
    r.remoteAddr = in.remote_addr;
    return r;
}

// Streams a file; a truncate or stall fault stops halfway and drops the connection; a nolength
// fault sends it whole but chunked, without a Content-Length.
void setFileBody(httplib::Response& res, const Reply& rep, const std::optional<Fault>& fault) {
    auto file = std::make_shared<std::ifstream>(rep.filePath, std::ios::binary);
    if (fault && fault->kind == "nolength") {
        res.set_chunked_content_provider(rep.contentType, [file](size_t, httplib::DataSink& sink) {
            char buf[65536];
            file->read(buf, sizeof buf);
            if (file->gcount() > 0) sink.write(buf, static_cast<size_t>(file->gcount()));
            if (!*file) sink.done();
            return true;
        });
        return;
    }
    const size_t size = static_cast<size_t>(rep.fileSize);
    const bool cut = fault && (fault->kind == "truncate" || fault->kind == "stall");
    const size_t limit = cut ? size / 2 : size;
    const int stallMs = fault && fault->kind == "stall" ? fault->ms : 0;
    res.set_content_provider(size, rep.contentType,
                             [file, limit, stallMs](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (offset >= limit) {
                                     if (stallMs) std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
                                     return false;
                                 }
                                 char buf[65536];
                                 size_t n = std::min({length, sizeof(buf), limit - offset});
                                 file->seekg(static_cast<std::streamoff>(offset));
                                 file->read(buf, static_cast<std::streamsize>(n));
                                 if (file->gcount() <= 0) return false;
                                 sink.write(buf, static_cast<size_t>(file->gcount()));
                                 return true;
                             });
}

// A fault that replaces the handler's answer: nothing of the request is applied.
std::optional<Reply> faultReply(const Fault& f) {
    if (f.kind == "status500") return jsonReply(500, "{\"sxs\":0}");
    if (f.kind == "redirect") {
        Reply r = jsonReply(302, "");
        r.headers.emplace_back("Location", "/");
        return r;
    }
    if (f.kind == "notjson") {
        Reply r = jsonReply(200, "<html>busy</html>");
        r.contentType = "text/html";
        return r;
    }
    if (f.kind == "sxs0") return jsonReply(200, "{\"sxs\":0}");
    if (f.kind == "nodata") return jsonReply(200, "{\"sxs\":1}");
    if (f.kind == "baddata") return jsonReply(200, "{\"sxs\":1,\"data\":\"stkn\"}");
    return std::nullopt;
}

}  // namespace

HttpServer::HttpServer(ServerContext& ctx, const std::string& certFile, const std::string& keyFile) : ctx_(ctx) {
    if (!certFile.empty()) server_ = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    else server_ = std::make_unique<httplib::Server>();
    if (ctx.cfg.testFaults) faults_ = std::make_unique<Faults>();
    log_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    const bool tls = !certFile.empty();

    server_->set_payload_max_length(ctx.cfg.maxBody);
    // Headers and body go out in separate writes: without this each reply waits for a delayed ACK.
    server_->set_tcp_nodelay(true);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    server_->set_keep_alive_max_count(1000);
    server_->set_keep_alive_timeout(ctx.cfg.keepAliveSeconds);
    const size_t threads = static_cast<size_t>(std::max(1, ctx.cfg.threads));
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };

    auto handle = [this, tls](const httplib::Request& in, httplib::Response& res) {
        const auto start = std::chrono::steady_clock::now();
        Request req = toRequest(in);
        std::optional<Fault> fault;
        if (faults_ && req.path != "/test/fault") fault = faults_->take(req.path);
        if (fault && (fault->kind == "delay" || fault->kind == "drop"))
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->ms));

        Reply rep;
        std::optional<Reply> replaced = fault ? faultReply(*fault) : std::nullopt;
        if (fault && (fault->kind == "drop" || fault->kind == "lostreply")) {
            // A lost answer is one to a request that was carried out.
            if (fault->kind == "lostreply") route(ctx_, faults_.get(), req);
            // Headers go out, then the connection closes before the body: a failed transfer.
            res.status = 200;
            res.set_content_provider(1, "application/json",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
        } else {
            if (replaced) rep = *replaced;
            else rep = route(ctx_, faults_.get(), req);
            res.status = rep.status;
            for (const auto& [k, v] : rep.headers) res.set_header(k.c_str(), v);
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_header("Referrer-Policy", "no-referrer");
            if (tls) res.set_header("Strict-Transport-Security", "max-age=31536000");
            if (!rep.filePath.empty() && req.method != "HEAD") setFileBody(res, rep, fault);
            else if (!rep.filePath.empty()) res.set_header("Content-Length", std::to_string(rep.fileSize));
            else if (!rep.contentType.empty()) res.set_content(rep.body, rep.contentType.c_str());
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The path only: queries and bodies may carry codes, tokens or addresses.
        char line[600];
        std::snprintf(line, sizeof(line), "%s %.200s %d %.1fms", req.method.c_str(), req.path.c_str(), res.status,
                      ms);
        if (log_) log_(line);
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->Put(".*", handle);
    server_->Delete(".*", handle);
    server_->Patch(".*", handle);
    server_->Options(".*", handle);
}

HttpServer::~HttpServer() { stop(); }

bool HttpServer::valid() const { return server_ && server_->is_valid(); }

int HttpServer::bind(const std::string& host, int port) {
    if (!valid()) return -1;
    if (port == 0) return server_->bind_to_any_port(host.c_str());
    return server_->bind_to_port(host.c_str(), port) ? port : -1;
}

bool HttpServer::run() { return server_->listen_after_bind(); }

void HttpServer::stop() {
    if (server_) server_->stop();
}

}  // namespace srv
