#pragma once
// The ports of the features that the automation surface still holds, each a typed forward to
// the feature's operation. A feature that gets a controller of its own provides its ports
// itself and its forwards leave this class. Interface thread only.

#include "src/core/ports/ports.h"
#include "src/shell/authcontroller.h"

namespace quorin {

class InterimPorts : public ports::CommunityTabs {
public:
    explicit InterimPorts(AuthController& c) : m_c(c) {}

    void loadInbox() override { m_c.getMessages(); }
    void loadLeaderboard() override { m_c.updateTopPlayers(); }
    void loadJobs() override { m_c.updateJobs(); }
    void loadFollowedPlayers() override { m_c.getWarriors(); }

private:
    AuthController& m_c;
};

}  // namespace quorin
