#pragma once
// Library is the controller of the script library: the category and script lists as models
// the screens bind to (drawn when the reads have arrived, and again on a live change), the
// column count, the search over the list and its selection, the drafts of the add-script
// panel (scripts from Maya queued behind the one shown) and saving or replacing them,
// categories, deleting and moving scripts, the script menus and details, the built-in sets,
// the public-script menu and the demo-reel player. It provides the LibraryAccess port. Interface thread only; completions run
// on the database's threads, capture the Session and this feature's shared state, and reach
// the controller only through the session's link (which drops them after teardown).

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "src/core/appservices.h"
#include "src/core/ports/ports.h"
#include "src/core/scheduler.h"
#include "src/core/session.h"
#include "src/core/sharedcache.h"
#include "layout/records.h"
#include "src/library/librarymodels.h"
#include "src/library/scriptdraft.h"
#include "src/library/livelibrary.h"
#include "tree/path.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcLibrary)  // this feature's debug lines

class Database;
class ScriptIcons;

class Library : public QObject, public ports::LibraryAccess {
    Q_OBJECT
    /// @brief The category names in the list's order (own first, then the default copy's).
    Q_PROPERTY(quorin::CategoryListModel* categoryList READ categoryList CONSTANT)
    /// @brief The listed scripts (a category's or the maker's set), the search applied.
    Q_PROPERTY(quorin::ScriptListModel* scriptList READ scriptList CONSTANT)
    /// @brief The category names, for the delete and move choices.
    Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY categoriesDrawn)
    /// @brief The most columns of the script grid (1 to 4), stored as a preference; the grid
    /// shows as many of them as fit its width (columnsFitting).
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    /// @brief Whether the library is being read again (the loading cover shows).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// @brief Whether the maker's set is listed (its button is marked).
    Q_PROPERTY(bool primesetListed READ primesetListed NOTIFY listingChanged)
    /// @brief The search over the whole library (empty: the list shows what was picked).
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    /// @brief What the place of an empty script list says.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listingChanged)
    /// @brief The script the add-script panel shows (null: none); the others wait behind it.
    Q_PROPERTY(quorin::ScriptDraft* draft READ draft NOTIFY draftChanged)
    /// @brief How many drafts wait behind the one shown.
    Q_PROPERTY(int waitingDrafts READ waitingDrafts NOTIFY draftChanged)
    /// @brief The library panel open over the list: "addCategory", "deleteCategory",
    /// "scriptMenu", "deleteScript", "moveScript", "restoreDefaults", "import", or empty for
    /// none.
    Q_PROPERTY(QString openPanel READ openPanel NOTIFY openPanelChanged)
    /// @brief The script whose menu was opened last: name, description, documentation,
    /// video, user.
    Q_PROPERTY(QVariantMap menuScript READ menuScript NOTIFY subjectChanged)
    /// @brief The item the script menu opens at.
    Q_PROPERTY(QQuickItem* menuAnchor READ menuAnchor NOTIFY subjectChanged)
    /// @brief The delete confirmation's title and note.
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY subjectChanged)
    Q_PROPERTY(QString deleteNote READ deleteNote NOTIFY subjectChanged)
    /// @brief The script the delete or move confirmation is about.
    Q_PROPERTY(QString subjectScript READ subjectScript NOTIFY subjectChanged)
    /// @brief Why the typed category name is refused (empty: it is not).
    Q_PROPERTY(QString categoryNameError READ categoryNameError NOTIFY formChanged)
    /// @brief What the category panels hold: the new name, the category to delete, the
    /// category a script moves to.
    Q_PROPERTY(QString newCategoryName MEMBER m_newCategoryName NOTIFY formChanged)
    Q_PROPERTY(QString deleteCategoryChoice MEMBER m_deleteCategoryChoice NOTIFY formChanged)
    Q_PROPERTY(QString moveChoice MEMBER m_moveChoice NOTIFY formChanged)
    /// @brief The details panel: whether it is open, the script's name, whether it is an own
    /// script (editable), and the fields it shows and edits.
    Q_PROPERTY(bool detailsOpen READ detailsOpen NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsTitle READ detailsTitle NOTIFY detailsChanged)
    Q_PROPERTY(bool detailsEditable READ detailsEditable NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsDescription MEMBER m_detailsDescription NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsDocumentation MEMBER m_detailsDocumentation NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsVideo MEMBER m_detailsVideo NOTIFY detailsChanged)
    Q_PROPERTY(bool detailsPublic MEMBER m_detailsPublic NOTIFY detailsChanged)
    /// @brief The confirmation before a script is saved over one of the same name.
    Q_PROPERTY(bool replaceAsked READ replaceAsked NOTIFY replaceAskedChanged)
    /// @brief The menu of a script of the maker's set and its description: whether each is
    /// open and the script (name, description, clicks, documentation, video) each is about.
    Q_PROPERTY(bool publicMenuOpen READ publicMenuOpen NOTIFY publicChanged)
    Q_PROPERTY(QVariantMap publicScript READ publicScript NOTIFY publicChanged)
    Q_PROPERTY(bool publicDetailsOpen READ publicDetailsOpen NOTIFY publicChanged)
    Q_PROPERTY(QVariantMap publicDetails READ publicDetails NOTIFY publicChanged)
    /// @brief Where the import panel opens: Maya's scripts folder when there is one, else the
    /// home folder.
    Q_PROPERTY(QUrl importFolder READ importFolder CONSTANT)
    /// @brief The artist's own scripts on the quick row, each {name, category, user}, in the
    /// order they were put there (kept per account on this device).
    Q_PROPERTY(QVariantList quickScripts READ quickScripts NOTIFY quickScriptsChanged)
    /// @brief The demo reel the player shows (empty: the player is closed).
    Q_PROPERTY(QString demoReel READ demoReel NOTIFY demoReelChanged)

