// copy-default-set: the shared default set into every account's smallDefault/largeDefault,
// as a new account receives it. Accounts go one after the other; one that cannot take the
// copy is counted and the rest go on.

#include <optional>

#include "admin/command.h"
#include "admin/files.h"
#include "admin/progress.h"
#include "admin/session.h"
#include "layout/paths.h"
#include "layout/records.h"
#include "tree/snapshot.h"

namespace quorin::admin {

namespace {

constexpr const char* kHalves[][2] = {{"smallData", "smallDefault"}, {"largeData", "largeDefault"}};

// Why a half of the default set cannot be copied as it is, or nullopt: it must be a table of
// categories, each a table of script records.
std::optional<std::string> malformedDefaultHalf(const Value& half, const std::string& path) {
    if (half.is_null()) return std::nullopt;
    if (!half.is_object()) return path + " is " + kindOf(half) + ", not a table of categories";
    for (const auto& [category, scripts] : half.items()) {
        if (!scripts.is_object())
            return path + "/" + category + " is " + kindOf(scripts) + ", not a category";
        for (const auto& [name, record] : scripts.items())
            if (!record.is_object())
                return path + "/" + category + "/" + name + " is " + kindOf(record);
    }
    return std::nullopt;
}

enum class Outcome { Done, Skipped, Failed };

struct AccountResult {
    Outcome outcome;
    std::string why;
};

// The copy into one account. Where the account holds something else than a table at its
// library or at one of the copy's halves, writing below it would replace that value, so the
// account is left as it is and skipped.
AccountResult copyInto(AdminSession& s, const std::string& uid, const Snapshot (&halves)[2]) {
    const std::string library = layout::library(uid);
    auto top = s.get(library, true);
    if (!top.ok()) return {Outcome::Failed, s.explain(top.status())};
    if (!top->is_null() && !top->is_object()) {
        return {Outcome::Skipped, library + " is " + kindOf(*top) + ", not a script library"};
    }
    UpdateMap update;
    for (int i = 0; i < 2; ++i) {
        const std::string to = kHalves[i][1];
        if (top->is_object() && top->contains(to)) {
            auto half = s.get(library + "/" + to, true);
            if (!half.ok()) return {Outcome::Failed, s.explain(half.status())};
            if (!half->is_object())
                return {Outcome::Skipped,
                        library + "/" + to + " is " + kindOf(*half) + ", not a table"};
        }
        UpdateMap part = defaultSetCopy(halves[i], uid, to);
        update.insert(update.end(), part.begin(), part.end());
    }
    if (update.empty()) return {Outcome::Done, ""};
    if (Status w = s.update(update); !w.ok()) return {Outcome::Failed, s.explain(w)};
    return {Outcome::Done, ""};
}

}  // namespace

int runCopyDefaultSet(CommandContext& c) {
    AdminSession& s = *c.session;
    Snapshot halves[2];
    std::size_t scripts = 0;
    for (int i = 0; i < 2; ++i) {
        const std::string path = layout::defaultSet(i == 1);
        auto half = s.get(path);
        if (!half.ok()) {
            c.io.err << "quorin-admin: cannot read " << path << ". " << s.explain(half.status())
                     << "\n";
            return kExitFailed;
        }
        if (auto why = malformedDefaultHalf(half.value(), path)) {
            c.io.err << "quorin-admin: the default set is malformed: " << *why
                     << ". Nothing was copied.\n";
            return kExitFailed;
        }
        halves[i] = Snapshot(kHalves[i][0], half.value());
        if (i == 0)
            for (const Snapshot& category : halves[0].children())
                scripts += category.childrenCount();
    }
    if (!halves[0].exists() && !halves[1].exists()) {
        c.io.out << "The default set is empty; nothing to copy.\n";
        return kExitOk;
    }
    auto users = s.get(layout::users(), true);
    if (!users.ok()) {
        c.io.err << "quorin-admin: cannot read the accounts. " << s.explain(users.status()) << "\n";
        return kExitFailed;
    }
    std::vector<std::string> uids;
    if (users->is_object())
        for (const auto& [uid, record] : users->items()) uids.push_back(uid);

    std::size_t done = 0, skipped = 0, failed = 0;
    Progress progress(c.io.err, c.io.errIsTerminal, uids.size(), "accounts");
    for (std::size_t i = 0; i < uids.size(); ++i) {
        const std::string& uid = uids[i];
        const AccountResult r = copyInto(s, uid, halves);
        const std::string count =
            " (" + std::to_string(i + 1) + "/" + std::to_string(uids.size()) + ")";
        switch (r.outcome) {
            case Outcome::Done:
                ++done;
                // On a terminal the bar shows it; elsewhere one plain line per account.
                if (!c.io.errIsTerminal) progress.line(c.io.out, "copied into " + uid + count);
                break;
            case Outcome::Skipped:
                ++skipped;
                progress.line(c.io.out,
                              "skipped " + uid + count + ": " + r.why + "; left as it is");
                break;
            case Outcome::Failed:
                ++failed;
                progress.line(c.io.err, "failed " + uid + count + ": " + r.why);
                break;
        }
        progress.step();
    }
    progress.finish();
    c.io.out << "Copied the default set (" << scripts << (scripts == 1 ? " script" : " scripts")
             << ") into " << done << " of " << uids.size() << " accounts; skipped " << skipped
             << ", failed " << failed << ".\n";
    return done == uids.size() ? kExitOk : kExitFailed;
}

}  // namespace quorin::admin
