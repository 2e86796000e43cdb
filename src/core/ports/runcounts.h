#pragma once
// The signed-in player's counters that a run or an action raises (score and clicks), provided
// by the Maya feature, which owns the counters of runs. Interface thread only.

namespace quorin::ports {

class RunCounts {
public:
    virtual ~RunCounts() = default;
    virtual void addScore(int points) = 0;
    virtual void addClick() = 0;
};

}  // namespace quorin::ports
