/*
 * Counts what each account's writes take from its allowances and refuses a write that would pass
 * one. costOf() turns a write's targets into gains and posts; take() brings the account's windows
 * up to now, checks them and only then adds; giveBack() lowers the same windows again. Each Window
 * is a ring of step counts with a running total, which is right only once the window has been
 * advanced to the present. One mutex guards the accounts, and take() also runs the sweep that
 * drops idle ones.
 */
#include "server/writelimits.h"

#include <algorithm>
#include <limits>
#include <set>

namespace quorin {

namespace {

constexpr std::int64_t kSecondMs = 1000;
constexpr std::int64_t kMinuteMs = 60 * kSecondMs;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr std::int64_t kDayMs = 24 * kHourMs;
// Accounts are looked over for idle ones every so many takes.
constexpr std::uint64_t kSweepEvery = 4096;

}  // namespace

// A count over the last `span` ms in steps of `stepMs`: one more step than the span holds, so
// that whatever is counted stays for at least the span.
struct WriteLimits::Window {
    // For the minute this makes 60000 / 1000 + 1 = 61 counts. With 60, a gain at 100.9 s would
    // leave at 160.0 s, after only 59.1 s; with 61 it leaves at 161.0 s.
    Window(std::int64_t span, std::int64_t step)
        : stepMs(step), counts(static_cast<std::size_t>(span / step + 1), 0) {}

    std::int64_t stepMs;
    std::vector<std::uint32_t> counts;
    std::int64_t head = std::numeric_limits<std::int64_t>::min();  // the current step
    std::int64_t total = 0;

    std::int64_t steps() const { return static_cast<std::int64_t>(counts.size()); }
    // Steps share slots modulo the ring's size: with 61 counts, step 130 uses slot 8, as did step
    // 69, which has just left the window (70 to 130).
    std::uint32_t& at(std::int64_t step) {
        return counts[static_cast<std::size_t>(step % steps())];
    }

