#include "server/accesslog.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

namespace quorin {

namespace {

bool secretName(std::string_view name) {
    static constexpr std::array<std::string_view, 9> names = {
        "auth",          "oobcode",  "access_token", "id_token", "idtoken",
        "refresh_token", "password", "newpassword",  "form"};
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (auto n : names) {
        if (lower == n) return true;
    }
    return lower.find("token") != std::string::npos || lower.find("password") != std::string::npos;
}

// Control characters and blanks would let a request forge log lines or split fields.
std::string printable(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\\') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string redactTarget(std::string_view target) {
    auto q = target.find('?');
    if (q == std::string_view::npos) return printable(target);
    std::string out = printable(target.substr(0, q + 1));
    std::string_view rest = target.substr(q + 1);
    bool firstPair = true;
    while (true) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        if (!firstPair) out += '&';
        firstPair = false;
        auto eq = pair.find('=');
        std::string_view name = pair.substr(0, eq);
        // A percent-encoded name ("%61uth") is decoded before it is judged.
        std::string decodedName;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name[i] == '%' && i + 2 < name.size() &&
                std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
                decodedName +=
                    static_cast<char>(std::stoi(std::string(name.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                decodedName += name[i];
            }
        }
        if (eq != std::string_view::npos && secretName(decodedName)) {
            out += printable(name) + "=[redacted]";
        } else {
            out += printable(pair);
        }
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return out;
}

std::string accessLogLine(const AccessRecord& r) {
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(r.when.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    ::gmtime_r(&secs, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.2fms",
                  static_cast<double>(r.duration.count()) / 1000.0);
    std::string line = std::string(stamp) + " " + printable(r.remote.empty() ? "-" : r.remote) +
                       " " + printable(r.method) + " " + redactTarget(r.target) + " " +
                       std::to_string(r.status) + " " + std::to_string(r.bytes) + " " + duration;
    if (!r.uid.empty()) line += " uid=" + printable(r.uid);
    return line;
}

Result<std::unique_ptr<AccessLog>> AccessLog::open(const std::string& where) {
    std::unique_ptr<AccessLog> log(new AccessLog());
    if (where == "off") return log;
    if (where == "-" || where.empty()) {
        log->m_fd = STDOUT_FILENO;
    } else {
        log->m_fd = ::open(where.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (log->m_fd < 0)
            return Status::Internal("cannot open the access log " + where + ": " +
                                    std::strerror(errno));
        log->m_own = true;
        log->m_path = where;
    }
    log->m_writes = true;
    log->startWriter();
    return log;
}

AccessLog::AccessLog(std::function<void(const std::string&)> sink) : m_sink(std::move(sink)) {}

AccessLog::~AccessLog() {
    if (m_writer.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_writer.join();
    }
    if (m_own) ::close(m_fd);
    if (m_nextFd >= 0) ::close(m_nextFd);
}

Status AccessLog::reopen() {
    if (!m_own) return Status::Ok();
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return Status::Internal("cannot open the access log " + m_path +
                                " again: " + std::strerror(errno));
    {
        std::lock_guard lock(m_mutex);
        if (m_nextFd >= 0) ::close(m_nextFd);
        m_nextFd = fd;
    }
    m_wake.notify_one();
    return Status::Ok();
}

void AccessLog::startWriter() {
    m_pending.reserve(kFlushBytes);
    m_writer = std::thread([this] { writerLoop(); });
}

void AccessLog::write(const AccessRecord& r) {
    if (!m_sink && !m_writes) return;
    std::string line = accessLogLine(r);
    if (m_sink) {
        std::lock_guard lock(m_mutex);
        m_sink(line);
        return;
    }
    line += '\n';
    bool wasEmpty = false;
    bool full = false;
    {
        std::lock_guard lock(m_mutex);
        wasEmpty = m_pending.empty();
        m_pending += line;
        full = m_pending.size() >= kFlushBytes;
    }
    // The writer sleeps with nothing pending; the first line starts its delay, a full buffer
    // cuts it short.
    if (wasEmpty || full) m_wake.notify_one();
}

void AccessLog::writerLoop() {
    std::string out;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty() || m_nextFd >= 0; });
        if (!m_stopping && m_nextFd < 0) {
            m_wake.wait_for(lock, kFlushDelay,
                            [this] { return m_stopping || m_pending.size() >= kFlushBytes; });
        }
        out.clear();
        out.swap(m_pending);
        const bool last = m_stopping;
        const int next = std::exchange(m_nextFd, -1);
        lock.unlock();
        writeOut(out);
        if (next >= 0) {
            ::close(m_fd);
            m_fd = next;
        }
        lock.lock();
        if (last && m_pending.empty()) return;
    }
}

void AccessLog::writeOut(const std::string& text) const {
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(m_fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk or a closed pipe loses log lines, never requests
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace quorin
