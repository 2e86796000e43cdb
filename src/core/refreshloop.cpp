/*
 * Keeps the steps sorted by number and, on each pass, runs those whose flag is up when their turn
 * comes; the pass itself clears a flag only after a failure.
 */
#include "src/core/refreshloop.h"

#include <QString>
#include <algorithm>
#include <cassert>

#include "src/core/logging.h"

namespace quorin {

void RefreshLoop::add(int number, CheckFlag& flag, Run run, bool keepsAwake) {
    assert(number >= 1 && number <= 20);
    assert(std::none_of(m_steps.begin(), m_steps.end(),
                        [number](const Step& s) { return s.number == number; }));
    // Inserting before the first larger number makes the order of registration irrelevant: 4 added
    // to 2 and 7 lands between them.
    const auto at = std::find_if(m_steps.begin(), m_steps.end(),
                                 [number](const Step& s) { return s.number > number; });
    m_steps.insert(at, Step{number, &flag, std::move(run), keepsAwake});
}

bool RefreshLoop::pass() {
    // A step that re-enters pass(), say through a nested event loop, gets false and runs nothing.
    if (m_inPass) return false;
    m_inPass = true;
    for (Step& step : m_steps) {
        if (!step.flag->raised()) continue;
        if (m_observer) m_observer(step.number);
        const Status result = step.run();
        if (!result.ok()) {
            step.flag->clear();
            qCDebug(lcRefresh).noquote() << "refresh step" << step.number << step.flag->name()
                                         << "stopped:" << QString::fromStdString(result.message());
        }
    }
    m_inPass = false;
    // Looked at after the whole pass, because a late step may raise the flag of an earlier one,
    // which then needs another frame.
    for (const Step& step : m_steps)
        if (step.keepsAwake && step.flag->raised()) return true;
    return false;
}

std::vector<int> RefreshLoop::steps() const {
    std::vector<int> out;
    for (const Step& s : m_steps) out.push_back(s.number);
    return out;
}

}  // namespace quorin
