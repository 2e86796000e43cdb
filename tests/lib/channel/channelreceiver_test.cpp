/*
 * Drives a ChannelReceiver with framed scripts cut into chunks and checks which messages and debug
 * lines come out. Most tests build bytes with script() and frame(), cut them with splitAt() and
 * run them through feedAll(), which turns results into one string that is easy to compare. The
 * bound and reset tests also hold a receiver directly, to look at its buffer between calls. The
 * last test replaces prepared chunks with a loopback TCP connection, where a second thread plays
 * the Maya side and the kernel decides how the bytes are grouped.
 */
#include "channel/channelreceiver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "channel/framing.h"

namespace quorin {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

// Fills the fields in declaration order: name, icon, language, command, software, description.
// Tests vary only the name and the command, the two fields render() shows.
ScriptData script(std::string name, std::string command = "print(1)") {
    return {std::move(name), "iVBORw0KGgo=", "python", std::move(command), "Autodesk Maya", "d"};
}

// A failed result becomes the bare word "error", so expectations don't depend on the wording of
// the status.
std::string render(const Result<ScriptData>& r) {
    return r.ok() ? r->name + "/" + r->command : "error";
}

// Feeds the chunks to one receiver and renders every result and every debug line.
struct Fed {
    std::string results;
    // A non-empty chunk that completes no message adds "just buffer N", and one that brings an end
    // marker adds "end buffer N". N counts the bytes held from earlier chunks as well as the new
    // ones.
    std::vector<std::string> debug;
};
Fed feedAll(const std::vector<std::string>& chunks,
            std::size_t max = ChannelReceiver::kMaxMessageBytes) {
    Fed run;
    // The receiver is declared after run, so it is destroyed first and its callback can't outlive
    // the object it writes to. Each line arrives as a view and is copied into a string to keep it.
    ChannelReceiver receiver([&run](std::string_view line) { run.debug.emplace_back(line); }, max);
    for (const auto& chunk : chunks)
        for (const auto& r : receiver.feed(chunk)) run.results += render(r) + ";";
    return run;
}

// Cuts are absolute offsets into s, in ascending order and no larger than its size: {10, 30} gives
// bytes 0-9, 10-29 and the rest. Two equal cuts give an empty piece between them. A descending
// pair would make cut - from wrap around and repeat bytes.
std::vector<std::string> splitAt(const std::string& s, std::vector<std::size_t> cuts) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        out.push_back(s.substr(from, cut - from));
        from = cut;
    }
    out.push_back(s.substr(from));
    return out;
}

TEST(ChannelReceiverTest, ChunkingsOfWholeMessages) {
    const std::string cube = script("Cube").frame();
    const std::string sphere = script("Sphere").frame();
    const std::string n = std::to_string(cube.size());
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::string results;
        std::vector<std::string> debug;
    };
    // The byte counts can be worked out by hand. The end marker is 23 bytes, so "not json" with
    // its marker is 8 + 23 = 31. Two messages finished by one chunk share a single "end buffer"
    // line, and a bad message gives an error without harming the one behind it.
    const std::vector<Case> cases = {
        {"one chunk", {cube}, "Cube/print(1);", {"end buffer " + n}},
        {"three chunks",
         splitAt(cube, {10, 30}),
         "Cube/print(1);",
         {"just buffer 10", "just buffer 30", "end buffer " + n}},
        {"two messages in one chunk",
         {cube + sphere},
         "Cube/print(1);Sphere/print(1);",
         {"end buffer " + std::to_string(cube.size() + sphere.size())}},
        {"the next message begins in the chunk that ends one",
         {cube + sphere.substr(0, 5), sphere.substr(5)},
         "Cube/print(1);Sphere/print(1);",
         {"end buffer " + std::to_string(cube.size() + 5),
          "end buffer " + std::to_string(sphere.size())}},
        {"unreadable JSON, then a good message",
         {"not json_velmora_end_of_script_" + cube},
         "error;Cube/print(1);",
         {"end buffer " + std::to_string(31 + cube.size())}},
        {"an empty message", {"_velmora_end_of_script_"}, "error;", {"end buffer 23"}},
        {"no end marker yet",
         {cube.substr(0, cube.size() - 1)},
         "",
         {"just buffer " + std::to_string(cube.size() - 1)}},
        {"empty chunks are nothing", {"", cube, ""}, "Cube/print(1);", {"end buffer " + n}},
    };
    for (const auto& c : cases) {
        const Fed run = feedAll(c.chunks);
        EXPECT_EQ(run.results, c.results) << c.what;
        EXPECT_EQ(run.debug, c.debug) << c.what;
    }
}

TEST(ChannelReceiverTest, MarkerSplitAtEveryPosition) {
    const std::string cube = script("Cube").frame();
    for (std::size_t k = 1; k < kEndOfScript.size(); ++k) {
        // Leaves k bytes of the marker in the first chunk: with k = 1 it ends in the marker's
        // opening underscore, with k = 22 only the closing one is left for the second chunk. The
        // "just buffer" figure equals cut, so the partial marker is counted as buffered.
        const std::size_t cut = cube.size() - kEndOfScript.size() + k;
        const Fed run = feedAll(splitAt(cube, {cut}));
        EXPECT_EQ(run.results, "Cube/print(1);") << k;
        EXPECT_EQ(run.debug.front(), "just buffer " + std::to_string(cut)) << k;
    }
}

