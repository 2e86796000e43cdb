// Completion handlers on many threads write log lines at once: no number is given twice, no
// line is torn, every thread's lines keep their order, and every write wakes the reader.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "src/core/applog.h"

namespace quorin {
namespace {

TEST(AppLogConcurrency, ThreadsWritingAtOnceGetDistinctNumbersAndWholeLines) {
    constexpr int kThreads = 8;
    constexpr int kLines = 1000;
    AppLog log;
    std::atomic<int> wakes{0};
    log.addListener([&] { wakes.fetch_add(1, std::memory_order_relaxed); });

    // A reader that follows the log the way the panel does while the writers run.
    std::atomic<bool> done{false};
    std::string followed;
    std::thread reader([&] {
        std::size_t end = 0;
        while (!done.load()) {
            AppLog::Tail t = log.textFrom(end);
            followed += t.text;
            end = t.end;
        }
        followed += log.textFrom(end).text;
    });

    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                log.write("T" + std::to_string(t), "line " + std::to_string(i));
        });
    for (auto& w : writers) w.join();
    done = true;
    reader.join();

    ASSERT_EQ(log.count(), static_cast<std::uint64_t>(kThreads * kLines));
    EXPECT_EQ(wakes.load(), kThreads * kLines);
    EXPECT_EQ(followed, log.text());

    std::istringstream in(log.text());
    std::string line;
    std::vector<int> nextOf(kThreads, 0);
    std::uint64_t expectedNumber = 1;
    while (std::getline(in, line)) {
        const std::string prefix = std::to_string(expectedNumber) + ". [T";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const std::size_t close = line.find("] line ");
        ASSERT_NE(close, std::string::npos) << line;
        const int t = std::stoi(line.substr(prefix.size(), close - prefix.size()));
        const int i = std::stoi(line.substr(close + 7));
        ASSERT_EQ(i, nextOf[t]) << line;
        ++nextOf[t];
        ++expectedNumber;
    }
    EXPECT_EQ(expectedNumber, static_cast<std::uint64_t>(kThreads * kLines + 1));
}

}  // namespace
}  // namespace quorin
