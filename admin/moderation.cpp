// The moderation commands: listing accounts, disabling, enabling and deleting one, ending its
// sessions, removing a public script, a job posting or a message, and reading the server's
// log of who did which of these. The server checks the role and keeps the log.

#include <ctime>
#include <optional>

#include "admin/command.h"
#include "admin/session.h"

namespace quorin::admin {

namespace {

std::string when(std::int64_t ms) {
    if (ms <= 0) return "never";
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &tm);
    return text;
}

// Runs one moderation call and says what it did, or why it failed.
int moderate(CommandContext& c, const std::string& action, Value body, const std::string& done) {
    auto r = c.session->moderate(action, std::move(body));
    if (!r.ok()) {
        const std::string m = r.status().message();
        if (m == "USER_NOT_FOUND") {
            c.io.err << "quorin-admin: there is no account with the id " << c.args.positional[0]
                     << ".\n";
        } else if (m == "CANNOT_DISABLE_SELF" || m == "CANNOT_DELETE_SELF") {
            c.io.err << "quorin-admin: you cannot do that to the account you are signed in as.\n";
        } else {
            c.io.err << "quorin-admin: nothing was changed. " << c.session->explain(r.status())
                     << "\n";
        }
        return kExitFailed;
    }
    c.io.out << done << "\n";
    return kExitOk;
}

// --limit as a number from 1 to `most`, or `fallback` without it; nullopt (and a message)
// when it is no such number.
std::optional<int> limitFlag(CommandContext& c, int fallback, int most) {
    if (!c.args.has("--limit")) return fallback;
    int limit = 0;
    try {
        limit = std::stoi(c.args.value("--limit"));
    } catch (...) {
    }
    if (limit >= 1 && limit <= most) return limit;
    c.io.err << "quorin-admin: --limit takes a number from 1 to " << most << "\n";
    return std::nullopt;
}

}  // namespace

int runListAccounts(CommandContext& c) {
    const auto limit = limitFlag(c, 100, 10000);
    if (!limit) return kExitUsage;
    Value body{{"limit", *limit}};
    if (c.args.has("--after")) body["after"] = c.args.value("--after");
    auto r = c.session->moderate("listAccounts", body);
    if (!r.ok()) {
        c.io.err << "quorin-admin: " << c.session->explain(r.status()) << "\n";
        return kExitFailed;
    }
    if (c.args.has("--json")) {
        c.io.out << r->dump(2) << "\n";
        return kExitOk;
    }
    for (const Value& a : (*r)["accounts"]) {
        c.io.out << a.value("localId", "") << "  " << a.value("email", "")
                 << (a.value("maintainer", false) ? "  maintainer" : "")
                 << (a.value("disabled", false) ? "  DISABLED" : "")
                 << (a.value("emailVerified", false) ? "" : "  unverified") << "  last sign-in "
                 << when(a.value("lastLoginAt", std::int64_t{0})) << "\n";
    }
    if (r->contains("next"))
        c.io.out << "(more: --after " << (*r)["next"].get<std::string>() << ")\n";
    return kExitOk;
}

int runDisableAccount(CommandContext& c) {
    const std::string& uid = c.args.positional[0];
    return moderate(c, "disableAccount", Value{{"localId", uid}, {"disabled", true}},
                    "The account " + uid + " is disabled and its sessions have ended.");
}

int runEnableAccount(CommandContext& c) {
    const std::string& uid = c.args.positional[0];
    return moderate(c, "disableAccount", Value{{"localId", uid}, {"disabled", false}},
                    "The account " + uid + " may sign in again.");
}

int runEndSessions(CommandContext& c) {
    const std::string& uid = c.args.positional[0];
    return moderate(c, "endSessions", Value{{"localId", uid}},
                    "Every session of " + uid + " has ended; its devices must sign in again.");
}

int runDeleteAccount(CommandContext& c) {
    const std::string& uid = c.args.positional[0];
    if (!c.args.has("--yes")) {
        if (!c.io.terminal) {
            c.io.err << "quorin-admin: deleting an account cannot be undone; give --yes to "
                        "confirm\n";
            return kExitUsage;
        }
        auto answer = c.io.terminal->readLine(
            "Delete the account " + uid + " and everything the tree holds for it? Type yes: ",
            true);
        if (!answer || *answer != "yes") {
            c.io.err << "quorin-admin: nothing was deleted.\n";
            return kExitUsage;
        }
    }
    return moderate(c, "deleteAccount", Value{{"localId", uid}},
                    "The account " + uid + " and its records are deleted.");
}

int runRemoveScript(CommandContext& c) {
    const auto& p = c.args.positional;
    return moderate(c, "removeScript", Value{{"localId", p[0]}, {"category", p[1]}, {"name", p[2]}},
                    "The script " + p[1] + "/" + p[2] + " of " + p[0] + " is removed.");
}

int runRemoveJob(CommandContext& c) {
    const std::string& job = c.args.positional[0];
    return moderate(c, "removeJob", Value{{"job", job}}, "The job " + job + " is removed.");
}

int runRemoveMessage(CommandContext& c) {
    const auto& p = c.args.positional;
    return moderate(c, "removeMessage", Value{{"localId", p[0]}, {"message", p[1]}},
                    "The message " + p[1] + " of " + p[0] + " is removed.");
}

int runModerationLog(CommandContext& c) {
    const auto limit = limitFlag(c, 50, 100000);
    if (!limit) return kExitUsage;
    auto r = c.session->moderate("moderationLog", Value{{"limit", *limit}});
    if (!r.ok()) {
        c.io.err << "quorin-admin: " << c.session->explain(r.status()) << "\n";
        return kExitFailed;
    }
    for (const Value& e : (*r)["entries"]) {
        c.io.out << when(e.value("at", std::int64_t{0})) << "  " << e.value("byEmail", "") << "  "
                 << e.value("action", "") << "  " << e.value("target", "");
        const std::string detail = e.value("detail", "");
        if (!detail.empty()) c.io.out << "  (" << detail << ")";
        c.io.out << "\n";
    }
    return kExitOk;
}

}  // namespace quorin::admin
