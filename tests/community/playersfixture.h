#pragma once
// The players' screen tests start from the community's fixture with the tutorials of the
// trophies, social and profile tabs.

#include "communityfixture.h"

namespace quorin::testing {

class PlayersFixture : public CommunityFixture {
protected:
    PlayersFixture()
        : CommunityFixture(
              {"BasicTutorial", "TrophiesTutorial", "SocialTutorial", "ProfileTutorial"}) {}
};

}  // namespace quorin::testing
