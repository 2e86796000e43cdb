// set-role and check-rules: who is a maintainer, and what the access rules say.

#include "admin/command.h"
#include "admin/files.h"
#include "admin/session.h"
#include "rules/rules.h"

namespace quorin::admin {

// Sends the wanted role through setMaintainer and judges success by the role the server reports
// back, not by the request having gone through. Both positional arguments must be there already,
// as they are read by index.
int runSetRole(CommandContext& c) {
    AdminSession& s = *c.session;
    const std::string& email = c.args.positional[0];
    const std::string& role = c.args.positional[1];
    if (role != "maintainer" && role != "user") {
        c.io.err << "quorin-admin: the role is \"maintainer\" or \"user\", not \"" << role
                 << "\"\n";
        return kExitUsage;
    }
    const bool maintainer = role == "maintainer";
    auto account = s.setMaintainer(email, maintainer);
    if (!account.ok()) {
        const Status& st = account.status();
        if (st.message() == "EMAIL_NOT_FOUND") {
            c.io.err << "quorin-admin: there is no account with the e-mail " << email << ".\n";
        } else {
            c.io.err << "quorin-admin: the role was not changed. " << s.explain(st) << "\n";
        }
        return kExitFailed;
    }
    const Value& a = account.value();
    // A reply without the member counts as no maintainer. Asked for "user", a reply of true makes
    // now differ from maintainer, and the command fails.
    const bool now = a.value("maintainer", false);
    const std::string who = a.value("email", email);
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

// Three stages, each needing the one before: read the bytes, parse them as JSON, build Rules from
// the value. The first to fail prints its reason and ends the command; c.session is not touched.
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
