#pragma once
// AuthController is the automation surface at the edge of the app: it keeps every operation
// name and argument list that the --steps language and outside tools call, and forwards each
// to the controller of the feature that owns it. Nothing inside the app calls through it. It
// also runs the session's lifecycle: start-up (the dependency check, the account service's
// binding), the signed-in refresh and teardown. The App makes it; its objectName is
// "AuthController".
//
// Threads: every Q_INVOKABLE operation, start() and teardown() run on the interface thread.
// Completions of database and account requests run on worker threads; they capture the
// Session or a feature's shared state and hand their results to the interface thread through
// the session's link. After teardown the link is detached: a late completion draws nothing.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "src/avatar/avatars.h"
#include "src/community/inbox.h"
#include "src/community/jobsboard.h"
#include "src/community/playersboard.h"
#include "src/core/appservices.h"
#include "src/core/session.h"
#include "src/library/library.h"
#include "src/maya/mayalink.h"
#include "src/settings/tutorials.h"
#include "src/ui/screensystem.h"
#include "src/voice/voicecommands.h"

namespace quorin {

class Accounts;
class DuelArena;
class NoticeBoard;
class Settings;
class ProfileEditor;
class Tutorials;

class AuthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the automation surface")
    /// @brief The services the session works through (database, accounts, preferences, ...).
    Q_PROPERTY(quorin::AppServices* services READ services CONSTANT)
    /// @brief The item under which every named screen element lives.
    Q_PROPERTY(QQuickItem* screen READ screen WRITE setScreen NOTIFY screenChanged)
    /// @brief True between start() and teardown().
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)

