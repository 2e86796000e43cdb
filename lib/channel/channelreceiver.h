#pragma once
// ChannelReceiver turns the raw byte chunks that Maya sends into ScriptData records. The
// owner of the socket feeds every received chunk, in order, to feed(); each message is the
// text up to "_velmora_end_of_script_", decoded as UTF-8 (a character split across chunks is
// joined, invalid bytes become U+FFFD) and read as a ScriptData JSON object. One chunk may
// finish several messages; a message may span any number of chunks.
//
// What is buffered is bounded: a message longer than the bound is dropped with one debug
// line, and the receiver resynchronises at the next end marker. A message whose JSON cannot
// be read yields an error and the receiver goes on with the next one. Time is linear in the
// bytes fed: each chunk is searched once, with only a marker's length of overlap.
//
// Threads: not synchronised. One thread at a time (the socket's receive thread) may call
// feed() and reset(); the debug sink is called on that thread, inside those calls.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/scriptdata.h"
#include "tree/status.h"

namespace quorin {

class ChannelReceiver {
public:
    // The most bytes one message from Maya may take, end marker not counted.
    static constexpr std::size_t kMaxMessageBytes = std::size_t{32} << 20;

    // Receives the receiver's lines for the debug output: "just buffer <n>" after a chunk that
    // ends no message and "end buffer <n>" after one that ends at least one, where n is the
    // number of bytes received for the message in progress up to the end of the chunk; and
    // one line for each dropped message.
    using DebugSink = std::function<void(std::string_view line)>;

    explicit ChannelReceiver(DebugSink debug = {}, std::size_t maxMessageBytes = kMaxMessageBytes);

    // Takes the next chunk of bytes from the peer and returns the messages it completed, in
    // order: a ScriptData for each readable one, an InvalidArgument status for each whose JSON
    // cannot be read. Dropped messages yield nothing here (only the debug line).
    std::vector<Result<ScriptData>> feed(std::string_view chunk);

    // Forgets the message in progress, e.g. when the connection closes or a new one opens.
    // Writes a debug line when an unfinished message is dropped.
    void reset();

    // Bytes held for the message in progress (for diagnostics and tests).
    std::size_t bufferedBytes() const { return m_buffer.size(); }

    // Messages dropped for being longer than the bound, since construction.
    std::size_t droppedMessages() const { return m_dropped; }

private:
    void debug(std::string line) const;
    void dropped();

    DebugSink m_debug;
    std::size_t m_max;
    std::string m_buffer;        // raw bytes of the message in progress
    std::size_t m_scanFrom = 0;  // where in m_buffer the end marker may still start
    bool m_discarding = false;   // inside a message that was dropped; skip to the next marker
    std::size_t m_dropped = 0;
};

}  // namespace quorin
