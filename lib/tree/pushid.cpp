// Push keys: time-ordered, strictly increasing per generator.

#include "tree/pushid.h"

#include <chrono>

namespace quorin {

namespace {
constexpr char kAlphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

std::int64_t systemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

std::optional<std::int64_t> pushKeyTime(std::string_view key) {
    if (key.size() != 20) return std::nullopt;
    std::int64_t t = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const char* at = std::char_traits<char>::find(kAlphabet, 64, key[i]);
        if (!at) return std::nullopt;
        t = t * 64 + (at - kAlphabet);
    }
    return t;
}

PushIdGenerator::PushIdGenerator(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(systemMs)), m_random(std::random_device{}()) {}

std::string PushIdGenerator::next() {
    std::lock_guard lock(m_mutex);
    std::int64_t now = m_clock();
    bool fresh = now > m_lastMs;
    if (!fresh) {
        // Same millisecond, or the clock stepped back: keep the last time and count up, so
        // that keys never go backwards.
        now = m_lastMs;
        int i = 11;
        while (i >= 0 && m_lastRandom[i] == 63) m_lastRandom[i--] = 0;
        if (i >= 0) {
            ++m_lastRandom[i];
        } else {
            // All 64^12 values used in one millisecond: move on to the next one.
            ++now;
            fresh = true;
        }
    }
    if (fresh) {
        for (int& r : m_lastRandom) r = static_cast<int>(m_random() & 63);
    }
    m_lastMs = now;

    std::string key(20, '-');
    std::int64_t t = now;
    for (int i = 7; i >= 0; --i) {
        key[static_cast<std::size_t>(i)] = kAlphabet[t & 63];
        t >>= 6;
    }
    for (int i = 0; i < 12; ++i) key[8 + static_cast<std::size_t>(i)] = kAlphabet[m_lastRandom[i]];
    return key;
}

}  // namespace quorin
