#pragma once
// The ports of the features that the automation surface still holds, each a typed forward to
// the feature's operation. A feature that gets a controller of its own provides its ports
// itself and its forwards leave this class. Interface thread only.

#include "src/core/ports/ports.h"
#include "src/shell/authcontroller.h"

namespace quorin {

class InterimPorts : public ports::ScriptRuns,
                     public ports::RunCounts,
                     public ports::Profiles,
                     public ports::LibraryAccess,
                     public ports::CommunityTabs {
public:
    explicit InterimPorts(AuthController& c) : m_c(c) {}

    void runLibraryScript(const QString& name, const QString& category,
                          const QString& owner) override {
        m_c.executeScriptToMaya(name, category, owner);
    }
    void runPublicScript(const QString& playerId, const QString& category,
                         const QString& name) override {
        m_c.executePublicScriptToMaya(playerId, category, name);
    }
    void runPrimesetScript(const QString& name) override { m_c.executePrimesetScriptToMaya(name); }

    void addScore(int points) override { m_c.increaseScore(points); }
    void addClick() override { m_c.increaseClicks(); }

    bool openProfile(const QString& playerId) override {
        m_c.openPlayerProfile(playerId);
        return true;
    }

    QStringList categories() const override { return m_c.scriptCategories(); }
    void reload() override { m_c.refreshCategories(); }
    void copyDefaultScripts(const QString& uid) override { m_c.copyDefaultScripts(uid); }
    void downloadTool(const QString& name) override { m_c.downloadNewTool(name); }
    void openDemoReel(const QString& url) override { m_c.openProfileDemoReelPanel(url); }

    void loadInbox() override { m_c.getMessages(); }
    void loadLeaderboard() override { m_c.updateTopPlayers(); }
    void loadJobs() override { m_c.updateJobs(); }
    void loadFollowedPlayers() override { m_c.getWarriors(); }

private:
    AuthController& m_c;
};

}  // namespace quorin
