// export and import: the whole tree as one JSON object, a backup and its restore.

#include <iostream>

#include "admin/command.h"
#include "admin/files.h"
#include "admin/session.h"
#include "tree/path.h"

namespace quorin::admin {

// Holds the tree both as a value and as text in memory, since the text is complete before any of
// it is written. The messages about the export go wherever they do not mix with the JSON.
int runExport(CommandContext& c) {
    AdminSession& s = *c.session;
    auto tree = s.get("");
    if (!tree.ok()) {
        c.io.err << "quorin-admin: cannot read the tree. " << s.explain(tree.status()) << "\n";
        return kExitFailed;
    }
    Value v = std::move(tree).value();
    if (v.is_null()) v = Value::object();  // an empty tree restores as one
    const std::string text = v.dump(2) + "\n";
    if (c.args.positional.empty()) {
        c.io.out << text << std::flush;
        // Standard output carries the JSON here, so the summary goes to the error stream;
        // otherwise a redirected backup would end in a line that is not JSON.
        c.io.err << "Exported " << treeSummary(v) << ".\n";
        // After the flush the stream's state shows whether the text could be written, for example
        // to a full disk.
        return c.io.out ? kExitOk : kExitFailed;
    }
    const std::string file = c.args.positional[0];
    // Replaces the file as a whole, so a failed export does not leave a cut-off backup in place of
    // an earlier one.
    if (Status w = writeFileAtomically(file, text); !w.ok()) {
        c.io.err << "quorin-admin: " << w.message() << "\n";
        return kExitFailed;
    }
    c.io.out << "Exported " << treeSummary(v) << " to " << file << " (" << text.size()
             << " bytes).\n";
    return kExitOk;
}

// Every check of the file, the read of the current tree and the confirmation come before the
// single write, so each earlier exit can say that nothing was changed.
int runImport(CommandContext& c) {
    AdminSession& s = *c.session;
    const std::string file = c.args.positional[0];
    auto text = readFile(file);
    if (!text.ok()) {
        c.io.err << "quorin-admin: " << text.status().message() << "\n";
        return kExitFailed;
    }
    auto parsed = parseJson(text.value());
    if (!parsed.ok()) {
        c.io.err << "quorin-admin: " << file << " is not valid JSON (" << parsed.status().message()
                 << "); nothing was changed.\n";
        return kExitFailed;
    }
    // A reference into `parsed`, which must stay alive and unmoved until the end of the function.
    const Value& tree = parsed.value();
    if (!tree.is_object()) {
        c.io.err << "quorin-admin: " << file << " holds " << kindOf(tree)
                 << ", not the object of a whole tree; nothing was changed.\n";
        return kExitFailed;
    }
    // The server checks this too; checked here, a bad key is named before anything is sent.
    if (Status v = validateWrite(Path(), tree); !v.ok()) {
        c.io.err << "quorin-admin: " << file << " cannot be stored: " << v.message()
                 << "; nothing was changed.\n";
        return kExitFailed;
    }
    // Read for two uses: the summary the operator sees before confirming, and the list of removed
    // keys at the end. If it cannot be read, the import stops.
    auto before = s.get("");
    if (!before.ok()) {
        c.io.err << "quorin-admin: cannot read the tree. " << s.explain(before.status()) << "\n";
        return kExitFailed;
    }
    const std::string now = treeSummary(before.value());
    if (!c.args.has("--yes")) {
        // With nobody to ask, a script has to state its consent with --yes. This counts as a usage
        // error, while a refusal at the prompt below exits as failed.
        if (!c.io.terminal) {
            c.io.err << "quorin-admin: import replaces the whole tree on " << s.serverUrl()
                     << " (now: " << now << "); confirm with --yes. Nothing was changed.\n";
            return kExitUsage;
        }
        c.io.err << "This replaces the whole tree on " << s.serverUrl() << ".\n  now:       " << now
                 << "\n  from file: " << treeSummary(tree) << "\n";
        auto answer = c.io.terminal->readLine("Type \"yes\" to replace it: ", true);
        // Only the exact word counts: "y", "YES" and the end of input all leave the tree as it is.
        if (!answer || *answer != "yes") {
            c.io.err << "Nothing was changed.\n";
            return kExitFailed;
        }
    }
    // One PUT of the root: the store takes it whole or not at all.
    if (Status w = s.set("", tree); !w.ok()) {
        c.io.err << "quorin-admin: the tree was not replaced. " << s.explain(w) << "\n";
        return kExitFailed;
    }
    c.io.out << "Replaced the whole tree (was: " << now << ") with " << file << " ("
             << treeSummary(tree) << ").\n";
    // Compares top-level keys only. If the tree had a, b and c and the file has just b, this
    // prints "a, c"; something lost deeper inside b is not listed.
    std::string gone;
    if (before.value().is_object()) {
        for (const auto& [key, child] : before.value().items())
            if (!tree.contains(key)) gone += (gone.empty() ? "" : ", ") + key;
    }
    if (!gone.empty()) c.io.out << "Removed: " << gone << ".\n";
    return kExitOk;
}

}  // namespace quorin::admin