public:
    // The dependency check's code for "unavailable, other reason", the value before the
    // check has completed.
    static constexpr int kUnavailableOther = Session::kUnavailableOther;

    explicit AuthController(QObject* parent = nullptr);
    ~AuthController() override;

    AppServices* services() const { return m_services; }
    void setServices(AppServices* s) { m_services = s; }
    QQuickItem* screen() const { return m_screen.root(); }
    void setScreen(QQuickItem* root) {
        m_screen.setRoot(root);
        Q_EMIT screenChanged();
    }
    bool started() const { return m_started; }
    const std::shared_ptr<Session>& session() const { return m_session; }
    // The elements by name, for the automation of outside callers (the --steps language,
    // tests); the app's own code binds to the controllers instead.
    ScreenSystem& screenSystem() { return m_screen; }

    // The controllers of the accounts, the notices, the settings and the tutorials, made by the
    // App after the automation surface; their operations forward to them.
    void useProfile(ProfileEditor* profile) { m_profile = profile; }
    void useAccountsAndSettings(NoticeBoard* notices, Accounts* accounts, Settings* settings,
                                Tutorials* tutorials);

    // The library's controller, which its operations forward to (the App sets it).
    void setLibrary(Library* library) { m_library = library; }
    Library& library() { return *m_library; }
    // The Maya feature's controller, which its operations forward to (the App sets it).
    void setMayaLink(MayaLink* maya) { m_mayaLink = maya; }
    // The voice commands, which their operations forward to (the App sets them).
    void setVoice(VoiceCommands* voice) { m_voice = voice; }
    // The avatars, which their operations forward to (the App sets them).
    void setAvatars(Avatars* avatars) { m_avatars = avatars; }
    // The duels, which their operations forward to (the App sets them).
    void setDuels(DuelArena* duels) { m_duels = duels; }
    // The community's controllers, which its operations forward to (the App sets them).
    void setCommunity(JobsBoard* jobs, Inbox* inbox, PlayersBoard* players) {
        m_jobsBoard = jobs;
        m_inbox = inbox;
        m_players = players;
    }

    // After the signed-in state may have changed (the session runs it on the interface
    // thread): the account panels follow it; a signed-in user gets the tour once, the library
    // and the unread count.
    void signedInRefresh();

    /// @brief The popup's pending password action: 0 none, 1 change, 2 reset.
    int prevAction() const;

    // ---- Session lifecycle
    /// @brief Start-up of the main screen: the dependency check, the first refresh, the
    /// notification schedule.
    Q_INVOKABLE void start();
    /// @brief Binds to the account service and signs in with remembered credentials.
    Q_INVOKABLE void InitializeServices();
    // The server answered after a start-up check that could not reach it: binds the account
    // service as a successful check does.
    void servicesAnswered();
    /// @brief Follows the account service's current user.
    Q_INVOKABLE void AuthStateChanged();
    /// @brief Unsubscribes from the account service; later completions draw nothing.
    Q_INVOKABLE void teardown();
    /// @brief Kept for outside callers: screens draw when their data arrives, so there is
    /// never a pass to run; answers false (nothing pending).
    Q_INVOKABLE bool refresh();

    // ---- Log, popup, links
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

    // ---- Accounts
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

    // ---- Provisioning
    /// @brief Gives a new account its profile, records, starter script and welcome message.
    Q_INVOKABLE void UpdateUserProfileAsync(const QString& username);
    /// @brief Copies the shared default script set into a user's library.
    Q_INVOKABLE void copyDefaultScripts(const QString& userToUpdate);

    // ---- Tutorials and terms
    /// @brief Next page of the basic tutorial overlay.
    Q_INVOKABLE void nextBasicTutorial(QObject* tutorial);
    /// @brief The terms toggle: the sign-up button works only while it is on.
    Q_INVOKABLE void agreeTerms();
    /// @brief Opens the terms page.
    Q_INVOKABLE void openTermsAndConditions();

    // ---- Script library
    /// @brief Reloads both category caches and draws the category list when both have arrived.
    Q_INVOKABLE void updateCategories();
    /// @brief Hides the loading cover and draws the category list from the caches.
    Q_INVOKABLE void delayCategoryCheck();
    /// @brief Covers the screen and runs the signed-in refresh again.
    Q_INVOKABLE void refreshCategories();
    /// @brief The user's own categories in the list's order, the options of an add-script panel.
    Q_INVOKABLE QStringList scriptCategories() const;
    /// @brief Lists the scripts of a category.
    Q_INVOKABLE void getScripts(const QString& cat);
    /// @brief Removes every row of the script list.
    Q_INVOKABLE void clearScriptButtons();
    /// @brief Removes every category button but the primeset one.
    Q_INVOKABLE void clearCategoryButtons();
    /// @brief Stores the script grid's column count (the slider sets it on the library).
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
    /// @brief "New script" of the library menu: the add-script panel, empty, to type a script.
    Q_INVOKABLE void openNewScriptPanel();
    /// @brief Opens a .py or .mel file (chosen or dropped) in the add-script panel.
    Q_INVOKABLE void importScriptFile(const QUrl& file);
    /// @brief Lists only the scripts whose name holds the text (the search field).
    Q_INVOKABLE void filterScripts(const QString& text);
    /// @brief Moves the selected script row by `step` rows (the arrow keys).
    Q_INVOKABLE void moveScriptSelection(int step);
    /// @brief Runs the selected script row (Return).
    Q_INVOKABLE void runSelectedScript();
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

    // ---- Maya link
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

    // ---- Settings screen and the lists of features still to come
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
    /// @brief Shows the settings-info tutorial if it is due, and marks it shown.
    Q_INVOKABLE void settingsInfoTutorial();
    /// @brief Closes the settings-info tutorial and opens the settings screen.
    Q_INVOKABLE void closeSettingsInfoTutorial(QObject* tutorial);
    /// @brief Copies the signed-in user's id to the clipboard.
    Q_INVOKABLE void CopyUserID();
    /// @brief Opens the own demo reel (as typed on the settings screen) in the browser.
    Q_INVOKABLE void openDemoReelPanel();

    // ---- Inbox and jobs board
    /// @brief Shows a message and marks it read (its row greys; `image` is not needed).
    Q_INVOKABLE void openMessagePanel(const QString& id, QObject* image, const QString& subject,
                                      const QString& content, const QString& sender,
                                      const QString& date, const QString& featuredText,
                                      const QString& featuredWarrior,
                                      const QString& featuredWebsite,
                                      const QString& featuredWarriorName, const QString& newTool);
    /// @brief Deletes a message, reloads the inbox and closes the panel.
    Q_INVOKABLE void deleteMessage(const QString& id);
    /// @brief Hides the message panel and counts the unread messages again.
    Q_INVOKABLE void closeMessagePanel();
    /// @brief Posts the form's job offer.
    Q_INVOKABLE void addJob();
    /// @brief Shows a job offer.
    Q_INVOKABLE void openJobPanel(const QString& id, const QString& title, const QString& content,
                                  const QString& company, const QString& location,
                                  const QString& rate, const QString& website);
    /// @brief Counts an apply tap and opens the offer's address.
    Q_INVOKABLE void increaseJobCount(const QString& website);
    /// @brief Hides the job panel.
    Q_INVOKABLE void closeNewJobPanel();

    // ---- Leaderboards, profiles, following and likes
    /// @brief Loads the avatars of the leaderboard's first rows.
    Q_INVOKABLE void updateTopPlayersAvatars();
    /// @brief Kept for callers by name; nothing shows the player's most run scripts.
    Q_INVOKABLE void updateTopScripts();
    /// @brief Opens the profile of the id typed into the search box.
    Q_INVOKABLE void searchByID();
    /// @brief Covers the screen and opens a player's profile.
    Q_INVOKABLE void openPlayerProfile(const QString& playerID);
    /// @brief Loads a player's profile and opens it once its reads have arrived.
    Q_INVOKABLE void updateCurrentPlayer(const QString& playerID);
    /// @brief Reads the open profile's public scripts, then whether its player is followed.
    Q_INVOKABLE void updateCurrentPlayerPublicScripts(const QString& playerID);
    /// @brief Shows a loaded profile now rather than after its short pause.
    Q_INVOKABLE void enableCheckCurrentPlayer();
    /// @brief Closes the open profile.
    Q_INVOKABLE void closePlayerProfile(QObject* profile);
    /// @brief Reads the signed-in user's own profile into the settings screen.
    Q_INVOKABLE void updateUserProfile(const QString& playerID);
    /// @brief Loads the records of the given followed players.
    Q_INVOKABLE void getWarriorsInfo(const QStringList& warriorList);
    /// @brief Follows a player (and counts a follower).
    Q_INVOKABLE void addWarrior(const QString& playerID, const QString& playerName,
                                QObject* followButton, QObject* unfollowButton);
    /// @brief Unfollows a player (a follower less, never below 0).
    Q_INVOKABLE void removeWarrior(const QString& playerID, QObject* followButton,
                                   QObject* unfollowButton);
    /// @brief Likes a player: 1 like and 3 points; never oneself.
    Q_INVOKABLE void increaseLikeNumber(const QString& playerID, QObject* instance);
    /// @brief Reads whether the open profile's player is followed.
    Q_INVOKABLE void updateFollowing(const QString& playerID);
    /// @brief Deletes the signed-in account after checking its password again.
    Q_INVOKABLE void deleteAccount(const QString& password);

    // ---- Voice commands
    /// @brief Runs the first script per category whose name contains the keyword.
    Q_INVOKABLE void filterVoiceScripts(const QString& keyword);
    /// @brief Searches the phrase in the shared command text.
    Q_INVOKABLE void filterVoiceCommand();
    /// @brief Says that nothing was found, then brings the prompt back.
    Q_INVOKABLE void noResultFound();
    /// @brief Puts the prompt back and hides the listening figure.
    Q_INVOKABLE void hidePelliva();
    /// @brief Opens the voice screen.
    Q_INVOKABLE void openVoiceScreen();
    /// @brief Closes the voice screen.
    Q_INVOKABLE void closeVoiceScreen();
    /// @brief The script names the recogniser listens for.
    Q_INVOKABLE QStringList voiceScriptNames() const;

    // ---- Duels (the counters come from the backend; the texts of the arguments are not used)
    /// @brief Starts a duel with a player.
    Q_INVOKABLE void openDuelPanel(const QString& playerID, const QString& username);
    /// @brief The player's attack: the rage attack with `special`.
    Q_INVOKABLE void attackEnemy(bool special);
    /// @brief Closes the result panel and opens the opponent's profile again.
    Q_INVOKABLE void closeVictoryPanel();
    /// @brief Leaves the duel.
    Q_INVOKABLE void closeDuelPanel();

