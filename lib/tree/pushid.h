#pragma once
// Generator of push keys: 20 characters of "-0-9A-Z_a-z" (ASCII order), 8 for the milliseconds
// since the epoch, most significant first, then 12 random ones; within one millisecond (or if
// the clock steps back) the random part is the previous one plus one, so keys from one
// generator are strictly increasing. Thread-safe.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace quorin {

// The milliseconds since the epoch that a push key carries in its first 8 characters; none
// for a key that is no push key (shorter than 20, or a character outside the alphabet).
std::optional<std::int64_t> pushKeyTime(std::string_view key);

class PushIdGenerator {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds since the epoch
    explicit PushIdGenerator(Clock clock = {});
    std::string next();

private:
    std::mutex m_mutex;
    Clock m_clock;
    std::mt19937_64 m_random;
    std::int64_t m_lastMs = -1;
    int m_lastRandom[12] = {};
};

}  // namespace quorin
