#pragma once
// AuthController owns the running session: the account service and the signed-in user, the
// shared caches of fetched data, the check flags, and the refresh pass that turns raised
// flags into screen changes once per frame. It lives on the screen object named
// "AuthController" as long as the main screen does.
//
// Threads: every Q_INVOKABLE operation, the refresh pass, start() and teardown() run on the
// interface thread. Completions of database and account requests run on worker threads;
// they capture the Session (never the controller), write caches and Session fields and raise
// flags, and hand any screen change to the interface thread through Session::link. After
// teardown the link is detached: a late completion changes caches and flags only.
//
// The operations are spread over the subsystem folders, one file per subsystem:
//   core/authcontroller.cpp            start-up, services, sign-in state, the refresh pass
//   core/authcontroller_log.cpp        log panel, popup, links, closeWidget
//   accounts/authcontroller_accounts.cpp   sign-in, sign-up, sign-out, passwords
//   accounts/authcontroller_provisioning.cpp   a new account's records and starter set
//   settings/authcontroller_tutorials.cpp  basic tutorial, terms
//   library/authcontroller_library.cpp  category and script lists
//   core/authcontroller_pending.cpp    steps and operations of subsystems still to come

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/auth.h"
#include "core/appservices.h"
#include "core/framedriver.h"
#include "core/sessionlink.h"
#include "core/sharedcache.h"
#include "tree/status.h"
#include "ui/screensystem.h"

namespace quorin {

class AuthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// @brief The services the session works through (database, accounts, preferences, ...).
    Q_PROPERTY(quorin::AppServices* services READ services WRITE setServices REQUIRED)
    /// @brief The item under which every named screen element lives.
    Q_PROPERTY(QQuickItem* screen READ screen WRITE setScreen REQUIRED)
    /// @brief True between start() and teardown().
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)

public:
    // The dependency check's code for "unavailable, other reason", the value before the
    // check has completed.
    static constexpr int kUnavailableOther = 6;

    // The state shared with completions on other threads. Everything here is safe for
    // concurrent use: flags are atomic, fields are atomic or guarded by `fieldsMutex`.
    struct Session {
        Session();
        SessionLink<AuthController> link;
        Waker waker;

        // Check flags of the refresh pass (checkAddScript is static, see below).
        CheckFlag isWrite{"isWrite"};
        CheckFlag checkDuelYou{"checkDuelYou"};
        CheckFlag checkDuelEnemy{"checkDuelEnemy"};
        CheckFlag checkPrimesetScripts{"checkPrimesetScripts"};
        CheckFlag updateSettingsScore{"updateSettingsScore"};
        CheckFlag checkCategories{"checkCategories"};
        CheckFlag updateSettingsCheck{"updateSettingsCheck"};
        CheckFlag enableCurrentPlayerProfile{"enableCurrentPlayerProfile"};
        CheckFlag checkCurrentPlayerProfile{"checkCurrentPlayerProfile"};
        CheckFlag checkNotifications{"checkNotifications"};
        CheckFlag checkTopPlayersAvatars{"checkTopPlayersAvatars"};
        CheckFlag checkWarriors{"checkWarriors"};
        CheckFlag checkJobs{"checkJobs"};
        CheckFlag checkMessages{"checkMessages"};
        CheckFlag checkTopPlayers{"checkTopPlayers"};
        CheckFlag checkScripts{"checkScripts"};
        CheckFlag checkScriptCommand{"checkScriptCommand"};
        CheckFlag checkPublicScript{"checkPublicScript"};
        CheckFlag checkLogUpdate{"checkLogUpdate"};

        std::atomic<int> dependencyStatus{kUnavailableOther};
        // The remember-me toggle as last seen on the interface thread.
        std::atomic<bool> rememberMeOn{false};
        std::atomic<int> notificationCounter{0};
        std::atomic<int> globalAvatarCounter{0};
        std::atomic<bool> followingButton{false};

        // The user last seen as current.
        std::optional<User> user() const;
        void setUser(std::optional<User> u);

        // Plain working values that completions set; read and write under the lock.
        struct Fields {
            std::vector<std::string> topUsersList;
            std::string tempCommandText;
            std::string scriptLanguageText;
            std::string getUserPublicScript;
        };
        template <typename F>
        auto withFields(F&& f) {
            std::lock_guard lock(m_fieldsMutex);
            return f(m_fields);
        }

        // Appends a line to the app log as `operation`; the log's listener raises isWrite.
        void writeLog(const char* operation, const std::string& message);

    private:
        mutable std::mutex m_userMutex;
        std::optional<User> m_user;
        std::mutex m_fieldsMutex;
        Fields m_fields;
    };

    // The shared caches of the whole app: one instance, published whole by completions.
    struct Caches {
        Published<Table> categoriesDict;
        Published<Table> defaultCategoriesDict;
        Published<Table> scriptsDict;
        Published<Table> primesetDict;
        Published<Table> publicScriptsDict;
        Published<Table> currentPlayerDict;
        Published<Table> currentUserDict;
        Locked<Table> currentPlayerWarriors;  // one entry per completion
        Published<Table> jobsDict;
        Published<Table> messagesDict;
        Published<Table> topUsersDict;
        Locked<std::vector<std::pair<std::string, std::string>>> topUsersAvatarDict;
        Published<Table> topScriptsDict;
    };
    static Caches& caches();

    // Static flag of the Maya channel: a received script is to be stored (step 4). Raising it
    // wakes the controller that started last.
    static CheckFlag& checkAddScript();
    // The theme name last read by the category list (also kept by Settings).
    static QString currentTheme;

    // moc reads the access of the nested structs' last members as the class's own: the
    // operations below must be declared public again for QML to see them.
