// load-starter-sets: the starter sets that ship with Quorin (the default set and the maker's
// set) into the server's shared nodes, in one write. A script that is there already is left
// as it is, or with --replace written over, keeping its counters.

#include "src/library/startersets.h"

#include "admin/command.h"
#include "admin/session.h"

namespace quorin::admin {

int runLoadStarterSets(CommandContext& c) {
    AdminSession& s = *c.session;
    const std::string only = c.args.value("--only");
    if (!only.empty() && only != "default" && only != "maker") {
        c.io.err << "quorin-admin: --only takes \"default\" or \"maker\", not \"" << only << "\"\n";
        return kExitUsage;
    }
    const bool replace = c.args.has("--replace");
    // Collects the entries of both sets, and nothing is sent until every script has been read. An
    // early return in the loop therefore leaves the server untouched.
    UpdateMap update;
    std::size_t added = 0, replaced = 0, kept = 0;
    std::string summary;
    for (StarterSet set : {StarterSet::Default, StarterSet::Maker}) {
        const bool isDefault = set == StarterSet::Default;
        // Without --only both sets are loaded. With "maker" the left side is false: it differs
        // from isDefault for the default set, which is skipped, and equals it for the maker's set,
        // which is loaded.
        if (!only.empty() && (only == "default") != isDefault) continue;
        auto scripts = starterScripts(set);
        if (!scripts.ok()) {
            c.io.err << "quorin-admin: the built-in starter sets are damaged: "
                     << scripts.status().message() << ". Nothing was written.\n";
            return kExitFailed;
        }
        std::size_t written = 0;
        for (const StarterScript& script : *scripts) {
            const std::string path = starterScriptPath(set, script);
            // One request for each script, shallow because only its presence matters.
            auto existing = s.get(path, true);
            if (!existing.ok()) {
                c.io.err << "quorin-admin: cannot read " << path << ". "
                         << s.explain(existing.status()) << " Nothing was written.\n";
                return kExitFailed;
            }
            const bool there = !existing->is_null();
            if (there && !replace) {
                ++kept;
                continue;
            }
            UpdateMap one = starterScriptUpdate(set, script);
            // Done for this script alone, before its entries join the rest: a new script in the
            // same update must still bring its counters' first values.
            if (there) keepCounters(one);
            update.insert(update.end(), one.begin(), one.end());
            ++written;
            // `written` starts again for each set, while these counts run over both. With 10
            // scripts of which 4 are there, a plain run adds 6 and keeps 4; with --replace it adds
            // 6, replaces 4 and `written` is 10.
            ++(there ? replaced : added);
        }
        summary += std::string(summary.empty() ? "" : ", ") + std::to_string(written) +
                   (isDefault ? " into the default set" : " into the maker's set");
    }
    // When every script was there already, no request is sent; the command still succeeds and
    // reports zeros.
    if (!update.empty()) {
        if (Status w = s.update(update); !w.ok()) {
            c.io.err << "quorin-admin: the starter sets were not written. " << s.explain(w) << "\n";
            return kExitFailed;
        }
    }
    c.io.out << "Loaded the starter sets: " << summary << " (" << added << " added, " << replaced
             << " replaced).\n";
    if (kept > 0)
        c.io.out << kept << (kept == 1 ? " script was" : " scripts were")
                 << " there already and left as " << (kept == 1 ? "it was" : "they were")
                 << "; --replace writes over them.\n";
    // The hint is left out when nothing was written or when only the maker's set was asked for.
    if (added + replaced > 0 && only != "maker")
        c.io.out << "Accounts receive the default set when their copy is refreshed "
                    "(copy-default-set).\n";
    return kExitOk;
}

}  // namespace quorin::admin
