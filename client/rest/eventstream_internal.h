#pragma once
// The server-sent events framing as the change streams use it: lines of "event: <name>" and
// "data: <text>" (several data lines join with a newline), an empty line ending each event,
// lines beginning with ":" ignored, line ends \n, \r\n or \r, split anywhere between the
// pieces fed. One parser per connection; not thread-safe.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorin {

class EventStreamParser {
public:
    using OnEvent = std::function<void(const std::string& name, const std::string& data)>;

    // An event (or a line) longer than `limit` bytes is refused.
    explicit EventStreamParser(std::size_t limit) : m_limit(limit) {}

    // Hands every event that `bytes` completes to `on`, in order. False once the stream broke
    // the limit; nothing more is parsed then.
    bool feed(std::string_view bytes, const OnEvent& on);

private:
    void line(std::string_view l, const OnEvent& on);

    std::size_t m_limit;
    bool m_broken = false;
    bool m_skipLf = false;  // the last piece ended with \r: a \n opening the next one belongs to it
    std::string m_line;
    std::string m_event;
    std::string m_data;
    bool m_hasData = false;
};

}  // namespace quorin