    void advance(std::int64_t nowMs) {
        const std::int64_t step = nowMs / stepMs;
        // The never-advanced mark is tested first, since subtracting it from step would overflow.
        // A gap of a whole window clears everything at once.
        if (head == std::numeric_limits<std::int64_t>::min() || step - head >= steps()) {
            std::fill(counts.begin(), counts.end(), 0);
            total = 0;
            head = step;
            return;
        }
        // Each slot entered still holds the step that is leaving, so it comes off the total before
        // reuse. When the clock goes back, the loop does not run and head stays.
        for (; head < step;) {
            ++head;
            total -= at(head);
            at(head) = 0;
        }
    }
    bool fits(int n, int limit) const { return limit <= 0 || total + n <= limit; }
    void add(int n) {
        at(head) += static_cast<std::uint32_t>(n);
        total += n;
    }
    void remove(int n, std::int64_t takenMs, std::int64_t nowMs) {
        advance(nowMs);
        const std::int64_t step = takenMs / stepMs;
        if (step > head || head - step >= steps()) return;
        // Capped at what the step holds, so that the unsigned count cannot wrap.
        const auto k = std::min<std::uint32_t>(static_cast<std::uint32_t>(n), at(step));
        at(step) -= k;
        total -= k;
    }
    // Seconds until `n` more fit under `limit`, as the oldest steps leave the window.
    int secondsUntilFits(int n, int limit, std::int64_t nowMs) {
        std::int64_t left = total;
        for (std::int64_t step = head - steps() + 1; step <= head; ++step) {
            left -= at(step);
            if (left + n <= limit) {
                // Example: 60 gains in second 100, limit 60, one more asked at 130500 ms. Step 100
                // leaves at (100 + 61) * 1000 = 161000, and the 30500 ms left round up to 31 s.
                const std::int64_t leavesAt = (step + steps()) * stepMs;
                return static_cast<int>(
                    std::max<std::int64_t>(1, (leavesAt - nowMs + kSecondMs - 1) / kSecondMs));
            }
        }
        // Reached when n alone passes the limit: 21 posts against 20 a day never fit, and the
        // answer is the ring's full length, 25 hours or 90000 s.
        return static_cast<int>((steps() * stepMs) / kSecondMs);
    }
};

// About 350 bytes an account; the posts' window only once it posts.
struct WriteLimits::Account {
    Window gainsMinute{kMinuteMs, kSecondMs};
    Window gainsDay{kDayMs, kHourMs};
    std::unique_ptr<Window> postsDay;
    Window& posts() {
        if (!postsDay) postsDay = std::make_unique<Window>(kDayMs, kHourMs);
        return *postsDay;
    }
    bool idle(std::int64_t nowMs) {
        for (Window* w : {&gainsMinute, &gainsDay, postsDay.get()}) {
            if (!w) continue;
            w->advance(nowMs);
            if (w->total) return false;
        }
        return true;
    }
};

WriteLimits::WriteLimits(WriteBounds bounds) : m_bounds(bounds) {}
// Defined here, where Account is complete: destroying the map's unique_ptrs needs the full type.
WriteLimits::~WriteLimits() = default;

WriteLimits::Cost WriteLimits::costOf(const std::vector<std::pair<Path, const Value*>>& targets) {
    Cost cost;
    // A set, so that one job written through several paths, such as jobs/a/x and jobs/a/y, costs
    // one post.
    std::set<std::string> jobs;
    auto postsIn = [&](const Value& board) {
        if (!board.is_object()) return;
        for (const auto& [key, job] : board.items())
            if (!job.is_null()) jobs.insert(key);
    };
    for (const auto& [path, value] : targets) {
        if (!value || value->is_null()) continue;
        const auto& keys = path.keys();
        // Set rather than added to: a write to two users' scores still costs one gain.
        if (keys.size() == 3 && keys[0] == "users" && keys[2] == "score") cost.gains = 1;
        if (keys.empty() && value->is_object()) {
            if (auto it = value->find("jobs"); it != value->end()) postsIn(*it);
        } else if (!keys.empty() && keys[0] == "jobs") {
            if (keys.size() == 1) {
                postsIn(*value);
            } else {
                jobs.insert(keys[1]);
            }
        }
    }
    cost.posts = static_cast<int>(jobs.size());
    return cost;
}

std::optional<WriteLimits::Refusal> WriteLimits::take(const std::string& uid, const Cost& cost,
                                                      std::int64_t nowMs) {
    if (cost.empty()) return std::nullopt;
    std::lock_guard lock(m_mutex);
    // Runs before the reference below is taken, because the sweep may erase this very account.
    if (++m_takes % kSweepEvery == 0) sweep(nowMs);
    auto& slot = m_accounts[uid];
    if (!slot) slot = std::make_unique<Account>();
    Account& a = *slot;
    const WriteBounds& b = m_bounds;
    for (Window* w : {&a.gainsMinute, &a.gainsDay}) w->advance(nowMs);
    if (cost.posts) a.posts().advance(nowMs);
    if (cost.gains) {
        const bool minute = !a.gainsMinute.fits(cost.gains, b.scoreGainsPerMinute);
        if (minute || !a.gainsDay.fits(cost.gains, b.scoreGainsPerDay)) {
            Window& w = minute ? a.gainsMinute : a.gainsDay;
            return Refusal{
                "Too many scores: an account's writes may raise a score at most " +
                    std::to_string(b.scoreGainsPerMinute) + " times a minute and " +
                    std::to_string(b.scoreGainsPerDay) +
                    " times a day; this one was not counted and nothing was written",
                w.secondsUntilFits(cost.gains, minute ? b.scoreGainsPerMinute : b.scoreGainsPerDay,
                                   nowMs)};
        }
    }
    if (cost.posts && !a.posts().fits(cost.posts, b.jobPostsPerDay)) {
        return Refusal{"Too many jobs: an account may post at most " +
                           std::to_string(b.jobPostsPerDay) + " jobs a day; nothing was written",
                       a.posts().secondsUntilFits(cost.posts, b.jobPostsPerDay, nowMs)};
    }
    // Both kinds have been checked by here; adding gains earlier would leave them counted for a
    // write refused over its posts.
    if (cost.gains) {
        a.gainsMinute.add(cost.gains);
        a.gainsDay.add(cost.gains);
    }
    if (cost.posts) a.posts().add(cost.posts);
    return std::nullopt;
}

void WriteLimits::giveBack(const std::string& uid, const Cost& cost, std::int64_t takenMs,
                           std::int64_t nowMs) {
    if (cost.empty()) return;
    std::lock_guard lock(m_mutex);
    auto it = m_accounts.find(uid);
    // A swept account had no counts left in its windows, so there is nothing to give back.
    if (it == m_accounts.end()) return;
    Account& a = *it->second;
    if (cost.gains) {
        a.gainsMinute.remove(cost.gains, takenMs, nowMs);
        a.gainsDay.remove(cost.gains, takenMs, nowMs);
    }
    if (cost.posts) a.posts().remove(cost.posts, takenMs, nowMs);
}

std::size_t WriteLimits::accountsHeld() {
    std::lock_guard lock(m_mutex);
    return m_accounts.size();
}

// The caller holds m_mutex, which is not recursive, so this must not lock it.
void WriteLimits::sweep(std::int64_t nowMs) {
    for (auto it = m_accounts.begin(); it != m_accounts.end();)
        it = it->second->idle(nowMs) ? m_accounts.erase(it) : std::next(it);
}

}  // namespace quorin
