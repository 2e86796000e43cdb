#pragma once
// The app log: numbered lines that the user reads on the log panel. A line is the number,
// ". [", the name of the operation that wrote it, "] ", the message and a line break; numbers
// start at 1 and grow by one per line for the life of the process. The log lives in memory
// only and has no size limit. It never sees passwords: callers pass only the texts they mean
// to show.
//
// Thread-safe: any thread may write while another reads. A write costs what its line costs
// (the text is appended, never rebuilt); readers that keep up take only what is new with
// textFrom(). Listeners run on the writing thread after the line is in the text, so a
// reader woken by one always finds that line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "tree/listenerlist.h"

namespace quorin {

// The kind of a log line. It is kept with the line but does not appear in its text.
enum class LogType { Info, Warning, Error };
std::string_view logTypeName(LogType type);  // "INF", "WRN", "ERR"

class AppLog {
public:
    AppLog() = default;
    AppLog(const AppLog&) = delete;
    AppLog& operator=(const AppLog&) = delete;

    // The process's log, shared by every controller.
    static AppLog& instance();

    // Appends one line and answers its number. An empty message still makes a line.
    std::uint64_t write(std::string_view operation, std::string_view message,
                        LogType type = LogType::Info);

    // The number of lines written, which is also the number of the last line.
    std::uint64_t count() const;
    // The whole text: every line in order, nothing between them.
    std::string text() const;

    // The text from byte `offset` (the `end` of an earlier call, or 0) up to the end, and the
    // new end. The log only grows, so a reader that keeps `end` never reads a byte twice.
    struct Tail {
        std::string text;
        std::size_t end = 0;
        std::uint64_t lines = 0;  // count() at the moment of the read
    };
    Tail textFrom(std::size_t offset) const;

    // One line (1-based) without its line break, and its type; empty for a number not written.
    std::string line(std::uint64_t number) const;
    LogType type(std::uint64_t number) const;

    // Called after every write, on the writing thread, outside the log's lock (a listener may
    // read the log), by the rule of ListenerList. Typically raises the log panel's refresh flag.
    // Answers an id for removal.
    int addListener(std::function<void()> listener);
    void removeListener(int id);

private:
    mutable std::mutex m_mutex;
    std::string m_text;
    struct LineInfo {
        std::size_t end;  // offset just past the line break
        LogType type;
    };
    std::vector<LineInfo> m_lines;

    ListenerList<> m_listeners;
};

// The bare name of an operation from a compiler's function signature:
// "void quorin::AuthController::SigninAsync(const QString&)" gives "SigninAsync"; inside a
// lambda it is the enclosing function's name.
std::string_view operationName(std::string_view functionSignature);

// Writes one line to the process's log, naming the operation explicitly. Completion
// handlers use this form: their own function is a lambda with no useful name.
std::uint64_t WriteLog(std::string_view operation, std::string_view mes,
                       LogType logType = LogType::Info);
// Writes one line named after the calling function.
std::uint64_t WriteLog(std::string_view mes, LogType logType = LogType::Info,
                       std::source_location where = std::source_location::current());

}  // namespace quorin