public:
    // `session` carries completions back and says who is signed in; `ports` reach the runs,
    // counters, popups and links of the other features.
    Library(AppServices& services, std::shared_ptr<Session> session, ports::Ports& ports,
            Scheduler& scheduler, QObject* parent = nullptr);
    // Start of the session: the stored column count.
    void start();

    CategoryListModel* categoryList() { return &m_categoryList; }
    ScriptListModel* scriptList() { return &m_scriptList; }
    QStringList categoryNames() const { return m_categoryList.names(); }
    int columns() const { return m_columns; }
    void setColumns(int n);
    // The narrowest script row whose name still reads (two lines of a few words beside the
    // icon and the menu button), and the gap between two columns.
    static constexpr double kMinRowWidth = 190;
    static constexpr double kColumnGap = 8;
    // The columns a grid `width` wide shows: the stored count, or fewer when rows of that many
    // columns would be narrower than kMinRowWidth; never less than one.
    static int fittingColumns(int most, double width);
    /// @brief The most columns that a script grid `width` wide has room for (1 to 4).
    Q_INVOKABLE int columnsFitting(qreal width) const { return fittingColumns(4, width); }
    bool loading() const { return m_loading; }
    bool primesetListed() const { return m_listing == Listing::Primeset; }
    QString emptyText() const;
    QString searchText() const { return m_search; }
    QString openPanel() const { return m_openPanel; }
    QVariantMap menuScript() const { return m_menuScript; }
    QQuickItem* menuAnchor() const { return m_menuAnchor; }
    QString deleteTitle() const;
    QString deleteNote() const;
    QString subjectScript() const { return m_subject; }
    QString categoryNameError() const { return m_categoryNameError; }
    bool detailsOpen() const { return m_detailsOpen; }
    QString detailsTitle() const { return m_detailsTitle; }
    bool detailsEditable() const { return m_detailsEditable; }
    bool replaceAsked() const { return m_replaceAsked; }
    bool publicMenuOpen() const { return m_publicMenuOpen; }
    QVariantMap publicScript() const { return m_publicScript; }
    bool publicDetailsOpen() const { return m_publicDetailsOpen; }
    QVariantMap publicDetails() const { return m_publicDetails; }
    QString demoReel() const { return m_demoReel; }
    QVariantList quickScripts() const { return m_quickScripts; }
    // The scripts the quick row holds at most.
    static constexpr int kMaxQuickScripts = 12;
    ScriptDraft* draft() const { return m_drafts.empty() ? nullptr : m_drafts.front().get(); }
    int waitingDrafts() const { return m_drafts.empty() ? 0 : int(m_drafts.size()) - 1; }
    // The drafts kept at most: the one shown and the 20 waiting behind it. A script from Maya
    // beyond them is refused with one line in the app log (and one popup until there is room
    // again), so that a Maya side that floods the app costs it nothing more.
    static constexpr int kMaxDrafts = 21;

    // ---- LibraryAccess
    QStringList categories() const override { return scriptCategories(); }
    void reload() override { refreshCategories(); }
    void copyDefaultScripts(const QString& uid) override;
    void downloadTool(const QString& name) override { downloadNewTool(name); }
    void openDemoReel(const QString& url) override { openProfileDemoReelPanel(url); }
    std::vector<ports::ScriptShelf> ownScripts() const override;
    std::vector<ports::ScriptShelf> defaultScripts() const override;

    // ---- The browser
    // The user's own categories in the table's order (the add-script panel's options).
    QStringList scriptCategories() const;
    // Reads both category halves and draws the lists when both reads have arrived.
    void updateCategories();
    /// @brief Shows the loading cover and reads the library again.
    Q_INVOKABLE void refreshCategories();
    /// @brief Lists the scripts of a category (a null name: none).
    Q_INVOKABLE void getScripts(const QString& cat);
    /// @brief Empties the script list.
    Q_INVOKABLE void clearScriptButtons();
    // Empties the category list.
    void clearCategoryButtons();
    // Draws the category list from the caches, then the open category's scripts; hides the
    // loading cover.
    void drawCategories();
    /// @brief Runs the shown script `row` in Maya, as a tap on its name does.
    Q_INVOKABLE void runScript(int row);
    /// @brief Opens the menu of the shown script `row` at `anchor`.
    Q_INVOKABLE void openScriptMenu(int row, QObject* anchor);
    // ---- Saving scripts
    // A script sent from Maya: a draft of its own, shown after those before it.
    void receiveScript(const QString& name, const QString& icon, const QString& language,
                       const QString& command, const QString& software,
                       const QString& description);
    /// @brief OK of the add-script panel: stores the draft shown (or asks before replacing).
    Q_INVOKABLE void saveDraft();
    /// @brief Cancel of the add-script panel: the draft goes, the next one shows.
    Q_INVOKABLE void cancelDraft();
    /// @brief Run of the add-script panel: the draft's code runs in Maya as it stands, not
    /// saved and not counted.
    Q_INVOKABLE void runDraft();
    void openReplacePanel();
    /// @brief OK of the replace confirmation: the script is saved over the one of its name.
    Q_INVOKABLE void replaceScriptToDB(QObject* panel = nullptr);
    /// @brief Cancel of the replace confirmation; the add-script panel stays open.
    Q_INVOKABLE void closeReplacePanel(QObject* panel = nullptr);
    // ---- Scripts written in the app: the add-script panel opened empty, with a file's
    // script, or with the code of one of the user's own scripts to edit and rename.
    /// @brief New script: an empty draft to type a script into.
    Q_INVOKABLE void openNewScriptPanel();
    /// @brief A .py or .mel file as a draft.
    Q_INVOKABLE void importScriptFile(const QUrl& file);
    /// @brief Several files, or folders (their .py and .mel files), as drafts shown one after
    /// the other; one popup says what was added and what was refused, and why.
    Q_INVOKABLE void importScriptFiles(const QList<QUrl>& files);
    /// @brief Opens the import panel; closes it.
    Q_INVOKABLE void openImportPanel();
    Q_INVOKABLE void closeImportPanel();
    QUrl importFolder() const;
    // Maya's scripts folder in `home` (the user's, as Maya makes it on each system), or the
    // home folder when there is none.
    static QString importFolderIn(const QString& home);
    /// @brief An own script of the listed category as a draft, to edit its code.
    Q_INVOKABLE void openEditCodePanel(const QString& scriptName);
    /// @brief A starter script of the listed category (the default set's copy) as a new
    /// draft with its code: to read, and to save as one's own.
    Q_INVOKABLE void openCopyPanel(const QString& scriptName);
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
    // ---- Searching the library
    /// @brief Lists the scripts of every category, the default set's and the maker's set
    /// whose name holds the text (any letter case), then those whose description does, each
    /// with where it lives, the first selected; an empty text lists what was picked again.
    Q_INVOKABLE void filterScripts(const QString& text);
    /// @brief Moves the selected script by `step` rows.
    Q_INVOKABLE void moveScriptSelection(int step);
    /// @brief Runs the selected script.
    Q_INVOKABLE void runSelectedScript();
    // ---- The quick row
    /// @brief Puts the listed category's script `scriptName` on the quick row (once).
    Q_INVOKABLE void addQuickScript(const QString& scriptName);
    /// @brief Takes script `index` off the quick row.
    Q_INVOKABLE void removeQuickScript(int index);
    /// @brief Runs script `index` of the quick row in Maya, as a tap on its row does.
    Q_INVOKABLE void runQuickScript(int index);
    // ---- Categories
    /// @brief Opens the new-category panel.
    Q_INVOKABLE void openAddCategoryPanel();
    /// @brief Closes the new-category panel.
    Q_INVOKABLE void closeAddCategoryPanel();
    /// @brief Creates the category named on the panel.
    Q_INVOKABLE void addCategory();
    /// @brief Opens the delete-category panel.
    Q_INVOKABLE void openDeleteCategoryPanel();
    /// @brief Closes the delete-category panel.
    Q_INVOKABLE void closeDeleteCategoryPanel();
    /// @brief Deletes the chosen category.
    Q_INVOKABLE void deleteCategory();
    // ---- Deleting and moving scripts
    /// @brief Asks before deleting a script.
    Q_INVOKABLE void showScriptDeletePanel(const QString& scriptName);
    /// @brief Deletes a script of the listed category.
    Q_INVOKABLE void deleteScript(const QString& scriptName);
    /// @brief Closes the delete confirmation.
    Q_INVOKABLE void closeConfirmDeleteScriptPanel();
    /// @brief Asks where to move a script.
    Q_INVOKABLE void showMoveScriptPanel(const QString& scriptName);
    /// @brief Moves a script to the chosen category.
    Q_INVOKABLE void moveScript(const QString& scriptName);
    /// @brief Closes the move panel.
    Q_INVOKABLE void closeMoveCategoryPanel();
    void delayDeleteScript();
    // ---- Script menus and details
    /// @brief Closes the script menus.
    Q_INVOKABLE void closeScriptOptionsPanel();
    void openScriptMenuPanel(QObject* instance, const QString& description,
                             const QString& scriptDescriptionName, const QString& documentation,
                             const QString& demo, const QString& userType);
    /// @brief Opens the details of a script (editable for an own one).
    Q_INVOKABLE void openScriptDescriptionPanel(const QString& description,
                                                const QString& scriptDescriptionName,
                                                const QString& documentation, const QString& demo,
                                                const QString& userType);
    /// @brief Opens a documentation or video address in the browser.
    Q_INVOKABLE void openLink(const QString& url);
    /// @brief Stores the edited details of an own script.
    Q_INVOKABLE void saveScriptDescriptionPanel();
    /// @brief Closes the details.
    Q_INVOKABLE void closeScriptDescriptionPanel();
    // ---- Built-in sets and the script count
    /// @brief Reads and lists the maker's script set.
    Q_INVOKABLE void updateVelmoraCategory();
    /// @brief Asks before the default set is copied into the library again.
    Q_INVOKABLE void openRestoreDefaultsPanel();
    /// @brief Closes that question; nothing is copied.
    Q_INVOKABLE void closeRestoreDefaultsPanel();
    /// @brief Copies the default set into the library again.
    Q_INVOKABLE void refreshDefaultScripts();
    void downloadNewTool(const QString& newTool);
    void increaseScriptNumber();
    void updateUserScriptNumber();
    // ---- Public-script menu, its description, the demo-reel player
    void openScriptPublicMenuPanel(QObject* instance, const QString& description,
                                   const QString& scriptDescriptionName, const QString& clicks,
                                   const QString& documentation, const QString& video);
    /// @brief Replaces the maker's-set menu by the script's description.
    Q_INVOKABLE void openScriptPublicDescriptionPanel(const QString& description,
                                                      const QString& scriptDescriptionName,
                                                      const QString& clicks,
                                                      QObject* submenu = nullptr);
    /// @brief Closes the description of a script of the maker's set.
    Q_INVOKABLE void closeScriptPublicDescriptionPanel();
    /// @brief Closes the menu of a script of the maker's set.
    Q_INVOKABLE void closeScriptPublicMenu();
    /// @brief Plays a demo reel in the player over the screen.
    Q_INVOKABLE void openProfileDemoReelPanel(const QString& video);
    /// @brief Closes the demo-reel player.
    Q_INVOKABLE void closeDemoReelPanel(QObject* instance = nullptr);

    // The caches, published whole by completions (tests, voice and the Maya channel's
    // category list read them).
    struct Shared {
        Published<Table> categoryTable;
        Published<Table> defaultCategoryTable;
        Published<Table> scriptTable;
        Published<Table> primesetTable;
        // Changes heard on each half while it is followed live: a read issued before one of
        // them does not publish over what it brought.
        std::atomic<unsigned> ownChanges{0};
        std::atomic<unsigned> defaultChanges{0};
    };
    Shared& shared() { return *m_shared; }

