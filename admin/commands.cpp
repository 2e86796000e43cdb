#include <array>

#include "admin/command.h"

namespace quorin::admin {

namespace {

constexpr std::array<Flag, 1> kImportFlags{{
    {"--yes", false, "replace the tree without asking"},
}};

// What an announcement says and features.
constexpr std::array<Flag, 8> kMessageFlags{{
    {"--subject", true, "the subject line (New tool added: Curvenudge)"},
    {"--content", true, "the message text"},
    {"--content-file", true, "read the message text from FILE"},
    {"--from", true, "the sender name shown in the inbox (Velmora)"},
    {"--website", true, "feature a web page (http:// or https://): the \"Go!\" button"},
    {"--warrior", true, "feature a player's profile by user id"},
    {"--warrior-name", true, "the label of the featured player's button"},
    {"--tool", true, "feature a tool of the default set, CATEGORY/SCRIPT: \"Get tool!\""},
}};
// Repeats the eight message flags by index so that both senders share their wording, and adds four
// that only a broadcast has. A new message flag needs its own index line here and a larger size;
// without the line, send-new-message would refuse it.
constexpr std::array<Flag, 12> kBroadcastFlags{{
    kMessageFlags[0],
    kMessageFlags[1],
    kMessageFlags[2],
    kMessageFlags[3],
    kMessageFlags[4],
    kMessageFlags[5],
    kMessageFlags[6],
    kMessageFlags[7],
    {"--journal", true, "where the broadcast records its progress (quorin-announce.journal)"},
    {"--resume", false, "go on with the stopped broadcast of the journal"},
    {"--at-most", true, "stop after N more inboxes (resume later with --resume)"},
    {"--page", true, "accounts read and written per request (200)"},
}};

// What describes a script, for both sets.
constexpr std::array<Flag, 12> kScriptFlags{{
    {"--name", true, "the script's name (required)"},
    {"--command", true, "the script text"},
    {"--command-file", true, "read the script text from FILE"},
    {"--language", true, "the script's language (python)"},
    {"--icon", true, "the icon as Base64 text of a PNG image"},
    {"--icon-file", true, "the icon from a PNG file"},
    {"--description", true, "a description"},
    {"--documentation", true, "a link to documentation"},
    {"--video", true, "a link to a demo video"},
    {"--software", true, "the program the script is for (Autodesk Maya)"},
    {"--from-json", true, "read the fields from a JSON object; flags win over it"},
    {"--replace", false, "write over a script of the same name, keeping its counters"},
}};

// Joins the shared script flags with the N flags of one command at compile time. The 12 is the
// size of kScriptFlags and is written out in the return type, the array and both loops, so all of
// them change together when a shared flag is added.
template <std::size_t N>
constexpr std::array<Flag, 12 + N> withScriptFlags(const std::array<Flag, N>& more) {
    std::array<Flag, 12 + N> all{};
    for (std::size_t i = 0; i < 12; ++i) all[i] = kScriptFlags[i];
    // The command's own flags follow the shared ones: with N = 1 the shared flags fill indexes 0
    // to 11 and the extra one goes to 12.
    for (std::size_t i = 0; i < N; ++i) all[12 + i] = more[i];
    return all;
}

// A named constant and not a temporary inside kCommands, because the entry keeps only a span and
// the array behind it must outlive it.
constexpr auto kDefaultScriptFlags =
    withScriptFlags(std::array<Flag, 1>{{{"--category", true, "the category (Animation)"}}});
constexpr auto kPrimesetScriptFlags = withScriptFlags(
    std::array<Flag, 1>{{{"--sample", false, "write the ready sample script Jolter"}}});

constexpr std::array<Flag, 2> kStarterSetFlags{{
    {"--only", true, "load only one set: default or maker"},
    {"--replace", false, "write over scripts that are there already, keeping their counters"},
}};

constexpr std::array<Flag, 3> kListAccountsFlags{{
    {"--after", true, "start after this user id (the \"more\" line gives it)"},
    {"--limit", true, "accounts at most (100)"},
    {"--json", false, "print the server's JSON"},
}};
constexpr std::array<Flag, 1> kDeleteAccountFlags{{
    {"--yes", false, "delete without asking"},
}};
constexpr std::array<Flag, 1> kLogFlags{{
    {"--limit", true, "entries at most, newest first (50)"},
}};

constexpr std::array<Flag, 6> kMigrateFlags{{
    {"--from", true, "the stopped server's data folder, or its TREE.db,ACCOUNTS.db"},
    {"--to", true, "the PostgreSQL database: postgres://USER@HOST:PORT/DATABASE"},
    {"--postgres-password-file", true, "the database password, from the first line of FILE"},
    {"--rules", true, "the server's rules file, whose indexes are built (the built-in rules)"},
    {"--sessions", false, "copy the sessions too: nobody has to sign in again"},
    {"--into-existing", false, "copy into a database that already holds data"},
}};

constexpr std::array<Command, 21> kCommands{{
    {"export",
     "[FILE]",
     "write the whole tree as JSON to FILE (or standard output): a backup",
     true,
     0,
     1,
     {},
     runExport},
    {"import", "FILE", "replace the whole tree with the JSON of FILE (a backup made by export)",
     true, 1, 1, kImportFlags, runImport},
    {"set-role",
     "EMAIL maintainer|user",
     "give an account the maintainer role or take it back",
     true,
     2,
     2,
     {},
     runSetRole},
    {"list-email-collisions",
     "",
     "list the accounts whose addresses are spellings of one mailbox (made before addresses "
     "were normalised)",
     true,
     0,
     0,
     {},
     runListEmailCollisions},
    {"check-rules",
     "FILE",
     "check an access rules file offline; no sign-in",
     false,
     1,
     1,
     {},
     runCheckRules},
    {"add-default-script", "", "add a script to the default set that every account receives", true,
     0, 0, kDefaultScriptFlags, runAddDefaultScript},
    {"add-primeset-script", "", "add a script to the maker's set (primeset)", true, 0, 0,
     kPrimesetScriptFlags, runAddPrimesetScript},
    {"copy-default-set",
     "",
     "copy the default set into every account",
     true,
     0,
     0,
     {},
     runCopyDefaultSet},
    {"send-new-message", "", "send an announcement to every inbox; resumable after a stop", true, 0,
     0, kBroadcastFlags, runSendNewMessage},
    {"send-single-message", "UID", "send an announcement (a new tool by default) to one inbox",
     true, 1, 1, kMessageFlags, runSendSingleMessage},
    {"load-starter-sets", "", "load the starter sets that ship with Quorin (default and maker's)",
     true, 0, 0, kStarterSetFlags, runLoadStarterSets},
    {"list-accounts", "", "list the accounts: id, e-mail, role, state, last sign-in", true, 0, 0,
     kListAccountsFlags, runListAccounts},
    {"disable-account",
     "UID",
     "stop an account from signing in and end its sessions",
     true,
     1,
     1,
     {},
     runDisableAccount},
    {"enable-account",
     "UID",
     "let a disabled account sign in again",
     true,
     1,
     1,
     {},
     runEnableAccount},
    {"end-sessions",
     "UID",
     "end every session of an account (its devices sign in again)",
     true,
     1,
     1,
     {},
     runEndSessions},
    {"delete-account", "UID", "delete an account and everything the tree holds for it", true, 1, 1,
     kDeleteAccountFlags, runDeleteAccount},
    {"remove-script",
     "UID CATEGORY NAME",
     "remove a player's script (both its records)",
     true,
     3,
     3,
     {},
     runRemoveScript},
    {"remove-job", "KEY", "remove a posting from the jobs board", true, 1, 1, {}, runRemoveJob},
    {"remove-message",
     "UID KEY",
     "remove a message from a player's inbox",
     true,
     2,
     2,
     {},
     runRemoveMessage},
    {"moderation-log", "", "show who disabled, deleted or removed what, newest first", true, 0, 0,
     kLogFlags, runModerationLog},
    {"migrate", "", "copy a stopped server's tree and accounts into PostgreSQL; no sign-in", false,
     0, 0, kMigrateFlags, runMigrate},
}};

}  // namespace

// The span views the static table, so callers may keep it and the pointers into it for the whole
// run.
std::span<const Command> commands() {
    return kCommands;
}

// The match is exact and case-sensitive. A null result means there is no such command, which
// runAdmin reports as a usage error.
const Command* findCommand(std::string_view name) {
    for (const Command& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace quorin::admin
