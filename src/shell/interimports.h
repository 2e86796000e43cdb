#pragma once
// The ports of the features that the automation surface still holds, each a typed forward to
// the feature's operation. A feature that gets a controller of its own provides its ports
// itself and its forwards leave this class. Interface thread only.

#include "src/core/ports/ports.h"
#include "src/shell/authcontroller.h"

namespace quorin {

class InterimPorts : public ports::LibraryAccess,
                     public ports::CommunityTabs {
public:
    explicit InterimPorts(AuthController& c) : m_c(c) {}

    QStringList categories() const override { return m_c.scriptCategories(); }
    void reload() override { m_c.refreshCategories(); }
    void copyDefaultScripts(const QString& uid) override { m_c.copyDefaultScripts(uid); }
    void downloadTool(const QString& name) override { m_c.downloadNewTool(name); }
    void openDemoReel(const QString& url) override { m_c.openProfileDemoReelPanel(url); }

    std::vector<ports::ScriptShelf> ownScripts() const override {
        return shelves(*m_c.library().shared().categoriesDict.take());
    }
    std::vector<ports::ScriptShelf> defaultScripts() const override {
        return shelves(*m_c.library().shared().defaultCategoriesDict.take());
    }

    void loadInbox() override { m_c.getMessages(); }
    void loadLeaderboard() override { m_c.updateTopPlayers(); }
    void loadJobs() override { m_c.updateJobs(); }
    void loadFollowedPlayers() override { m_c.getWarriors(); }

private:
    // The categories of a table of the library (each a table of script records by name).
    static std::vector<ports::ScriptShelf> shelves(const Table& table) {
        std::vector<ports::ScriptShelf> out;
        out.reserve(table.size());
        for (const Snapshot& category : table) {
            ports::ScriptShelf shelf{category.key(), {}};
            for (const Snapshot& script : category.children()) {
                const Snapshot owner = script.child("user");
                shelf.scripts.push_back(
                    {script.key(), owner.exists() ? std::optional(owner.text()) : std::nullopt});
            }
            out.push_back(std::move(shelf));
        }
        return out;
    }

    AuthController& m_c;
};

}  // namespace quorin
