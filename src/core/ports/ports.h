#pragma once
// The typed ports between the app's features, as the composition root (src/app/) wires them:
// each points at the feature that provides it and outlives every feature that uses it.

#include "src/core/ports/account.h"
#include "src/core/ports/community.h"
#include "src/core/ports/duels.h"
#include "src/core/ports/library.h"
#include "src/core/ports/links.h"
#include "src/core/ports/profiles.h"
#include "src/core/ports/runcounts.h"
#include "src/core/ports/scriptruns.h"
#include "src/core/ports/sounds.h"

namespace quorin::ports {

struct Ports {
    ScriptRuns* runs = nullptr;
    RunCounts* counts = nullptr;
    Links* links = nullptr;
    Notices* notices = nullptr;
    Profiles* profiles = nullptr;
    LibraryAccess* library = nullptr;
    AccountSession* account = nullptr;
    Duels* duels = nullptr;
    CommunityTabs* tabs = nullptr;
    Sounds* sounds = nullptr;
};

}  // namespace quorin::ports
