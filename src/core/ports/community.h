#pragma once
// The community's lists that the settings screen's tabs show, provided by the community
// feature: opening a tab loads its list, which draws when the read has arrived. Interface
// thread only.

namespace quorin::ports {

class CommunityTabs {
public:
    virtual ~CommunityTabs() = default;
    virtual void loadInbox() = 0;
    virtual void loadLeaderboard() = 0;
    virtual void loadJobs() = 0;
    virtual void loadFollowedPlayers() = 0;
};

}  // namespace quorin::ports
