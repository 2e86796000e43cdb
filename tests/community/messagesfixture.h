#pragma once
// The inbox and jobs board tests start from the community's fixture with the tutorials of the
// inbox and the jobs board.

#include "communityfixture.h"

namespace quorin::testing {

class MessagesFixture : public CommunityFixture {
protected:
    MessagesFixture() : CommunityFixture({"BasicTutorial", "MessagesTutorial", "JobsTutorial"}) {}
};

}  // namespace quorin::testing
