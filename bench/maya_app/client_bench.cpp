// The app's own send path against the channel budget: a 10 MB script composed as a ready
// run composes it and sent by Client (its worker thread and socket) reaches a loopback
// peer at no less than half the rate of a raw socket copy of the same bytes. Each iteration
// ends when the peer has read every byte. Prints both sides and the ratio; exits 1 when the
// ratio is outside its budget. QUORIN_BENCH_SMOKE=1: a moment per benchmark and no budget (see
// smoke.h).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "channel/framing.h"
#include "recordingreporter.h"
#include "smoke.h"
#include "src/maya/client.h"

namespace {

// Repeats a two-line script until it has at least `size` bytes, cuts it to exactly `size`, then
// trims the end so that the cut leaves no broken UTF-8 character. The result can therefore be a
// few bytes shorter than asked, and callers take its real size rather than assume `size`.
std::string scriptText(std::size_t size) {
    static const std::string line =
        "for node_name in cmds.ls(selection=True):  # d\xC3\xA9j\xC3\xA0 vu\n"
        "    cmds.setAttr(node_name + \".visibility\", False)\n";
    std::string out;
    while (out.size() < size) out += line;
    // The cut counts bytes, so it can fall inside a two-byte character such as C3 A9. If it falls
    // between the two, C3 is last and is dropped below. If it falls after A9, the loop drops A9
    // and the next line drops C3.
    out.resize(size);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    return out;
}

const std::string& tenMegabyteScript() {
    // 10 << 20 is 10,485,760 bytes. The text is built on the first call and kept, so both
    // benchmarks and the rate computed in main work from the same bytes.
    static const std::string text = scriptText(10 << 20);
    return text;
}

// A peer that reads everything its one connection sends and counts the bytes.
class Peer {
public:
    // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
    // socket already listens when the constructor returns, so a client may connect before the
    // thread has reached accept.
    Peer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            std::string buf(1 << 20, '\0');
            for (;;) {
                const ssize_t n = ::recv(peer, buf.data(), buf.size(), 0);
                if (n <= 0) break;
                std::lock_guard lock(m_mutex);
                m_got += static_cast<std::size_t>(n);
                m_changed.notify_all();
            }
            ::close(peer);
        });
    }
    // The shutdown wakes an accept that is still waiting. Once a connection was taken, the join
    // returns only after recv reports its end, so the sending side has to close before the Peer is
    // destroyed.
    ~Peer() {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    // `total` counts from the start of the connection, not from the last call, so callers pass a
    // running sum.
    void waitFor(std::size_t total) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_got >= total; });
    }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_got = 0;
};

void BM_ClientSend(benchmark::State& state) {
    const std::string& text = tenMegabyteScript();
    const std::size_t bytes = quorin::frameMessage("python", text).size();
    Peer peer;
    quorin::Client client(nullptr);
    client.setIPPort(QStringLiteral("127.0.0.1"), peer.port());
    while (!client.connected()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::size_t total = 0;
    for (auto _ : state) {
        // What a ready run does: kind, separator, text and marker into the outgoing text, then send.
        client.setResultBytes(quorin::Client::composeMessage(
            "python" + std::string(quorin::kScriptTypeSeparator), text));
        client.sendCommand();
        total += bytes;
        peer.waitFor(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ClientSend)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(quorin::bench::minTime(1.0))
    ->UseRealTime();

void BM_RawSend(benchmark::State& state) {
    const std::string bytes = quorin::frameMessage("python", tenMegabyteScript());
    Peer peer;
    const int app = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(peer.port());
    if (::connect(app, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    std::size_t total = 0;
    for (auto _ : state) {
        std::string_view rest(bytes);
        while (!rest.empty()) {
            const ssize_t n = ::send(app, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        total += bytes.size();
        peer.waitFor(total);
    }
    ::shutdown(app, SHUT_RDWR);
    ::close(app);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawSend)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(quorin::bench::minTime(1.0))
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quorin::bench::initialize(&argc, argv);
    quorin::bench::RecordingReporter reporter(quorin::bench::RecordingReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double client = reporter.time("BM_ClientSend"), raw = reporter.time("BM_RawSend");
    bool within = quorin::bench::passes("send", {client, raw}, true);
    if (client > 0 && raw > 0) {
        const double mb = static_cast<double>(tenMegabyteScript().size()) / (1 << 20);
        const double clientRate = mb / client * 1000, rawRate = mb / raw * 1000;
        const double ratio = clientRate / rawRate;
        const bool ok = ratio >= 0.5;
        within = quorin::bench::passes("send", {client, raw}, ok);
        std::printf(
            "send 10 MB through Client: %.0f MB/s, raw socket copy %.0f MB/s, ratio %.2f "
            "(budget at least 0.5): %s\n",
            clientRate, rawRate, ratio, quorin::bench::verdict(ok));
    }
    benchmark::Shutdown();
    return within ? 0 : 1;
}