Q_SIGNALS:
    void startedChanged();
    // The start-up check's outcome, on the interface thread (0: the services answered).
    void servicesChecked(int status, const QString& why);
    void screenChanged();

public:
    // ---- Avatars
    /// @brief Opens and closes the avatar editor.
    Q_INVOKABLE void openAvatarPanel();
    Q_INVOKABLE void closeAvatarPanel();
    /// @brief The editor's save button: stores the character being edited.
    Q_INVOKABLE void saveCharacterEditor();
    /// @brief Stores an appearance text as the signed-in user's avatar.
    Q_INVOKABLE void saveAvatar(const QString& avatar);
    /// @brief Turns the settings screen's, the editor's and the profiles' avatar displays.
    Q_INVOKABLE void turnCharacterSettingsLeft();
    Q_INVOKABLE void turnCharacterSettingsRight();
    Q_INVOKABLE void turnCharacterEditorLeft();
    Q_INVOKABLE void turnCharacterEditorRight();
    Q_INVOKABLE void turnCharacterProfileLeft();
    Q_INVOKABLE void turnCharacterProfileRight();

private:
    AppServices* m_services = nullptr;
    std::shared_ptr<Session> m_session = std::make_shared<Session>();
    Auth* m_auth = nullptr;  // bound once the dependency check has passed
    ScreenSystem m_screen;
    Library* m_library = nullptr;  // the App's
    MayaLink* m_mayaLink = nullptr;  // the App's
    VoiceCommands* m_voice = nullptr;  // the App's
    Avatars* m_avatars = nullptr;      // the App's
    DuelArena* m_duels = nullptr;      // the App's
    JobsBoard* m_jobsBoard = nullptr;  // the App's
    Inbox* m_inbox = nullptr;          // the App's
    PlayersBoard* m_players = nullptr;  // the App's
    NoticeBoard* m_notices = nullptr;
    Accounts* m_accounts = nullptr;
    Settings* m_settings = nullptr;
    Tutorials* m_tutorials = nullptr;
    ProfileEditor* m_profile = nullptr;
    bool m_started = false;
    int m_authListener = -1;
};

}  // namespace quorin
