/*
 * Turns each finished request into one line of text and hands it to a sink, or to a background
 * thread that writes to a file or standard output. Callers format and redact the line on their own
 * thread, then hold the mutex just long enough to append it to a shared buffer, so they don't wait
 * for the disk. The writer swaps that buffer out and writes it unlocked. Once the writer runs, it
 * alone uses and replaces the current descriptor; reopening merely leaves it a new one to pick up.
 */
#include "server/accesslog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

namespace quorin {

namespace {

// Decides by name alone whether a query value is left out of the log. Letter case is ignored for
// ASCII, and "token" or "password" anywhere in the name is enough, so "fcmToken" matches without
// being listed.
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

// Control characters and blanks would let a request forge log lines or split fields: they
// are written as %XX, runs of plain characters as they are.
constexpr std::array<bool, 256> kEscapedInLog = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c <= 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
    // '%' is not in the table, so a target that arrives percent-encoded is logged unchanged. Bytes
    // from 0x80 up also pass through as they are.
    t[0x7F] = t['"'] = t['\\'] = true;
    return t;
}();

// Copies whole runs between escaped bytes instead of single characters; `run` marks the start of
// the part not yet copied. "a b" becomes "a%20b", since 0x20 splits into the hex digits 2 and 0.
void appendPrintable(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!kEscapedInLog[c]) continue;
        out.append(s.data() + run, i - run);
        const char escaped[3] = {'%', hex[c >> 4], hex[c & 15]};
        out.append(escaped, 3);
        run = i + 1;
    }
    out.append(s.data() + run, s.size() - run);
}

void appendNumber(std::string& out, std::uint64_t n) {
    // The largest 64-bit value has 20 digits, so the conversion cannot run out of room and its
    // error code needs no check.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// Expects 0 to 99; a number outside that range would give characters that are not digits.
void appendTwo(std::string& out, int n) {
    const char d[2] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    out.append(d, 2);
}

// "2026-12-23T04:26:40": the calendar is worked out once a second per thread.
void appendSecond(std::string& out, std::time_t secs) {
    thread_local std::time_t cachedSecs = -1;
    thread_local char cached[20];
    if (secs != cachedSecs) {
        std::tm tm{};
        ::gmtime_r(&secs, &tm);
        std::string s;
        s.reserve(19);
        const int year = tm.tm_year + 1900;
        // appendTwo takes two digits at a time, so 2026 goes out as 20 and then 26.
        appendTwo(s, year / 100 % 100);
        appendTwo(s, year % 100);
        s += '-';
        appendTwo(s, tm.tm_mon + 1);
        s += '-';
        appendTwo(s, tm.tm_mday);
        s += 'T';
        appendTwo(s, tm.tm_hour);
        s += ':';
        appendTwo(s, tm.tm_min);
        s += ':';
        appendTwo(s, tm.tm_sec);
        std::memcpy(cached, s.data(), 19);
        cachedSecs = secs;
    }
    out.append(cached, 19);
}

// Rewrites just the query: "/a?auth=abc&x=1" becomes "/a?auth=[redacted]&x=1". The name is decoded
// for the comparison but logged as it was sent, and the order and number of pairs stay the same.
void appendRedactedTarget(std::string& out, std::string_view target) {
    auto q = target.find('?');
    if (q == std::string_view::npos) return appendPrintable(out, target);
    appendPrintable(out, target.substr(0, q + 1));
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
                // Both characters were checked to be hex digits, so stoi cannot throw here; "61"
                // gives 0x61, the letter 'a'.
                decodedName +=
                    static_cast<char>(std::stoi(std::string(name.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                decodedName += name[i];
            }
        }
        // A pair without '=' has no value to hide and is written whole.
        if (eq != std::string_view::npos && secretName(decodedName)) {
            appendPrintable(out, name);
            out += "=[redacted]";
        } else {
            appendPrintable(out, pair);
        }
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
}

// The line, without its end of line, appended to `out`.
void appendLine(std::string& out, const AccessRecord& r) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(r.when.time_since_epoch()).count();
    appendSecond(out, static_cast<std::time_t>(ms / 1000));
    const int milli = static_cast<int>(ms % 1000);
    const char fraction[5] = {'.', static_cast<char>('0' + milli / 100),
                              static_cast<char>('0' + milli / 10 % 10),
                              static_cast<char>('0' + milli % 10), 'Z'};
    out.append(fraction, 5);
    out += ' ';
    // The dash keeps the field in place, so the ones after it don't shift when the address is
    // empty.
    appendPrintable(out, r.remote.empty() ? std::string_view("-") : r.remote);
    out += ' ';
    appendPrintable(out, r.method);
    out += ' ';
    appendRedactedTarget(out, r.target);
    out += ' ';
    appendNumber(out, static_cast<std::uint64_t>(r.status < 0 ? 0 : r.status));
    out += ' ';
    appendNumber(out, r.bytes);
    out += ' ';
    // Milliseconds with two decimals, rounded half up from the microseconds.
    const auto hundredths = (static_cast<std::uint64_t>(std::max<std::int64_t>(
                                 r.duration.count(), 0)) + 5) / 10;
    // 1235 microseconds give (1235 + 5) / 10 = 124 hundredths, written "1.24ms". appendTwo keeps
    // the leading zero, so 105 becomes "1.05ms".
    appendNumber(out, hundredths / 100);
    out += '.';
    appendTwo(out, static_cast<int>(hundredths % 100));
    out += "ms";
    // The optional field comes last, so its absence moves no other.
    if (!r.uid.empty()) {
        out += " uid=";
        appendPrintable(out, r.uid);
    }
}

}  // namespace