TEST(ChannelReceiverTest, EveryThreeWaySplitGivesTheSameMessages) {
    // An accented name, an emoji and a marker inside a field: every character, marker and
    // escape may be cut anywhere, and two messages may share a chunk.
    const ScriptData accented =
        script("Caf\xC3\xA9 \xF0\x9F\x98\x80", "x = '_velmora_end_of_script_'");
    const std::string bytes = accented.frame() + script("B").frame();
    const std::string expected = accented.name + "/" + accented.command + ";B/print(1);";
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        // Starting j at i includes an empty middle chunk, which also covers each two-way split.
        for (std::size_t j = i; j < bytes.size(); ++j) {
            const Fed run = feedAll(splitAt(bytes, {i, j}));
            // ASSERT stops at the first bad split; with a quadratic number of splits, EXPECT could
            // flood the output.
            ASSERT_EQ(run.results, expected) << i << " " << j;
        }
    }
}

TEST(ChannelReceiverTest, InvalidBytesBecomeReplacementCharacters) {
    // A lead byte cut off by the end of a chunk is joined when the chunk after brings the rest;
    // a sequence that the next byte breaks is replaced, and the breaking byte is kept.
    const Fed run =
        feedAll({"{\"name\":\"a\xFF", "b\xC3", "\xA9", "\xE2\x82\"}", "_velmora_end_of_script_"});
    // The lone FF gives one replacement character, and so do E2 82 together, cut short by the
    // quote. That quote still closes the JSON string. C3 and A9 come from separate chunks and join
    // into one letter. The record has no command, which reads as empty and not as an error.
    EXPECT_EQ(run.results, "a" + kFffd + "b\xC3\xA9" + kFffd + "/;");
}

TEST(ChannelReceiverTest, MessageOverTheBoundIsDroppedAndTheNextOneIsRead) {
    const std::size_t max = 200;
    const std::string cube = script("Cube").frame();
    ASSERT_LT(cube.size(), max);
    const std::string big = "{\"name\":\"" + std::string(300, 'x') + "\"}";
    // The JSON around the name takes 11 bytes, 9 before it and 2 after, so 189 letters make
    // exactly 200. The 23-byte marker that follows is not counted against the bound.
    const std::string exact = "{\"name\":\"" + std::string(max - 11, 'y') + "\"}";
    ASSERT_EQ(exact.size(), max);
    const std::string dropLine = "dropped a message from Maya longer than 200 bytes";

    {  // in chunks: dropped as soon as the bound is passed, then only a marker's tail is kept
        std::vector<std::string> chunks;
        // The message is 311 bytes, so the bound is passed on the fifth chunk, at 250. Two more
        // chunks of it follow, yet the drop must be logged once only.
        for (std::size_t i = 0; i < big.size(); i += 50) chunks.push_back(big.substr(i, 50));
        chunks.push_back("_velmora_end_of_script_" + cube);
        const Fed run = feedAll(chunks, max);
        EXPECT_EQ(run.results, "Cube/print(1);");
        EXPECT_EQ(std::count(run.debug.begin(), run.debug.end(), dropLine), 1);
    }
    {  // in one chunk with the message after it
        // The drop is logged before the "end buffer" line, whose count still includes the dropped
        // bytes. The dropped message adds nothing to the results, not even an error.
        const Fed run = feedAll({big + "_velmora_end_of_script_" + cube}, max);
        EXPECT_EQ(run.results, "Cube/print(1);");
        EXPECT_EQ(run.debug,
                  (std::vector<std::string>{
                      dropLine, "end buffer " + std::to_string(big.size() + 23 + cube.size())}));
    }
    for (std::size_t k = 1; k < kEndOfScript.size(); ++k) {  // the dropped message's marker split
        const std::string tail = std::string(kEndOfScript) + cube;
        const Fed run = feedAll({big, tail.substr(0, k), tail.substr(k)}, max);
        EXPECT_EQ(run.results, "Cube/print(1);") << k;
    }
    {  // exactly at the bound is still read
        const Fed run = feedAll({exact + "_velmora_end_of_script_"}, max);
        EXPECT_EQ(run.results, std::string(max - 11, 'y') + "/;");
    }

    // There is no debug callback here, so dropping has to work without one.
    ChannelReceiver receiver({}, max);
    receiver.feed(big);
    EXPECT_EQ(receiver.droppedMessages(), 1u);
    // At most 22 bytes may stay, the longest piece that could still be the start of a marker.
    EXPECT_LT(receiver.bufferedBytes(), kEndOfScript.size());
    receiver.feed(big);  // still the same dropped message
    EXPECT_EQ(receiver.droppedMessages(), 1u);
}

