#pragma once
// Running a script in Maya, provided by the Maya feature: the library's rows, the public
// scripts of a profile, the shared set and the voice screen run scripts through it. Each call
// reads the script's command (or takes the one given), sends it and counts the run, except
// runDraftScript, which tries code that is not stored and counts nothing. Interface thread only.

#include <QString>

namespace quorin::ports {

class ScriptRuns {
public:
    virtual ~ScriptRuns() = default;
    // A script of the signed-in user's library (or of a default set named by `owner`).
    virtual void runLibraryScript(const QString& name, const QString& category,
                                  const QString& owner) = 0;
    // A public script of another player, read at the call (one's own public scripts).
    virtual void runPublicScript(const QString& playerId, const QString& category,
                                 const QString& name) = 0;
    // A public script of another player whose code the caller has read and checked: sends
    // exactly `command` as a script of `kind` (no read of its own, so nothing that changed
    // after the check can run) and counts the run as runPublicScript does.
    virtual void runPublicScriptText(const QString& playerId, const QString& category,
                                     const QString& name, const QString& kind,
                                     const QString& command) = 0;
    // A script of the shared maker's set.
    virtual void runPrimesetScript(const QString& name) = 0;
    // Code as it stands in the add-script panel, not saved: sends exactly `command` as a
    // script of `kind` (`name` labels its result, "" for none) after the runs started before
    // it, and counts no run, click or score.
    virtual void runDraftScript(const QString& name, const QString& kind,
                                const QString& command) = 0;
};

}  // namespace quorin::ports
