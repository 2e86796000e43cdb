#pragma once
// The community's side of the settings screen's tabs: each tab's list is one of the
// community's controllers, which loads it and draws it when the read has arrived.
// Interface thread only; the controllers outlive it (the App owns both).

#include "src/community/inbox.h"
#include "src/community/jobsboard.h"
#include "src/community/playersboard.h"
#include "src/core/ports/community.h"

namespace quorin {

class CommunityTabs : public ports::CommunityTabs {
public:
    CommunityTabs(Inbox& inbox, PlayersBoard& players, JobsBoard& jobs)
        : m_inbox(inbox), m_players(players), m_jobs(jobs) {}

    void loadInbox() override { m_inbox.refresh(); }
    void loadLeaderboard() override { m_players.refreshLeaderboard(); }
    void loadJobs() override { m_jobs.refresh(); }
    void loadFollowedPlayers() override { m_players.refreshFollowed(); }

private:
    Inbox& m_inbox;
    PlayersBoard& m_players;
    JobsBoard& m_jobs;
};

}  // namespace quorin
