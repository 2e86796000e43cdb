// set-role, list-email-collisions and check-rules: who is a maintainer, which accounts share
// a mailbox, and what the access rules say.

#include "admin/command.h"
#include "admin/files.h"
#include "admin/session.h"
#include "rules/rules.h"

namespace quorin::admin {

int runSetRole(CommandContext& c) {
    AdminSession& s = *c.session;
    const std::string& email = c.args.positional[0];
    const std::string& role = c.args.positional[1];
    // The word is checked before the server is asked, so a misspelt role sends no request and ends
    // with kExitUsage; failures after this point return kExitFailed.
    if (role != "maintainer" && role != "user") {
        c.io.err << "quorin-admin: the role is \"maintainer\" or \"user\", not \"" << role
                 << "\"\n";
        return kExitUsage;
    }
    const bool maintainer = role == "maintainer";
    auto account = s.setMaintainer(email, maintainer);
    if (!account.ok()) {
        const Status& st = account.status();
        // The status message is the server's bare error code here, so an unknown address gets a
        // sentence of its own; other failures, a refused role among them, are worded by explain().
        if (st.message() == "EMAIL_NOT_FOUND") {
            c.io.err << "quorin-admin: there is no account with the e-mail " << email << ".\n";
        } else {
            c.io.err << "quorin-admin: the role was not changed. " << s.explain(st) << "\n";
        }
        return kExitFailed;
    }
    const Value& a = account.value();
    const bool now = a.value("maintainer", false);
    const std::string who = a.value("email", email);
    // The account in the server's answer decides, not the request. Asking for "user" on a
    // configured address gives `maintainer` false and `now` true: the call itself succeeded, yet
    // the command reports failure.
    if (now != maintainer) {
        // An address named in the server's configuration keeps the role whatever is set here.
        c.io.err
            << "quorin-admin: " << who
            << " keeps the maintainer role: the server's configuration names it as a maintainer.\n";
        return kExitFailed;
    }
    c.io.out << who << " is now "
             << (maintainer ? "a maintainer" : "a user without the maintainer role") << ".\n";
    return kExitOk;
}

int runListEmailCollisions(CommandContext& c) {
    auto answer = c.session->emailCollisions();
    if (!answer.ok()) {
        c.io.err << "quorin-admin: the accounts were not listed. "
                 << c.session->explain(answer.status()) << "\n";
        return kExitFailed;
    }
    const Value groups = answer->value("collisions", Value::array());
    // An answer without "collisions" has become an empty array above, so it prints the same line
    // as an empty list. value() throws on anything but an object, but AdminSession::call() has
    // already turned such answers into errors.
    if (!groups.is_array() || groups.empty()) {
        c.io.out << "No two accounts have addresses that are spellings of one mailbox.\n";
        return kExitOk;
    }
    // One block per mailbox, its accounts oldest first: e-mail and uid, for set-role and for
    // telling the owners apart.
    for (const Value& group : groups) {
        if (!group.is_array()) continue;
        c.io.out << group.size() << " accounts of one mailbox:\n";
        for (const Value& a : group) {
            // value() below would throw on an entry that is not an object, so such an entry is
            // passed over.
            if (!a.is_object()) continue;
            c.io.out << "  " << a.value("email", std::string()) << "\t"
                     << a.value("localId", std::string()) << "\n";
        }
    }
    c.io.out << groups.size() << (groups.size() == 1 ? " mailbox has" : " mailboxes have")
             << " more than one account. Each signs in with its address as spelled at "
                "sign-up.\n";
    return kExitOk;
}

// Works on the local file alone and does not use c.session. Reading, parsing and building the
// Rules follow in that order, each needing the result of the one before, and the first failure
// ends the command with kExitFailed.
int runCheckRules(CommandContext& c) {
    const std::string& file = c.args.positional[0];
    auto text = readFile(file);
    if (!text.ok()) {
        c.io.err << "quorin-admin: " << text.status().message() << "\n";
        return kExitFailed;
    }
    auto json = parseJson(text.value(), true);
    if (!json.ok()) {
        c.io.err << file << ": not valid JSON at " << json.status().message() << "\n";
        return kExitFailed;
    }
    auto rules = Rules::fromValue(json.value());
    if (!rules.ok()) {
        c.io.err << file << ": " << rules.status().message() << "\n";
        return kExitFailed;
    }
    c.io.out << file << ": the rules are valid (" << rules->indexes().size() << " indexes).\n";
    return kExitOk;
}

}  // namespace quorin::admin
