#pragma once
// The RefreshLoop is the pass that runs once per frame on the interface thread and turns
// raised check flags into screen changes. Features register their steps with the number the
// step has in the table of twenty; a pass runs every raised step in that order. A step
// answers a non-ok Status when its work fails on malformed data; the pass then clears the
// step's flag, writes one debug line and goes on with the next step. Interface thread only.

#include <functional>
#include <vector>

#include "src/core/sharedcache.h"
#include "tree/status.h"

namespace quorin {

class RefreshLoop {
public:
    using Run = std::function<Status()>;

    // Registers step `number` (1 to 20, each once) run while `flag` is raised. `keepsAwake`
    // is false for flags that may stay raised without needing frames of their own: such a
    // step runs in every frame that runs anyway.
    void add(int number, CheckFlag& flag, Run run, bool keepsAwake = true);

    // One pass; answers whether more frames are needed.
    bool pass();

    // Called with the number of every step that runs, in order (tests observe the order).
    void setObserver(std::function<void(int step)> observer) { m_observer = std::move(observer); }

    // The registered step numbers in order.
    std::vector<int> steps() const;

private:
    struct Step {
        int number;
        CheckFlag* flag;
        Run run;
        bool keepsAwake;
    };
    std::vector<Step> m_steps;  // ordered by number
    std::function<void(int)> m_observer;
    bool m_inPass = false;
};

}  // namespace quorin
