#pragma once
// Opening a player's profile by id, provided by the community feature (a featured player of
// a message, a leaderboard row). Interface thread only.

#include <QString>

namespace quorin::ports {

class Profiles {
public:
    virtual ~Profiles() = default;
    // Answers false when no profile can be shown now (signed out).
    virtual bool openProfile(const QString& playerId) = 0;
};

}  // namespace quorin::ports