public:
    explicit AuthController(QObject* parent = nullptr);
    ~AuthController() override;

    AppServices* services() const { return m_services; }
    void setServices(AppServices* s) { m_services = s; }
    QQuickItem* screen() const { return m_screen.root(); }
    void setScreen(QQuickItem* root) { m_screen.setRoot(root); }
    bool started() const { return m_started; }
    bool attachedToSession() const { return m_started; }
    const std::shared_ptr<Session>& session() const { return m_session; }
    ScreenSystem& screenSystem() { return m_screen; }
    FrameDriver& frames() { return m_frames; }

    // Called with the number of every step that runs, in order (tests observe the order).
    void setStepObserver(std::function<void(int step)> observer) {
        m_stepObserver = std::move(observer);
    }

    // ---- Session lifecycle (core/authcontroller.cpp)
    /// @brief Start-up of the main screen: the dependency check, the first refresh, the
    /// notification schedule.
    Q_INVOKABLE void start();
    /// @brief Binds to the account service and signs in with remembered credentials.
    Q_INVOKABLE void InitializeServices();
    /// @brief Follows the account service's current user.
    Q_INVOKABLE void AuthStateChanged();
    /// @brief Unsubscribes from the account service; later completions draw nothing.
    Q_INVOKABLE void teardown();
    /// @brief One refresh pass; answers whether more frames are needed.
    Q_INVOKABLE bool refresh();

    // ---- Log, popup, links (core/authcontroller_log.cpp)
    /// @brief Shows the popup with a title and a message.
    Q_INVOKABLE void ShowPopup(const QString& title, const QString& mes);
    /// @brief OK of the popup: closes it and concludes a pending password action.
    Q_INVOKABLE void OK_Click();
    /// @brief Log button of the popup: closes it and opens the log panel.
    Q_INVOKABLE void Log_Click();
    /// @brief Close button of the log panel.
    Q_INVOKABLE void CloseLog_Click();
    /// @brief Destroys a screen element (close buttons of transient panels).
    Q_INVOKABLE void closeWidget(QObject* widget);
    /// @brief Opens a web address in the browser (http and https only).
    Q_INVOKABLE void openWebBrowser(const QString& webURL);
    /// @brief The popup's pending password action: 0 none, 1 change, 2 reset.
    int prevAction() const { return m_prevAction; }

    // ---- Accounts (accounts/authcontroller_accounts.cpp)
    /// @brief Sign-in button.
    Q_INVOKABLE void SignIn_Click();
    /// @brief Sends the sign-in request; its completion runs HandleEmailSigninResult.
    Q_INVOKABLE void SigninAsync(const QString& email, const QString& pwd);
    /// @brief Sign-up button.
    Q_INVOKABLE void SignUp_Click();
    /// @brief Sends the account-creation request and provisions the new account.
    Q_INVOKABLE void CreateUserAsync(const QString& email, const QString& pwd,
                                     const QString& username);
    /// @brief Signs out.
    Q_INVOKABLE void Logout_Click();
    /// @brief Value change of the remember-me toggle.
    Q_INVOKABLE void ToggleRememberMe_Click();
    /// @brief Link on the sign-in screen to the sign-up screen.
    Q_INVOKABLE void GotoSignUp();
    /// @brief Link on the sign-up screen to the sign-in screen.
    Q_INVOKABLE void GotoSignIn();
    /// @brief Forgot-password link: shows the reset panel.
    Q_INVOKABLE void ForgotPassword_Click();
    /// @brief Hides the reset panel.
    Q_INVOKABLE void CancelResetPassword_Click();
    /// @brief Sends the password-reset e-mail.
    Q_INVOKABLE void SendPasswordResetEmail();
    /// @brief Shows the change-password panel.
    Q_INVOKABLE void ChangePassword_Click();
    /// @brief Hides the change-password panel.
    Q_INVOKABLE void CancelChangePassword_Click();
    /// @brief Changes the signed-in user's password.
    Q_INVOKABLE void SetPassword();
    /// @brief Sends the address-verification e-mail.
    Q_INVOKABLE void SendVerificationEmail();

    // ---- Provisioning (accounts/authcontroller_provisioning.cpp)
    /// @brief Gives a new account its profile, records, starter script and welcome message.
    Q_INVOKABLE void UpdateUserProfileAsync(const QString& username);
    /// @brief Copies the shared default script set into a user's library.
    Q_INVOKABLE void copyDefaultScripts(const QString& userToUpdate);

    // ---- Tutorials and terms (settings/authcontroller_tutorials.cpp)
    /// @brief Next page of the basic tutorial overlay.
    Q_INVOKABLE void nextBasicTutorial(QObject* tutorial);
    /// @brief The terms toggle: the sign-up button works only while it is on.
    Q_INVOKABLE void agreeTerms();
    /// @brief Opens the terms page.
    Q_INVOKABLE void openTermsAndConditions();

    // ---- Script library (library/authcontroller_library.cpp)
    /// @brief Reloads both category caches and draws the category list 2 s later.
    Q_INVOKABLE void updateCategories();
    /// @brief Hides the loading cover and asks for the category list.
    Q_INVOKABLE void delayCategoryCheck();
    /// @brief Covers the screen and runs the signed-in refresh again.
    Q_INVOKABLE void refreshCategories();
    /// @brief Lists the scripts of a category.
    Q_INVOKABLE void getScripts(const QString& cat);
    /// @brief Removes every row of the script list.
    Q_INVOKABLE void clearScriptButtons();
    /// @brief Removes every category button but the primeset one.
    Q_INVOKABLE void clearCategoryButtons();
    /// @brief Value change of the column slider.
    Q_INVOKABLE void adjustCellSize();
    /// @brief Stores the script of the add-script panel, or asks before replacing one.
    Q_INVOKABLE void addScriptToDB();
    /// @brief Shows the confirmation to replace a script of the same name.
    Q_INVOKABLE void openReplacePanel();
    /// @brief OK of the replace confirmation: overwrites the script.
    Q_INVOKABLE void replaceScriptToDB(QObject* panel);
    /// @brief Cancel of the replace confirmation; the add-script panel stays open.
    Q_INVOKABLE void closeReplacePanel(QObject* panel);
    /// @brief Shows the add-category panel.
    Q_INVOKABLE void openAddCategoryPanel();
    /// @brief Hides the add-category panel.
    Q_INVOKABLE void closeAddCategoryPanel();
    /// @brief Creates the category typed into the add-category panel.
    Q_INVOKABLE void addCategory();
    /// @brief Shows the delete-category panel.
    Q_INVOKABLE void openDeleteCategoryPanel();
    /// @brief Hides the delete-category panel.
    Q_INVOKABLE void closeDeleteCategoryPanel();
    /// @brief Deletes the chosen category from the user's scripts and the default copy.
    Q_INVOKABLE void deleteCategory();
    /// @brief Shows the delete confirmation for a script.
    Q_INVOKABLE void showScriptDeletePanel(const QString& scriptName);
    /// @brief Deletes a script of the current category.
    Q_INVOKABLE void deleteScript(const QString& scriptName);
    /// @brief Cancel of the delete confirmation.
    Q_INVOKABLE void closeConfirmDeleteScriptPanel();
    /// @brief Shows the move panel for a script.
    Q_INVOKABLE void showMoveScriptPanel(const QString& scriptName);
    /// @brief Moves a script of the current category to the chosen one.
    Q_INVOKABLE void moveScript(const QString& scriptName);
    /// @brief Hides the move panel.
    Q_INVOKABLE void closeMoveCategoryPanel();
    /// @brief Removes a moved script from the category it came from.
    Q_INVOKABLE void delayDeleteScript();
    /// @brief Hides the script menus.
    Q_INVOKABLE void closeScriptOptionsPanel();
    /// @brief Hides the add-script panel.
    Q_INVOKABLE void closeAddScriptPanel();
    /// @brief Opens the option menu of a script row.
    Q_INVOKABLE void openScriptMenuPanel(QObject* instance, const QString& description,
                                         const QString& scriptDescriptionName,
                                         const QString& documentation, const QString& demo,
                                         const QString& userType);
    /// @brief Opens the details of a script (editable for the user's own scripts).
    Q_INVOKABLE void openScriptDescriptionPanel(const QString& description,
                                                const QString& scriptDescriptionName,
                                                const QString& documentation, const QString& demo,
                                                const QString& userType);
    /// @brief Stores the edited details of an own script.
    Q_INVOKABLE void saveScriptDescriptionPanel();
    /// @brief Hides the details panel.
    Q_INVOKABLE void closeScriptDescriptionPanel();
    /// @brief Loads and lists the maker's script set.
    Q_INVOKABLE void updateVelmoraCategory();
    /// @brief Copies the current default set into the user's library again.
    Q_INVOKABLE void refreshDefaultScripts();
    /// @brief Adds one script of the default set ("<category>/<script>") to the user's copy.
    Q_INVOKABLE void downloadNewTool(const QString& newTool);
    /// @brief Adds 1 to the user's script count and 10 to the score.
    Q_INVOKABLE void increaseScriptNumber();
    /// @brief Recounts the user's own scripts.
    Q_INVOKABLE void updateUserScriptNumber();
    /// @brief Opens the menu of a public script or a script of the maker's set.
    Q_INVOKABLE void openScriptPublicMenuPanel(QObject* instance, const QString& description,
                                               const QString& scriptDescriptionName,
                                               const QString& clicks, const QString& documentation,
                                               const QString& video);
    /// @brief Replaces the public-script menu by the script's description.
    Q_INVOKABLE void openScriptPublicDescriptionPanel(const QString& description,
                                                      const QString& scriptDescriptionName,
                                                      const QString& clicks, QObject* submenu);
    /// @brief Hides the public script's description.
    Q_INVOKABLE void closeScriptPublicDescriptionPanel();
    /// @brief Plays a demo-reel link in the video panel; nothing for "".
    Q_INVOKABLE void openProfileDemoReelPanel(const QString& video);
    /// @brief Closes a video player made by openProfileDemoReelPanel.
    Q_INVOKABLE void closeDemoReelPanel(QObject* instance);