TEST(ChannelReceiverTest, ResetForgetsTheUnfinishedMessage) {
    std::vector<std::string> debug;
    ChannelReceiver receiver([&debug](std::string_view l) { debug.emplace_back(l); });
    const std::string cube = script("Cube").frame();
    receiver.feed(cube.substr(0, 20));
    receiver.reset();
    EXPECT_EQ(receiver.bufferedBytes(), 0u);
    EXPECT_EQ(debug.back(), "dropped an unfinished message from Maya of 20 bytes");
    // Had the 20 old bytes stayed, they would sit in front of this frame and spoil its JSON.
    auto got = receiver.feed(cube);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(render(got[0]), "Cube/print(1)");
}

// A real TCP peer on loopback: a Maya side that sends scripts in many small writes, reads
// what the app sends, and closes.
class LoopbackPeer {
public:
    // Port 0 lets the kernel pick a free port, which getsockname() then reads back. Listening
    // starts here, so a client can connect before the other thread has reached acceptOne().
    LoopbackPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(m_listen, 1), 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~LoopbackPeer() { ::close(m_listen); }
    int port() const { return m_port; }
    // The caller owns the returned descriptor and closes it; the destructor closes only the
    // listening socket.
    int acceptOne() { return ::accept(m_listen, nullptr, nullptr); }

private:
    int m_listen = -1;
    int m_port = 0;
};

// A fault in the receiver must fail the test, not hang it.
void limitWaits(int fd) {
    // The ten seconds apply to each call, not to the whole test. A call that times out returns -1,
    // which ends the read loops and leaves the later checks to fail.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// send() may take only part of the bytes, so the loop continues from where it stopped.
// MSG_NOSIGNAL turns a closed peer into a failed assertion instead of a SIGPIPE that would kill
// the test process. The function returns void because ASSERT_GT needs that.
void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

TEST(ChannelReceiverTest, ScriptsFromALoopbackPeerInChunks) {
    LoopbackPeer maya;
    const ScriptData accented = script("R\xC3\xA9sum\xC3\xA9 \xE2\x9C\x93", "print('caf\xC3\xA9')");
    // More than 3,000,000 bytes can't fit one 1,000,000-byte read, so this message takes at least
    // four reads. Even if the first of them also ends the earlier script, two or more reads finish
    // nothing, which the "just buffer" check near the end relies on.
    const ScriptData large = script("Large", std::string(3'000'000, 'a') + "\xC3\xA9");
    const std::string outgoing = frameShortCommand("Outliner") + frameMessage("python", "print(1)");
    std::string receivedByMaya;

    std::thread peer([&] {
        const int fd = maya.acceptOne();
        limitWaits(fd);
        // Without TCP_NODELAY the kernel could hold back the small writes and merge them.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Small writes with pauses, cutting inside the accented letters and inside the marker.
        const std::string first = accented.frame();
        for (std::size_t i = 0; i < first.size(); i += 7) {
            sendAll(fd, std::string_view(first).substr(i, 7));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sendAll(fd, large.frame());
        std::string buf(4096, '\0');
        // The peer closes only once it has the whole reply. That close is what ends the app's read
        // loop below.
        while (receivedByMaya.size() < outgoing.size()) {
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n <= 0) break;
            receivedByMaya.append(buf.data(), static_cast<std::size_t>(n));
        }
        ::close(fd);
    });

    // The app's side: one connection, a 1,000,000-byte receive buffer, every chunk fed in order.
    const int fd = connectTo(maya.port());
    limitWaits(fd);
    std::vector<std::string> debug;
    // Uses the default bound, which has to be large enough for the 3 MB script.
    ChannelReceiver receiver([&debug](std::string_view l) { debug.emplace_back(l); });
    std::vector<ScriptData> scripts;
    std::string buf(1'000'000, '\0');
    bool sent = false;
    for (;;) {
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0) break;  // the peer closed the connection
        for (auto& r : receiver.feed(std::string_view(buf.data(), static_cast<std::size_t>(n)))) {
            ASSERT_TRUE(r.ok()) << r.status().toString();
            scripts.push_back(std::move(r).value());
        }
        // The reply waits for both scripts, and the flag keeps it from being sent twice.
        if (scripts.size() == 2 && !sent) {
            sendAll(fd, outgoing);
            sent = true;
        }
    }
    receiver.reset();
    ::close(fd);
    // The peer thread writes receivedByMaya, so it may be read only after the join.
    peer.join();

    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0], accented);
    EXPECT_EQ(scripts[1], large);
    EXPECT_EQ(receivedByMaya,
              "short_velmoraScriptType_Outliner_velmora_end_of_script_"
              "python_velmoraScriptType_print(1)_velmora_end_of_script_");
    EXPECT_GT(std::count_if(debug.begin(), debug.end(),
                            [](const std::string& l) { return l.starts_with("just buffer "); }),
              1);
    EXPECT_EQ(receiver.bufferedBytes(), 0u);
}

}  // namespace
}  // namespace quorin
