#pragma once
// The ports of the features that the automation surface still holds, each a typed forward to
// the feature's operation. A feature that gets a controller of its own provides its ports
// itself and its forwards leave this class. Interface thread only.

#include "src/core/ports/ports.h"
#include "src/shell/authcontroller.h"

namespace quorin {

class InterimPorts : public ports::Links,
                     public ports::Notices,
                     public ports::Profiles,
                     public ports::LibraryAccess,
                     public ports::AccountSession {
public:
    explicit InterimPorts(AuthController& c) : m_c(c) {}

    void openWebAddress(const QString& url) override { m_c.openWebBrowser(url); }
    void showPopup(const QString& title, const QString& message) override {
        m_c.ShowPopup(title, message);
    }

    bool openProfile(const QString& playerId) override {
        m_c.openPlayerProfile(playerId);
        return true;
    }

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

    void signOut() override { m_c.Logout_Click(); }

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