private:
    // The library's working state and helpers live in library/authcontroller_library.cpp.
    struct LibraryState;
    friend class LibraryOps;
    std::shared_ptr<LibraryState> m_library;

public:
    // ---- Maya link (maya/authcontroller_maya.cpp)
    /// @brief Runs one of the user's scripts in Maya ("locked": a default script).
    Q_INVOKABLE void executeScriptToMaya(const QString& script, const QString& category,
                                         const QString& userData);
    /// @brief Runs another player's public script in Maya.
    Q_INVOKABLE void executePublicScriptToMaya(const QString& playerID, const QString& category,
                                               const QString& script);
    /// @brief Runs a script of the maker's shared set in Maya.
    Q_INVOKABLE void executePrimesetScriptToMaya(const QString& script);
    /// @brief Adds `scoreNumber` to the signed-in user's score.
    Q_INVOKABLE void increaseScore(int scoreNumber);
    /// @brief Adds 1 to the signed-in user's clicks.
    Q_INVOKABLE void increaseClicks();
    /// @brief Adds 1 to the signed-in user's publicClicks.
    Q_INVOKABLE void increasePublicClicks();
    /// @brief Adds 1 to the run count of one of the user's scripts.
    Q_INVOKABLE void increaseScriptCounter(const QString& category, const QString& script);
    /// @brief Counts a run of another player's public script (its count, the owner's score).
    Q_INVOKABLE void increasePublicScriptCounter(const QString& playerID, const QString& category,
                                                 const QString& script);
    /// @brief Adds 1 to the run count of a script of the shared set.
    Q_INVOKABLE void increasePrimesetScriptCounter(const QString& script);
    /// @brief Shows the connect panel with the stored address and port.
    Q_INVOKABLE void openConnectPanel();
    /// @brief Stores the typed address and port and hides the connect panel.
    Q_INVOKABLE void closeConnectPanel();
    /// @brief Connects the Maya channel to the typed address and port.
    Q_INVOKABLE void connectToMaya();
    // The add-script panel built last by the Maya channel (interface thread only).
    static QPointer<QQuickItem>& newScriptInstance();

    // ---- Subsystems still to come (core/authcontroller_pending.cpp)
    /// @brief Loads the notification count.
    Q_INVOKABLE void getNotifications();
    /// @brief Loads the inbox.
    Q_INVOKABLE void getMessages();
    /// @brief Loads the leaderboard.
    Q_INVOKABLE void updateTopPlayers();
    /// @brief Loads the jobs board.
    Q_INVOKABLE void updateJobs();
    /// @brief Loads the followed players.
    Q_INVOKABLE void getWarriors();
    /// @brief Opens the settings screen.
    Q_INVOKABLE void openSettings();
    /// @brief Closes the settings screen.
    Q_INVOKABLE void closeSettings();
    /// @brief Empties the lists of the social, trophies, messages and jobs tabs.
    Q_INVOKABLE void cleanSlots();

