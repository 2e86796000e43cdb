#pragma once
// The access log: one line per request, with no secret in it. Query parameters that carry
// secrets (auth, oobCode, and any token or password) keep their names and lose their values,
// request bodies and headers are never written.
//
//   2026-12-23T03:40:00.123Z 127.0.0.1 GET /users.json?auth=[redacted] 200 512 0.41ms uid=abc
//
// AccessLog is safe for concurrent writers: each line is written whole, with one write(2) of
// its own and no lock around it (appends to a file and lines up to PIPE_BUF to a pipe do not
// interleave), so that requests never queue behind each other's log lines.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "data/status.h"

namespace quorin {

// The request target with the values of secret-bearing query parameters replaced.
std::string redactTarget(std::string_view target);

struct AccessRecord {
    std::chrono::system_clock::time_point when;
    std::string remote;
    std::string method;
    std::string target;  // as received; redacted when the line is made
    int status = 0;
    std::size_t bytes = 0;
    std::chrono::microseconds duration{0};
    std::string uid;  // the account the request ran as, or empty
};

std::string accessLogLine(const AccessRecord& r);

class AccessLog {
public:
    // "-": standard output; "off": nothing; otherwise a file, appended to (owner-only when created).
    static Result<std::unique_ptr<AccessLog>> open(const std::string& where);
    // Lines go to `sink` instead (tests, embedding code).
    explicit AccessLog(std::function<void(const std::string&)> sink);
    ~AccessLog();

    void write(const AccessRecord& r);

private:
    AccessLog() = default;
    std::mutex m_sinkMutex;
    int m_fd = -1;
    bool m_own = false;
    std::function<void(const std::string&)> m_sink;
};

}  // namespace quorin