// The result is escaped for the log as well as redacted, so it may differ from the target even
// without a query.
std::string redactTarget(std::string_view target) {
    std::string out;
    out.reserve(target.size());
    appendRedactedTarget(out, target);
    return out;
}

std::string accessLogLine(const AccessRecord& r) {
    std::string line;
    line.reserve(96 + r.target.size() + r.uid.size());
    appendLine(line, r);
    return line;
}

Result<std::unique_ptr<AccessLog>> AccessLog::open(const std::string& where) {
    std::unique_ptr<AccessLog> log(new AccessLog());
    // With "off" no writer starts and m_writes is not set, so write() returns before formatting
    // anything.
    if (where == "off") return log;
    if (where == "-" || where.empty()) {
        log->m_fd = STDOUT_FILENO;
    } else {
        log->m_fd = ::open(where.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (log->m_fd < 0)
            return Status::Internal("cannot open the access log " + where + ": " +
                                    std::strerror(errno));
        // Set only once the open has succeeded: the destructor closes m_fd on this flag, and
        // standard output must stay open.
        log->m_own = true;
        log->m_path = where;
    }
    log->m_writes = true;
    // Comes last because the new thread uses m_fd without a lock.
    log->startWriter();
    return log;
}

AccessLog::AccessLog(std::function<void(const std::string&)> sink) : m_sink(std::move(sink)) {}

AccessLog::~AccessLog() {
    if (m_writer.joinable()) {
        {
            // Setting the flag under the mutex keeps the writer from missing it between testing
            // its condition and going to sleep. The join lets it write what is pending before the
            // descriptors are closed.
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
    // Opened before anything is changed, so on failure logging goes on to the old file.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return Status::Internal("cannot open the access log " + m_path +
                                " again: " + std::strerror(errno));
    {
        std::lock_guard lock(m_mutex);
        // An earlier reopen the writer has not picked up yet is replaced, and its descriptor would
        // leak if not closed here.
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
        // The sink is called under the mutex, one line at a time and without the end of line.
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
        // Waits a little so that more lines share one write; stopping or a waiting descriptor
        // skips the delay.
        if (!m_stopping && m_nextFd < 0) {
            m_wake.wait_for(lock, kFlushDelay,
                            [this] { return m_stopping || m_pending.size() >= kFlushBytes; });
        }
        out.clear();
        // Swapping takes the whole batch in constant time and lets the two strings reuse each
        // other's memory.
        out.swap(m_pending);
        const bool last = m_stopping;
        const int next = std::exchange(m_nextFd, -1);
        lock.unlock();
        // Lines taken before the switch still go to the old file, which is closed only afterwards.
        writeOut(out);
        if (next >= 0) {
            ::close(m_fd);
            m_fd = next;
        }
        lock.lock();
        // Lines may have arrived while the lock was released, so even when stopping, the loop goes
        // round again until nothing is pending.
        if (last && m_pending.empty()) return;
    }
}

void AccessLog::writeOut(const std::string& text) const {
    std::string_view rest = text;
    while (!rest.empty()) {
        // A write may accept only part of the text; the loop goes on with the rest.
        const ssize_t n = ::write(m_fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk or a closed pipe loses log lines, never requests
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace quorin