Q_SIGNALS:
    void startedChanged();

private:
    // The refresh pass: the twenty steps in their order. A step answers a non-ok Status when
    // its work fails on malformed data; the pass then clears the step's flag, writes one
    // debug line and goes on with the next step.
    struct Step {
        int number;
        CheckFlag& (*flag)(AuthController&);
        Status (AuthController::*run)();
        bool keepsAwake;  // false for flags that stay raised without needing frames
    };
    static const std::array<Step, 20> kSteps;

    Status stepLogPanel();              // 1  isWrite
    Status stepDuelYou();               // 2  checkDuelYou
    Status stepDuelEnemy();             // 3  checkDuelEnemy
    Status stepAddScript();             // 4  checkAddScript
    Status stepPrimesetScripts();       // 5  checkPrimesetScripts
    Status stepSettingsScore();         // 6  updateSettingsScore
    Status stepCategories();            // 7  checkCategories
    Status stepSettingsCheck();         // 8  updateSettingsCheck
    Status stepEnableCurrentPlayer();   // 9  enableCurrentPlayerProfile
    Status stepCurrentPlayerProfile();  // 10 checkCurrentPlayerProfile
    Status stepNotifications();         // 11 checkNotifications
    Status stepTopPlayersAvatars();     // 12 checkTopPlayersAvatars
    Status stepWarriors();              // 13 checkWarriors
    Status stepJobs();                  // 14 checkJobs
    Status stepMessages();              // 15 checkMessages
    Status stepTopPlayers();            // 16 checkTopPlayers
    Status stepScripts();               // 17 checkScripts
    Status stepScriptCommand();         // 18 checkScriptCommand
    Status stepPublicScript();          // 19 checkPublicScript
    Status stepSignedInRefresh();       // 20 checkLogUpdate

    // Writes a line of the app log as `operation`.
    void writeLog(const char* operation, const std::string& message) {
        m_session->writeLog(operation, message);
    }
    // Sends a sign-in request; on success with remember-me on, `rememberEmail` and
    // `rememberPwd` are kept for the automatic sign-in.
    void signIn(const QString& email, const QString& pwd, const QString& rememberEmail,
                const QString& rememberPwd);
    // Sign-in completion; `remember` are the credentials to keep when remember-me is on.
    static void HandleEmailSigninResult(const std::shared_ptr<Session>& s, Auth* auth,
                                        Result<User> result, std::string rememberEmail,
                                        std::string rememberPwd, Preferences* prefs,
                                        CredentialStore* creds);
    // Moves a password left under the plain preference "Pwd" into the credential store.
    void movePlainPassword();
    // Opens the basic tutorial overlay under MainCanvas.
    Status openBasicTutorial();
    QString fieldText(const char* name) { return m_screen.text(QString::fromLatin1(name)); }

    QPointer<AppServices> m_services;
    ScreenSystem m_screen;
    std::shared_ptr<Session> m_session;
    FrameDriver m_frames;
    std::function<void(int)> m_stepObserver;
    bool m_started = false;
    bool m_inPass = false;

    // Session fields used on the interface thread only.
    Auth* m_auth = nullptr;  // `auth`: set by InitializeServices, cleared at teardown
    int m_authListener = -1;
    int m_logListener = -1;
    int m_prevAction = 0;
    bool m_isToggleClick = false;
    QString m_globalUserType = QStringLiteral("locked");
    std::optional<QString> m_currentCategory;  // none at start

    // Working values of later subsystems, with their initial values.
    std::vector<QPointer<QQuickItem>> m_topUsersAvatarList;
    int m_avatarEditorCounter = 0;
    int m_avatarSettingsCounter = 0;
    int m_avatarProfileCounter = 0;
    float m_enemyHealth = 100;
    float m_youHealth = 100;
    float m_damage = 0;
    float m_damageRate = 0;
    QString m_damageType = QStringLiteral("Normal");
    float m_globalScore = 0;
    QString m_currentScript;
};

}  // namespace quorin
