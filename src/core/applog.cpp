/*
 * Appends lines to one growing string and remembers for each the offset just past its line break,
 * so a line or a tail is cut out without searching. Text and offsets change together under one
 * mutex, and listeners are told once it is released. The free functions write to the process's
 * log, one of them taking the operation name from the compiler's signature of the caller.
 */
#include "src/core/applog.h"

#include <charconv>

namespace quorin {

std::string_view logTypeName(LogType type) {
    switch (type) {
        case LogType::Info:
            return "INF";
        case LogType::Warning:
            return "WRN";
        case LogType::Error:
            return "ERR";
    }
    return "INF";
}

AppLog& AppLog::instance() {
    static AppLog log;
    return log;
}

std::uint64_t AppLog::write(std::string_view operation, std::string_view message, LogType type) {
    std::uint64_t number;
    {
        std::lock_guard lock(m_mutex);
        // Taken under the same lock as the push_back below, so two writers can't get the same
        // number.
        number = m_lines.size() + 1;
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
        (void)ec;
        m_text.reserve(m_text.size() + static_cast<std::size_t>(end - digits) + operation.size() +
                       message.size() + 6);
        m_text.append(digits, end);
        m_text.append(". [");
        m_text.append(operation);
        m_text.append("] ");
        m_text.append(message);
        m_text.push_back('\n');
        m_lines.push_back({m_text.size(), type});
    }
    // The mutex is not recursive, so a listener that reads the log would deadlock if this ran
    // inside the block above.
    m_listeners.notify();
    return number;
}

std::uint64_t AppLog::count() const {
    std::lock_guard lock(m_mutex);
    return m_lines.size();
}

std::string AppLog::text() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

AppLog::Tail AppLog::textFrom(std::size_t offset) const {
    std::lock_guard lock(m_mutex);
    Tail tail;
    tail.end = m_text.size();
    tail.lines = m_lines.size();
    // An offset at or past the end leaves the text empty; assign() would throw for one beyond it.
    if (offset < m_text.size()) tail.text.assign(m_text, offset, std::string::npos);
    return tail;
}

std::string AppLog::line(std::uint64_t number) const {
    std::lock_guard lock(m_mutex);
    if (number == 0 || number > m_lines.size()) return {};
    const std::size_t begin = number == 1 ? 0 : m_lines[number - 2].end;
    const std::size_t end = m_lines[number - 1].end - 1;  // without the line break
    return m_text.substr(begin, end - begin);
}

LogType AppLog::type(std::uint64_t number) const {
    std::lock_guard lock(m_mutex);
    if (number == 0 || number > m_lines.size()) return LogType::Info;
    return m_lines[number - 1].type;
}

int AppLog::addListener(std::function<void()> listener) {
    return m_listeners.add(std::move(listener));
}

void AppLog::removeListener(int id) {
    m_listeners.remove(id);
}

std::string_view operationName(std::string_view sig) {
    // The name ends where the parameter list of the outermost function begins; for a lambda
    // that is still the enclosing function's list, which comes first.
    std::size_t paren = sig.find('(');
    std::string_view head = sig.substr(0, paren);
    // Template arguments of the function itself ("f<int>") are not part of its name.
    if (!head.empty() && head.back() == '>') {
        int depth = 0;
        // Walks back to the "<" that matches the last ">", so nested arguments go as a whole:
        // "f<A<int>>" is cut to "f".
        for (std::size_t i = head.size(); i-- > 0;) {
            if (head[i] == '>') ++depth;
            if (head[i] == '<' && --depth == 0) {
                head = head.substr(0, i);
                break;
            }
        }
    }
    const std::size_t colon = head.rfind("::");
    if (colon != std::string_view::npos) head = head.substr(colon + 2);
    // An unqualified name still has its return type in front: "char *f" becomes "*f" here, and the
    // loop below drops the star.
    const std::size_t space = head.rfind(' ');
    if (space != std::string_view::npos) head = head.substr(space + 1);
    while (!head.empty() && (head.front() == '*' || head.front() == '&')) head.remove_prefix(1);
    return head;
}

std::uint64_t WriteLog(std::string_view operation, std::string_view mes, LogType logType) {
    return AppLog::instance().write(operation, mes, logType);
}

std::uint64_t WriteLog(std::string_view mes, LogType logType, std::source_location where) {
    return AppLog::instance().write(operationName(where.function_name()), mes, logType);
}

}  // namespace quorin