Q_SIGNALS:
    // The category list was drawn from the reads (or a live change) that arrived.
    void categoriesDrawn();
    void columnsChanged();
    void loadingChanged();
    void listingChanged();
    void draftChanged();
    void openPanelChanged();
    void subjectChanged();
    void formChanged();
    void detailsChanged();
    void replaceAskedChanged();
    void publicChanged();
    void demoReelChanged();
    void searchTextChanged();
    void quickScriptsChanged();

private:
    void setLoading(bool on);
    void setOpenPanel(const QString& panel);
    void closePanel(const QString& panel);
    void setCategoryNameError(const QString& message);
    void setReplaceAsked(bool on);
    // The icons of the rows are served by the engine that shows them.
    void provideIcons();

    // What the add-script panel holds.
    struct AddScriptForm {
        QString name;
        QString category;
        ScriptFields fields;
    };
    std::optional<User> currentUser();
    ScriptRow makeScriptRow(const Snapshot& script, const QString& category, bool primeset);
    void listScripts(const Table& scripts, bool primeset);
    // The search's hits from the caches (the maker's set is read once when it is missing).
    void listSearchHits();
    void endSearch();
    void readPrimeset(std::function<void()> then);
    void selectCategory(std::optional<QString> cat);
    static AddScriptForm readForm(const ScriptDraft& d);
    static bool incomplete(const AddScriptForm& f);
    bool refused(const AddScriptForm& f);
    void storeScript(ScriptDraft* d);
    void finishSave(ScriptDraft* d);
    static void removeAll(Database& db, std::vector<std::string> paths, std::function<void()> done);
    void removeScript(const QString& category, const QString& name);
    ScriptDraft* openDraft(ScriptDraft::Kind kind, const QString& title, const QString& name,
                           const QString& language, const QString& code);
    void dropDraft(ScriptDraft* d);
    void saveEditedScript(ScriptDraft* draft);
    void popup(const QString& title, const QString& message);
    Auth* auth() const;
    void markCategories();

    AppServices* m_services;
    std::shared_ptr<Session> m_session;
    ports::Ports& m_ports;
    Scheduler& m_scheduler;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::shared_ptr<ScriptIcons> m_icons;
    std::optional<QString> m_currentCategory;  // none at start
    QString m_globalUserType = QStringLiteral("locked");
    QString m_currentScript;
    // The script whose details are open, and the category a move takes its script from.
    QString m_scriptDescriptionPublicName;
    QString m_moveSourceCategory;
    // What the script list shows; the models of both lists.
    enum class Listing { None, Category, Primeset };
    Listing m_listing = Listing::None;
    // The search typed over the list: while it is not empty the list shows its hits, and
    // m_listing says what shows again when it ends.
    QString m_search;
    bool m_primesetAsked = false;  // the maker's set was read for a search once
    CategoryListModel m_categoryList;
    ScriptListModel m_scriptList;
    int m_columns = 1;
    bool m_loading = false;
    // The own script whose code is being edited: where it was and its small record as read.
    struct EditedScript {
        QString category;
        QString name;
        Value small;
        QPointer<ScriptDraft> draft;  // the draft it is edited in
    };
    std::optional<EditedScript> m_edited;
    // The scripts on their way in, the one shown first; the one a replace confirmation asks
    // about.
    std::deque<std::unique_ptr<ScriptDraft>> m_drafts;
    bool m_refusingDrafts = false;  // the popup of a refused script from Maya has been shown
    QPointer<ScriptDraft> m_replaceTarget;
    // The panels over the list and what they are about.
    QString m_openPanel;
    QVariantMap m_menuScript;
    QPointer<QQuickItem> m_menuAnchor;
    QString m_subject;
    QString m_categoryNameError;
    QString m_newCategoryName, m_deleteCategoryChoice, m_moveChoice;
    bool m_detailsOpen = false, m_detailsEditable = false, m_detailsPublic = false;
    QString m_detailsTitle, m_detailsDescription, m_detailsDocumentation, m_detailsVideo;
    bool m_replaceAsked = false;
    bool m_publicMenuOpen = false, m_publicDetailsOpen = false;
    QVariantMap m_publicScript, m_publicDetails;
    QString m_demoReel;
    // The quick row of the signed-in account, read from and stored in its preference.
    QVariantList m_quickScripts;
    QString m_quickScriptsOf;  // the uid whose row m_quickScripts is
    void loadQuickScripts(const std::optional<User>& u);
    void storeQuickScripts();
    // The halves followed live (livelibrary.cpp).
    void followLive(const std::optional<User>& u);
    LiveFollow m_live;
};

}  // namespace quorin
