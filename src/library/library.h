#pragma once
// Library is the feature of the script library: the category and script lists (refresh steps
// 5, 7 and 17), saving a script from the add-script panel (step 4) and replacing one,
// categories, deleting and moving scripts, the script menus and details (step 19), the
// built-in sets, the public-script menu and the demo-reel player. Interface thread only;
// completions run on the database's threads, capture the Session and this feature's shared
// state (never the feature), and reach the screen only through flags and the session's link.

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "src/core/appcontext.h"
#include "src/core/popups.h"
#include "src/core/sharedcache.h"
#include "layout/records.h"
#include "src/library/livelibrary.h"
#include "tree/path.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcLibrary)  // this feature's debug lines

class Database;
class ScriptIcons;

class Library : public Feature {
public:
    Library(AppContext& ctx, Popups& popups);

    void registerSteps(RefreshLoop& loop) override;  // steps 4, 5, 7, 17, 19
    // Start of the session: the add-script flag wakes this session from now on.
    void start();

    // ---- The browser
    // The user's own categories in the table's order (the add-script panel's options).
    QStringList scriptCategories() const;
    void updateCategories();
    void delayCategoryCheck();
    void refreshCategories();
    void getScripts(const QString& cat);
    void clearScriptButtons();
    void clearCategoryButtons();
    void adjustCellSize();
    // ---- Saving scripts
    void addScriptToDB();
    void openReplacePanel();
    void replaceScriptToDB(QObject* panel);
    void closeReplacePanel(QObject* panel);
    void closeAddScriptPanel();
    // ---- Scripts written in the app: the add-script panel opened empty, with a file's
    // script, or with the code of one of the user's own scripts to edit and rename.
    void openNewScriptPanel();
    void importScriptFile(const QUrl& file);
    void openEditCodePanel(const QString& scriptName);
    // What a script file gives: its name (the file's), language (its extension) and text.
    struct ScriptFile {
        QString name;
        QString language;
        QString code;
    };
    // The largest script: one stored string; the channel to Maya carries more.
    static constexpr qint64 kMaxScriptBytes = static_cast<qint64>(kMaxStringBytes);
    // Reads a .py or .mel file as UTF-8 text; the error says in plain words what is wrong.
    static Result<ScriptFile> readScriptFile(const QString& path);
    // ---- Searching the list
    void filterScripts(const QString& text);
    void moveScriptSelection(int step);
    void runSelectedScript();
    // ---- Categories
    void openAddCategoryPanel();
    void closeAddCategoryPanel();
    void addCategory();
    void openDeleteCategoryPanel();
    void closeDeleteCategoryPanel();
    void deleteCategory();
    // ---- Deleting and moving scripts
    void showScriptDeletePanel(const QString& scriptName);
    void deleteScript(const QString& scriptName);
    void closeConfirmDeleteScriptPanel();
    void showMoveScriptPanel(const QString& scriptName);
    void moveScript(const QString& scriptName);
    void closeMoveCategoryPanel();
    void delayDeleteScript();
    // ---- Script menus and details
    void closeScriptOptionsPanel();
    void openScriptMenuPanel(QObject* instance, const QString& description,
                             const QString& scriptDescriptionName, const QString& documentation,
                             const QString& demo, const QString& userType);
    void openScriptDescriptionPanel(const QString& description,
                                    const QString& scriptDescriptionName,
                                    const QString& documentation, const QString& demo,
                                    const QString& userType);
    void saveScriptDescriptionPanel();
    void closeScriptDescriptionPanel();
    // ---- Built-in sets and the script count
    void updateVelmoraCategory();
    void refreshDefaultScripts();
    void downloadNewTool(const QString& newTool);
    void increaseScriptNumber();
    void updateUserScriptNumber();
    // ---- Public-script menu, its description, the demo-reel player
    void openScriptPublicMenuPanel(QObject* instance, const QString& description,
                                   const QString& scriptDescriptionName, const QString& clicks,
                                   const QString& documentation, const QString& video);
    void openScriptPublicDescriptionPanel(const QString& description,
                                          const QString& scriptDescriptionName,
                                          const QString& clicks, QObject* submenu);
    void closeScriptPublicDescriptionPanel();
    void openProfileDemoReelPanel(const QString& video);
    void closeDemoReelPanel(QObject* instance);

