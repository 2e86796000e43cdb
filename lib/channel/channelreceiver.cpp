#include "channel/channelreceiver.h"

#include <utility>

#include "channel/framing.h"

namespace quorin {
namespace {

// A marker split across chunks starts at most this many bytes before a chunk's end.
constexpr std::size_t kOverlap = kEndOfScript.size() - 1;

}  // namespace

ChannelReceiver::ChannelReceiver(DebugSink debug, std::size_t maxMessageBytes)
    : m_debug(std::move(debug)), m_max(maxMessageBytes) {}

void ChannelReceiver::debug(std::string line) const {
    if (m_debug) m_debug(line);
}

void ChannelReceiver::dropped() {
    ++m_dropped;
    debug("dropped a message from Maya longer than " + std::to_string(m_max) + " bytes");
}

std::vector<Result<ScriptData>> ChannelReceiver::feed(std::string_view chunk) {
    std::vector<Result<ScriptData>> out;
    if (chunk.empty()) return out;

    // The marker is ASCII and no byte of a multi-byte UTF-8 sequence is ASCII, so searching the
    // raw bytes finds exactly the markers of the decoded text; each message is decoded whole,
    // which joins a character split across chunks.
    m_buffer.append(chunk);
    const bool wasDiscarding = m_discarding;
    const std::size_t receivedForMessage = m_buffer.size();
    const std::string_view all(m_buffer);
    std::size_t start = 0;  // where the message in progress begins in m_buffer
    bool ended = false;
    for (std::size_t at; (at = all.find(kEndOfScript, m_scanFrom)) != std::string_view::npos;) {
        ended = true;
        if (m_discarding) {
            m_discarding = false;  // the dropped message ends here
        } else if (at - start > m_max) {
            dropped();
        } else {
            // Valid UTF-8 (the usual case) is read in place; only a message with invalid bytes
            // is copied to replace them.
            const std::string_view message = all.substr(start, at - start);
            out.push_back(isValidUtf8(message)
                              ? ScriptData::CreateFromJSON(message)
                              : ScriptData::CreateFromJSON(decodeUtf8Lossy(message)));
        }
        start = at + kEndOfScript.size();
        m_scanFrom = start;
    }
    if (!wasDiscarding) {
        debug((ended ? "end buffer " : "just buffer ") + std::to_string(receivedForMessage));
    }

    m_buffer.erase(0, start);
    if (!m_discarding && m_buffer.size() > m_max) {
        dropped();
        m_discarding = true;
    }
    if (m_discarding && m_buffer.size() > kOverlap) {
        // Keep only what may be the beginning of the marker that ends the dropped message.
        m_buffer.erase(0, m_buffer.size() - kOverlap);
    }
    m_scanFrom = m_buffer.size() > kOverlap ? m_buffer.size() - kOverlap : 0;
    // Give back the memory of a large message once it is done with.
    if (m_buffer.capacity() > (std::size_t{1} << 20) && m_buffer.size() < m_buffer.capacity() / 4)
        m_buffer.shrink_to_fit();
    return out;
}

void ChannelReceiver::reset() {
    if (!m_buffer.empty() && !m_discarding) {
        debug("dropped an unfinished message from Maya of " + std::to_string(m_buffer.size()) +
              " bytes");
    }
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_scanFrom = 0;
    m_discarding = false;
}

}  // namespace quorin
