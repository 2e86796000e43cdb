// The Maya channel against its budgets: receiving 4 times the bytes takes at most 4.5 times
// the time (the receiver never rescans what it has buffered), and a 10 MB script framed and
// sent to a loopback peer reaches at least half the rate of a raw socket copy of the same
// bytes. Prints both sides and the ratio; exits 1 when a ratio is outside its budget.
// QUORIN_BENCH_SMOKE=1: a moment per benchmark and no budget (see smoke.h).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "channel/channelreceiver.h"
#include "channel/framing.h"
#include "channel/scriptdata.h"
#include "recordingreporter.h"
#include "smoke.h"

namespace {

using quorin::ChannelReceiver;
using quorin::ScriptData;

// Script-like text of `size` bytes: identifiers with underscores (the marker's first
// character), quotes and newlines that JSON escapes, and accented letters.
std::string scriptText(std::size_t size) {
    static const std::string line =
        "for node_name in cmds.ls(selection=True):  # d\xC3\xA9j\xC3\xA0 vu\n"
        "    cmds.setAttr(node_name + \".visibility\", False)\n";
    std::string out;
    out.reserve(size + line.size());
    while (out.size() < size) out += line;
    out.resize(size);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    return out;
}

// Receiving: one framed ScriptData, fed in 64 KiB chunks as a socket would deliver it.
void BM_Receive(benchmark::State& state) {
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const std::string framed =
        ScriptData{"Bench", "", "python", scriptText(megabytes << 20), "Autodesk Maya", ""}.frame();
    constexpr std::size_t kChunk = 64 << 10;
    for (auto _ : state) {
        ChannelReceiver receiver;
        std::size_t messages = 0;
        for (std::size_t at = 0; at < framed.size(); at += kChunk) {
            messages += receiver.feed(std::string_view(framed).substr(at, kChunk)).size();
        }
        if (messages != 1) state.SkipWithError("the message did not come through");
        benchmark::DoNotOptimize(messages);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * framed.size()));
}
// The fastest of five runs of each size: the two sizes are compared with each other, and a
// run slowed by other work on the machine must not decide the ratio.
BENCHMARK(BM_Receive)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(quorin::bench::minTime(0.5))
    ->Repetitions(quorin::bench::repetitions(5))
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ReportAggregatesOnly(true);

// Sending: the app composes kind, separator, text and marker and writes it to the socket; the
// reference writes the same bytes, already built. A peer thread reads everything and answers
// one byte per message, so each iteration measures delivery, not just a socket buffer fill.
class LoopbackPair {
public:
    explicit LoopbackPair(std::size_t messageBytes) : m_messageBytes(messageBytes) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_app = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(m_app, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot connect on loopback");
        const int peer = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        m_peer = std::thread([this, peer] {
            std::string buf(1 << 20, '\0');
            std::size_t got = 0;
            for (;;) {
                const ssize_t n = ::recv(peer, buf.data(), buf.size(), 0);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
                for (; got >= m_messageBytes; got -= m_messageBytes)
                    ::send(peer, "k", 1, MSG_NOSIGNAL);
            }
            ::close(peer);
        });
    }
    ~LoopbackPair() {
        ::shutdown(m_app, SHUT_RDWR);
        ::close(m_app);
        m_peer.join();
    }

    bool deliver(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_app, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        char ack = 0;
        return ::recv(m_app, &ack, 1, 0) == 1;
    }

private:
    std::size_t m_messageBytes;
    int m_app = -1;
    std::thread m_peer;
};

const std::string& tenMegabyteScript() {
    static const std::string text = scriptText(10 << 20);
    return text;
}

void BM_SendFramed(benchmark::State& state) {
    const std::string& text = tenMegabyteScript();
    LoopbackPair pair(quorin::frameMessage("python", text).size());
    for (auto _ : state) {
        const std::string message = quorin::frameMessage("python", text);
        if (!pair.deliver(message)) state.SkipWithError("send failed");
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * quorin::frameMessage("python", text).size()));
}
BENCHMARK(BM_SendFramed)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(quorin::bench::minTime(1.0))
    ->UseRealTime();

void BM_SendRaw(benchmark::State& state) {
    const std::string bytes = quorin::frameMessage("python", tenMegabyteScript());
    LoopbackPair pair(bytes.size());
    for (auto _ : state) {
        if (!pair.deliver(bytes)) state.SkipWithError("send failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SendRaw)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(quorin::bench::minTime(1.0))
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    quorin::bench::initialize(&argc, argv);
    quorin::bench::RecordingReporter reporter(quorin::bench::RecordingReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bool within = true;
    const double r1 = reporter.time("BM_Receive/1"), r4 = reporter.time("BM_Receive/4");
    within = quorin::bench::passes("receive", {r1, r4}, true);
    if (r1 > 0 && r4 > 0) {
        const double ratio = r4 / r1;
        const bool ok = ratio <= 4.5;
        within = within && quorin::bench::passes("receive", {r1, r4}, ok);
        std::printf("receive: 1 MB %.3f ms, 4 MB %.3f ms, ratio %.2f (budget at most 4.5): %s\n",
                    r1, r4, ratio, quorin::bench::verdict(ok));
    }
    const double framed = reporter.time("BM_SendFramed"), raw = reporter.time("BM_SendRaw");
    within = within && quorin::bench::passes("send", {framed, raw}, true);
    if (framed > 0 && raw > 0) {
        const double mb = static_cast<double>(tenMegabyteScript().size()) / (1 << 20);
        const double framedRate = mb / framed * 1000, rawRate = mb / raw * 1000;
        const double ratio = framedRate / rawRate;
        const bool ok = ratio >= 0.5;
        within = within && quorin::bench::passes("send", {framed, raw}, ok);
        std::printf(
            "send 10 MB: framed %.0f MB/s, raw copy %.0f MB/s, ratio %.2f "
            "(budget at least 0.5): %s\n",
            framedRate, rawRate, ratio, quorin::bench::verdict(ok));
    }
    benchmark::Shutdown();
    return within ? 0 : 1;
}
