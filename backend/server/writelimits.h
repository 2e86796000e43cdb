#pragma once
// What one account may write, beside the access rules: how often its writes may raise a score
// (a run, a save, a like or a public-script run each raise one or two scores in one write) and
// how many jobs it may post. Each allowance is counted over a sliding window in steps (a
// second for the minute, an hour for the day) that always covers at least the whole window,
// so "60 a minute" means never more than 60 in any 60 seconds. An account's counts are kept
// (about 350 bytes) until they have all left their windows. A write that
// would pass an allowance is refused whole before it reaches the store, with a text that
// names the allowance and how long until it frees; a write that then fails gives back what it
// took. Maintainers are not counted.
//
// Thread-safe: any number of request threads may call at once.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tree/path.h"
#include "tree/value.h"

namespace quorin {

struct WriteBounds {
    std::int64_t quotaBytes = std::int64_t(100) << 20;  // per account; 0: no quota
    int scoreGainsPerMinute = 60;                       // 0: no bound
    int scoreGainsPerDay = 2000;
    int jobPostsPerDay = 20;
};

class WriteLimits {
public:
    explicit WriteLimits(WriteBounds bounds);
    ~WriteLimits();
    const WriteBounds& bounds() const { return m_bounds; }

    // What a write of `targets` (absolute paths and the values written there) takes: 1 score
    // gain when it writes any users/<uid>/score, and one post for each new child of jobs.
    struct Cost {
        int gains = 0;
        int posts = 0;
        bool empty() const { return gains == 0 && posts == 0; }
    };
    static Cost costOf(const std::vector<std::pair<Path, const Value*>>& targets);

    // A refusal: the text for the client and the seconds until the allowance frees.
    struct Refusal {
        std::string text;
        int retryAfterSeconds = 1;
    };
    // Takes `cost` from `uid`'s allowances at `nowMs`, or takes nothing and says why not.
    std::optional<Refusal> take(const std::string& uid, const Cost& cost, std::int64_t nowMs);
    // Gives back what a take at `takenMs` took, for a write that was then refused or failed.
    void giveBack(const std::string& uid, const Cost& cost, std::int64_t takenMs,
                  std::int64_t nowMs);

    // Accounts with allowances in use (for tests and the soak).
    std::size_t accountsHeld();

private:
    struct Window;
    struct Account;
    WriteBounds m_bounds;
    std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<Account>> m_accounts;  // guarded by m_mutex
    std::uint64_t m_takes = 0;                                   // guarded by m_mutex
    void sweep(std::int64_t nowMs);
};

}  // namespace quorin