    // The caches and flags, published whole by completions (tests and the Maya channel's
    // category list read them).
    struct Shared {
        CheckFlag checkPrimesetScripts{"checkPrimesetScripts"};
        CheckFlag checkCategories{"checkCategories"};
        CheckFlag checkScripts{"checkScripts"};
        CheckFlag checkPublicScript{"checkPublicScript"};
        Published<Table> categoriesDict;
        Published<Table> defaultCategoriesDict;
        Published<Table> scriptsDict;
        Published<Table> primesetDict;
        // Changes heard on each half while it is followed live: a read issued before one of
        // them does not publish over what it brought.
        std::atomic<unsigned> ownChanges{0};
        std::atomic<unsigned> defaultChanges{0};

        // The stored "public" text of the script whose details are open.
        void setPublicFlag(std::string text) {
            std::lock_guard lock(m_mutex);
            m_publicFlag = std::move(text);
        }
        std::string publicFlag() const {
            std::lock_guard lock(m_mutex);
            return m_publicFlag;
        }

    private:
        mutable std::mutex m_mutex;
        std::string m_publicFlag;  // guarded by m_mutex
    };
    Shared& shared() { return *m_shared; }

private:
    Status stepAddScript();        // 4
    Status stepPrimesetScripts();  // 5
    Status stepCategories();       // 7
    Status stepScripts();          // 17
    Status stepPublicScript();     // 19

    // What the add-script panel holds.
    struct AddScriptForm {
        QString name;
        QString category;
        ScriptFields fields;
    };
    QQuickItem* panels();
    QQuickItem* element(const QString& name);
    void show(const QString& name, bool visible);
    static QString text(QObject* panel, const QString& child, const char* property = "text");
    std::optional<User> currentUser();
    static void rebind(QObject* button, std::function<void()> handler);
    Status makeScriptRow(QQuickItem* list, const Snapshot& script, bool primeset, double& h);
    Status listScripts(const Table& scripts, bool primeset);
    void selectCategory(std::optional<QString> cat);
    void refuseName(QObject* panel, const char* title, const Status& why);
    static AddScriptForm readForm(QObject* panel);
    static bool incomplete(const AddScriptForm& f);
    bool refused(QObject* panel, const AddScriptForm& f);
    void finishSave(QQuickItem* panel);
    static void removeAll(Database& db, std::vector<std::string> paths, std::function<void()> done);
    void removeScript(const QString& category, const QString& name);
    static void placeAt(QQuickItem* menu, QObject* anchor);
    QQuickItem* openScriptPanel(const QString& title, const QString& name, const QString& language,
                                const QString& code);
    void handOver(QQuickItem* panel);
    static void showPanelError(QObject* panel, const QString& message);
    void saveEditedScript(QQuickItem* panel);
    void popup(const QString& title, const QString& message);
    QList<QQuickItem*> visibleRows();
    void applyFilter();
    void select(QQuickItem* row);
    void updateEmptyNote(int shown, int total);
    void markCategories();

    AppContext& m_ctx;
    Popups& m_popups;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::shared_ptr<ScriptIcons> m_icons;
    std::optional<QString> m_currentCategory;  // none at start
    QString m_globalUserType = QStringLiteral("locked");
    QString m_currentScript;
    // The script whose details are open, and the category a move takes its script from.
    QString m_scriptDescriptionPublicName;
    QString m_moveSourceCategory;
    // What the script list shows, the search text over it and its selected row.
    enum class Listing { None, Category, Primeset };
    Listing m_listing = Listing::None;
    QString m_filter;
    QPointer<QQuickItem> m_selectedRow;
    // The own script whose code is being edited: where it was and its small record as read.
    struct EditedScript {
        QString category;
        QString name;
        Value small;
    };
    std::optional<EditedScript> m_edited;
    // The halves followed live (livelibrary.cpp).
    void followLive(const std::optional<User>& u);
    LiveFollow m_live;
};

}  // namespace quorin
