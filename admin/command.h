#pragma once
// The commands of quorin-admin: each is a name, what it takes, whether it signs in, and the
// function that runs it. commands() in commands.cpp is the one table; a new command is one
// entry there and one run function beside the others. A process runs one command on its
// main thread.

#include <cstddef>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tree/value.h"

namespace quorin::admin {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The operator's terminal, when standard input is one: lines typed after a prompt, with or
// without echo. The real one is TtyTerminal (terminal.h).
class Terminal {
public:
    virtual ~Terminal() = default;
    // One line without its line break; nullopt at the end of input.
    virtual std::optional<std::string> readLine(std::string_view prompt, bool echo) = 0;
};

// Where a command reads and writes. `terminal` is null when standard input is not a terminal;
// progress bars are drawn on `err` only when `errIsTerminal`.
struct Io {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    Terminal* terminal = nullptr;
    bool errIsTerminal = false;
};

// The command line after the command's name: positional arguments and "--flag" values
// ("" for a switch). Global flags (--server, --email, ...) are in `flags` too.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> flags;

    bool has(std::string_view flag) const { return flags.find(flag) != flags.end(); }
    std::string value(std::string_view flag, std::string fallback = {}) const {
        auto it = flags.find(flag);
        return it == flags.end() ? fallback : it->second;
    }
};

class AdminSession;

struct CommandContext {
    Io& io;
    const Arguments& args;
    AdminSession* session = nullptr;  // signed in; null for a command that needs no sign-in
};

struct Flag {
    std::string_view name;  // "--yes"
    bool takesValue;
    std::string_view help;
};

struct Command {
    std::string_view name;
    std::string_view usage;  // the arguments after the name: "[FILE]"
    std::string_view summary;
    bool signsIn;
    std::size_t minArgs;
    std::size_t maxArgs;
    std::span<const Flag> flags;
    int (*run)(CommandContext&);
};

std::span<const Command> commands();
const Command* findCommand(std::string_view name);

// Leaves out of a script's update the fields that a script written over keeps: its counters
// (runs by every user), tags and keywords.
void keepCounters(UpdateMap& update);

// The run functions, one per command.
int runExport(CommandContext&);
int runImport(CommandContext&);
int runSetRole(CommandContext&);
int runListEmailCollisions(CommandContext&);
int runCheckRules(CommandContext&);
int runAddDefaultScript(CommandContext&);
int runAddPrimesetScript(CommandContext&);
int runCopyDefaultSet(CommandContext&);
int runSendNewMessage(CommandContext&);
int runSendSingleMessage(CommandContext&);
int runLoadStarterSets(CommandContext&);
int runListAccounts(CommandContext&);
int runDisableAccount(CommandContext&);
int runEnableAccount(CommandContext&);
int runEndSessions(CommandContext&);
int runDeleteAccount(CommandContext&);
int runRemoveScript(CommandContext&);
int runRemoveJob(CommandContext&);
int runRemoveMessage(CommandContext&);
int runModerationLog(CommandContext&);
int runMigrate(CommandContext&);

}  // namespace quorin::admin
