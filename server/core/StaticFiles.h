// StaticFiles.h: the /content and /store trees served as files, never outside their folder.
#pragma once
#include <optional>
#include <string>

#include "server/core/ServerTypes.h"

namespace srv {

// The file under root that relative names, or nullopt when the name is not a plain relative
// path of safe segments ([A-Za-z0-9._-], no "." or ".." or hidden names), when it is not a
// regular file, or when it resolves (through a link) outside root.
std::optional<std::string> resolveStaticPath(const std::string& root, const std::string& relative);
// 200 with Content-Length and ETag, 304 when If-None-Match matches, 404 otherwise (also for
// folders: there is no listing).
Reply serveStatic(const std::string& root, const std::string& relative, const Request& req);

}  // namespace srv
