#pragma once
// The access log: one line per request, with no secret in it. Query parameters that carry
// secrets (auth, oobCode, and any token or password) keep their names and lose their values,
// request bodies and headers are never written.
//
//   2026-12-23T03:40:00.123Z 127.0.0.1 GET /users.json?auth=[redacted] 200 512 0.41ms uid=abc
//
// AccessLog is safe for concurrent writers. Lines are gathered in memory and a writer thread of
// its own appends them, whole, at most kFlushDelay after the first of them came (or at once when
// kFlushBytes are waiting), so that a request costs a copy rather than a write(2) and requests
// never queue behind the disk. A crash loses at most the lines of that last moment; destroying
// the log (a clean stop) writes everything that came.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "tree/status.h"

namespace quorin {

// The request target with the values of secret-bearing query parameters replaced.
std::string redactTarget(std::string_view target);

// One request as the log sees it. The texts are views of the request's own (the line is made
// within AccessLog::write, before the request is gone).
struct AccessRecord {
    std::chrono::system_clock::time_point when;
    std::string_view remote;
    std::string_view method;
    std::string_view target;  // as received; redacted when the line is made
    int status = 0;
    std::size_t bytes = 0;
    std::chrono::microseconds duration{0};
    std::string_view uid;  // the account the request ran as, or empty
};

std::string accessLogLine(const AccessRecord& r);

class AccessLog {
public:
    static constexpr std::chrono::milliseconds kFlushDelay{100};
    static constexpr std::size_t kFlushBytes = 64 * 1024;

    // "-": standard output; "off": nothing; otherwise a file, appended to (owner-only when
    // created).
    static Result<std::unique_ptr<AccessLog>> open(const std::string& where);
    // Lines go to `sink` instead (tests, embedding code).
    explicit AccessLog(std::function<void(const std::string&)> sink);
    ~AccessLog();

    void write(const AccessRecord& r);
    // Opens the log's file again by its name (after logrotate moved it away): lines written
    // before go to the old file, later ones to the new. Without a file of its own (standard
    // output, a sink, off) it does nothing. Failing, it keeps writing to the old file.
    Status reopen();

private:
    AccessLog() = default;
    void startWriter();
    void writerLoop();
    void writeOut(const std::string& text) const;

    int m_fd = -1;  // the writer thread's, after open()
    bool m_own = false;
    bool m_writes = false;  // a file or standard output; set by open()
    std::string m_path;
    std::function<void(const std::string&)> m_sink;

    std::mutex m_mutex;  // guards m_pending, m_stopping and m_nextFd, and serialises m_sink
    int m_nextFd = -1;   // reopen()'s file, for the writer to take
    std::condition_variable m_wake;
    std::string m_pending;
    bool m_stopping = false;
    std::thread m_writer;
};

}  // namespace quorin
