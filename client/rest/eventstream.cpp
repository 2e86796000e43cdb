/*
 * Cuts incoming bytes into lines in feed() and folds each finished line into a pending event in
 * line(), which hands it over at the blank line; unfinished lines and events wait in members
 * between calls.
 */
#include "client/rest/eventstream_internal.h"

namespace quorin {

bool EventStreamParser::feed(std::string_view bytes, const OnEvent& on) {
    if (m_broken) return false;
    while (!bytes.empty()) {
        if (m_skipLf) {
            m_skipLf = false;
            if (bytes.front() == '\n') {
                bytes.remove_prefix(1);
                continue;
            }
        }
        const std::size_t end = bytes.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            m_line.append(bytes);
            break;
        }
        m_line.append(bytes.substr(0, end));
        m_skipLf = bytes[end] == '\r';
        bytes.remove_prefix(end + 1);
        // The oversized line stays in m_line on leaving the loop, so the same test below still
        // sees it and marks the stream broken.
        if (m_line.size() + m_data.size() > m_limit) break;
        line(m_line, on);
        m_line.clear();
    }
    if (m_line.size() + m_data.size() > m_limit) m_broken = true;
    return !m_broken;
}

void EventStreamParser::line(std::string_view l, const OnEvent& on) {
    if (l.empty()) {
        // A name without data still fires, with empty data; repeated blank lines fire nothing.
        if (m_hasData || !m_event.empty()) on(m_event.empty() ? "message" : m_event, m_data);
        m_event.clear();
        m_data.clear();
        m_hasData = false;
        return;
    }
    if (l.front() == ':') return;
    const std::size_t colon = l.find(':');
    std::string_view field = l.substr(0, colon);
    std::string_view value =
        colon == std::string_view::npos ? std::string_view() : l.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (field == "event") {
        m_event = value;
    } else if (field == "data") {
        // Tests the flag, not m_data: an empty data line followed by "x" must give "\nx".
        if (m_hasData) m_data += '\n';
        m_data.append(value);
        m_hasData = true;
    }
    // "id" and "retry" carry nothing these streams use.
}

}  // namespace quorin
