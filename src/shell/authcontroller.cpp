// The automation surface: the session's lifecycle (start-up, the account service binding, the
// sign-in state, teardown), the signed-in refresh that brings the features up after a
// sign-in, and the forwarding of every operation to the feature's controller that owns it.
#include "src/shell/authcontroller.h"

#include "src/accounts/accounts.h"
#include "src/accounts/profileeditor.h"
#include "src/core/logging.h"
#include "src/core/noticeboard.h"
#include "src/core/preferences.h"
#include "src/game/duelarena.h"
#include "src/settings/settings.h"
#include "src/settings/tutorials.h"

namespace quorin {

// Hands the session signedInRefresh() as its refresh callback, which is what the
// requestSignedInRefresh() calls below rely on. The callback does nothing until start() has run
// and the account service is bound.
AuthController::AuthController(QObject* parent) : QObject(parent) {
    m_session->setSignedInRefresh([this] { signedInRefresh(); });
}

// Takes the same path as an explicit teardown. If that has already run, the listener and the
// started flag are cleared and startedChanged is not emitted a second time.
AuthController::~AuthController() {
    teardown();
}

// Must come before start(): binding the account service and the signed-in refresh use the accounts
// and the tutorials without checking them for null. The pointers are stored as given, so the four
// objects have to stay alive while operations can still arrive.
void AuthController::useAccountsAndSettings(NoticeBoard* notices, Accounts* accounts,
                                            Settings* settings, Tutorials* tutorials) {
    m_notices = notices;
    m_accounts = accounts;
    m_settings = settings;
    m_tutorials = tutorials;
}

void AuthController::start() {
    AppServices* services = m_services;
    // A second call while started does nothing. Without services the flag stays false, so start()
    // can be called again once they are set; after teardown() it can run again too.
    if (m_started || !services) return;
    m_started = true;
    const std::shared_ptr<Session>& session = m_session;
    // Attached before the check begins, because the check's completion reaches this object only
    // through posts on the link.
    session->link.attach(this);
    m_library->start();

    // 1. The dependency check; its completion runs on another thread.
    std::weak_ptr<Session> weak = session;
    // The weak pointer keeps a pending check from prolonging the session's life, and an answer
    // that comes after the session is gone is dropped. `this` is not dereferenced on the service's
    // thread; it is only copied into the closures posted to the link.
    services->auth().checkDependencies([this, weak](int status, std::string why) {
        auto s = weak.lock();
        if (!s) return;
        // Atomic because this runs off the interface thread. It is stored before anything is
        // posted, so the handlers of servicesChecked already find the new status.
        s->dependencyStatus.store(status, std::memory_order_release);
        // The capture makes its own QString from the text. The std::string of the same name stays
        // intact for the log line further down.
        s->link.post([this, status, why = QString::fromStdString(why)] {
            Q_EMIT servicesChecked(status, why);
        });
        // Zero means success. With another status the account service is not bound here, m_auth
        // stays null and signedInRefresh() keeps returning early, until servicesAnswered() binds
        // it after all.
        if (status == 0) {
            s->writeLog("Start", "Initializing the account and database services");
            // Binding is posted rather than called here, as it sets members that the interface
            // thread uses. InitializeServices() checks m_started again, so a teardown() in between
            // leaves the service unbound.
            s->link.post([this] { InitializeServices(); });
        } else {
            // The number stands in when there is no text: status 3 with an empty reason ends the
            // line in "3", while a reason of "timed out" ends it in "timed out".
            s->writeLog("Start", "Could not resolve all service dependencies: " +
                                     (why.empty() ? std::to_string(status) : why));
        }
    });
    // The first signed-in refresh comes once the account service is bound (the inbox counts
    // its unread messages on its own schedule).
    Q_EMIT startedChanged();
}

// Reached from the dependency check and from servicesAnswered(). Whichever comes first sets m_auth
// and the other returns here, so one listener is registered per start. m_services needs no check,
// since m_started is set only once start() has found it non-null.
void AuthController::InitializeServices() {
    if (!m_started || m_auth) return;
    Auth* auth = &m_services->auth();
    // Set before the listener is added and before the direct call below, because
    // AuthStateChanged() returns at once while m_auth is null.
    m_auth = auth;
    std::weak_ptr<Session> weak = m_session;
    // The service reports on its own threads; the handler runs on the interface thread.
    m_authListener = auth->addStateListener([this, weak](const std::optional<User>&) {
        // The reported user is ignored on purpose of order: AuthStateChanged() asks the service
        // for the current user when it runs. If several reports queue up, the first one handled
        // takes in the latest state and later ones find nothing changed.
        if (auto s = weak.lock()) s->link.post([this] { AuthStateChanged(); });
    });
    // Takes in the state as it stands at binding, without waiting for a report. If nobody is
    // signed in and the session holds no user, this call finds no change and asks for no refresh,
    // so the request below is made in any case.
    AuthStateChanged();
    // The account service is bound: the screens follow its state from now on.
    m_session->requestSignedInRefresh();
    // Comes after the listener is registered, so a change of user that this sign-in brings about
    // is reported to AuthStateChanged().
    m_accounts->signInRemembered();
}

// A second way to bind the account service, without waiting for the dependency check or after it
// has failed. The status is set to 0 first, replacing a failure stored earlier. Before start() and
// once bound, it does nothing.
void AuthController::servicesAnswered() {
    if (!m_started || m_auth) return;
    m_session->dependencyStatus.store(0, std::memory_order_release);
    m_session->writeLog("Start", "Initializing the account and database services");
    InitializeServices();
}

// Compares the service's user with the session's and acts only on a difference. Held none and
// current "a1" stores the user and asks for a refresh; held "a1" and current none also logs out;
// held "a1" and current "b2" switches directly, with no logout between.
void AuthController::AuthStateChanged() {
    m_session->writeLog("AuthStateChanged", "Auth State Changed");
    Auth* auth = m_auth;
    if (!auth) return;
    const std::optional<User> current = auth->currentUser();
    const std::optional<User> held = m_session->user();
    // The first test makes sure both are set or both are empty, so held is dereferenced only when
    // it has a value. Only the uid counts: other changed details of the same user are taken in by
    // signedInRefresh(), which stores the user again.
    const bool same =
        current.has_value() == held.has_value() && (!current || current->uid == held->uid);
    if (same) return;
    // Stored before Logout_Click(), so that a state report caused by the logout finds both sides
    // empty and stops at the comparison above, instead of logging out again.
    m_session->setUser(current);
    if (current)
        qCDebug(lcSession) << "Success!";
    else
        Logout_Click();
    m_session->requestSignedInRefresh();
}

// Undoes start() and the binding, and may be called repeatedly. Clearing m_auth and m_started lets
// a later start() bind afresh, and makes InitializeServices(), servicesAnswered() and
// signedInRefresh() return early if they are still called.
void AuthController::teardown() {
    // The listener is removed while m_auth still points to the service that issued its number. A
    // negative number means none is registered.
    if (Auth* auth = m_auth; auth && m_authListener >= 0)
        auth->removeStateListener(m_authListener);
    m_authListener = -1;
    m_auth = nullptr;
    m_session->link.detach();
    if (m_started) {
        m_started = false;
        Q_EMIT startedChanged();
    }
}

bool AuthController::refresh() {
    return false;
}

// After the signed-in state may have changed: the account panels follow it, and a signed-in
// user gets the tour once, the library and the unread count.
void AuthController::signedInRefresh() {
    // Stops a refresh requested before start() or after teardown().
    if (!m_started) return;
    const std::shared_ptr<Session>& session = m_session;
    Auth* auth = m_auth;
    if (!auth) return;  // the dependency check has not completed yet
    const std::optional<User> current = auth->currentUser();
    // Stored even when the uid is unchanged, which AuthStateChanged() skips, so the session gets
    // the service's present details of the user.
    session->setUser(current);
    // Runs for both outcomes, before the return below, so the panels also learn that nobody is
    // signed in.
    m_accounts->showSignedIn(current.has_value());
    if (!current) return;
    // Harmless to repeat on each refresh: the tutorial opens only while its stored page is 0, and
    // opening it stores 1.
    m_tutorials->openBasicTutorialOnce();
    updateCategories();
    getNotifications();
}

// ---- Forwarding: each operation to the feature that owns it.

int AuthController::prevAction() const {
    // The pending action leaves as a plain number, so renumbering its values changes what callers
    // of this method see.
    return static_cast<int>(m_accounts->pending());
}

void AuthController::ShowPopup(const QString& title, const QString& mes) {
    m_notices->showPopup(title, mes);
}
void AuthController::OK_Click() {
    m_notices->accept();
}
void AuthController::Log_Click() {
    m_notices->showLog();
}
void AuthController::CloseLog_Click() {
    m_notices->closeLog();
}
// Goes to a static function of ScreenSystem, not to one of the controllers held here.
void AuthController::closeWidget(QObject* widget) {
    ScreenSystem::destroy(widget);
}
void AuthController::openWebBrowser(const QString& webURL) {
    m_notices->openWebAddress(webURL);
}
void AuthController::SignIn_Click() {
    m_accounts->signIn();
}
void AuthController::SigninAsync(const QString& email, const QString& pwd) {
    m_accounts->signInWith(email, pwd);
}
void AuthController::SignUp_Click() {
    m_accounts->signUp();
}
void AuthController::CreateUserAsync(const QString& email, const QString& pwd,
                                     const QString& username) {
    m_accounts->createUser(email, pwd, username);
}
// Also called by AuthStateChanged() when the service no longer has a user, so logout() must cope
// with a sign-in that has already ended.
void AuthController::Logout_Click() {
    m_accounts->logout();
}
void AuthController::ToggleRememberMe_Click() {
    m_accounts->toggleRememberMe();
}
void AuthController::GotoSignUp() {
    m_accounts->gotoSignUp();
}
void AuthController::GotoSignIn() {
    m_accounts->gotoSignIn();
}
void AuthController::ForgotPassword_Click() {
    m_accounts->openResetPassword();
}
void AuthController::CancelResetPassword_Click() {
    m_accounts->cancelResetPassword();
}
void AuthController::SendPasswordResetEmail() {
    m_accounts->sendPasswordResetEmail();
}
void AuthController::ChangePassword_Click() {
    m_accounts->openChangePassword();
}
void AuthController::CancelChangePassword_Click() {
    m_accounts->cancelChangePassword();
}
void AuthController::SetPassword() {
    m_accounts->changePassword();
}
void AuthController::SendVerificationEmail() {
    m_accounts->sendVerificationEmail();
}
// Goes to the accounts' provision(). updateUserProfile(), despite the similar name, loads the
// profile and writes nothing itself.
void AuthController::UpdateUserProfileAsync(const QString& username) {
    m_accounts->provision(username);
}
void AuthController::copyDefaultScripts(const QString& userToUpdate) {
    m_library->copyDefaultScripts(userToUpdate);
}
// The argument is ignored, because the tutorial works from its stored page: a stored 3 becomes 4
// and page 4 shows, while a stored 7 becomes 8 and the tour closes.
void AuthController::nextBasicTutorial(QObject*) {
    m_tutorials->nextBasicTutorial();
}
void AuthController::agreeTerms() {
    m_accounts->agreeTerms();
}
void AuthController::openTermsAndConditions() {
    m_tutorials->openTermsAndConditions();
}
void AuthController::updateCategories() {
    m_library->updateCategories();
}
// Draws at once; this method adds no delay of its own.
void AuthController::delayCategoryCheck() {
    m_library->drawCategories();
}
void AuthController::refreshCategories() {
    m_library->refreshCategories();
}
QStringList AuthController::scriptCategories() const {
    return m_library->scriptCategories();
}
void AuthController::getScripts(const QString& cat) {
    m_library->getScripts(cat);
}
void AuthController::clearScriptButtons() {
    m_library->clearScriptButtons();
}
void AuthController::clearCategoryButtons() {
    m_library->clearCategoryButtons();
}
// Passes the library its own current column count, so the count stays as it is and any new layout
// is up to setColumns().
void AuthController::adjustCellSize() {
    m_library->setColumns(m_library->columns());
}
// Takes no arguments because the library holds the draft. closeAddScriptPanel() cancels that same
// draft, so a save has to come before the close.
void AuthController::addScriptToDB() {
    m_library->saveDraft();
}
void AuthController::openReplacePanel() {
    m_library->openReplacePanel();
}
void AuthController::replaceScriptToDB(QObject* panel) {
    m_library->replaceScriptToDB(panel);
}
void AuthController::closeReplacePanel(QObject* panel) {
    m_library->closeReplacePanel(panel);
}
void AuthController::openAddCategoryPanel() {
    m_library->openAddCategoryPanel();
}
void AuthController::closeAddCategoryPanel() {
    m_library->closeAddCategoryPanel();
}
void AuthController::addCategory() {
    m_library->addCategory();
}
void AuthController::openDeleteCategoryPanel() {
    m_library->openDeleteCategoryPanel();
}
void AuthController::closeDeleteCategoryPanel() {
    m_library->closeDeleteCategoryPanel();
}
void AuthController::deleteCategory() {
    m_library->deleteCategory();
}
void AuthController::showScriptDeletePanel(const QString& scriptName) {
    m_library->showScriptDeletePanel(scriptName);
}
void AuthController::deleteScript(const QString& scriptName) {
    m_library->deleteScript(scriptName);
}
void AuthController::closeConfirmDeleteScriptPanel() {
    m_library->closeConfirmDeleteScriptPanel();
}
void AuthController::showMoveScriptPanel(const QString& scriptName) {
    m_library->showMoveScriptPanel(scriptName);
}
void AuthController::moveScript(const QString& scriptName) {
    m_library->moveScript(scriptName);
}
void AuthController::closeMoveCategoryPanel() {
    m_library->closeMoveCategoryPanel();
}
void AuthController::delayDeleteScript() {
    m_library->delayDeleteScript();
}
void AuthController::closeScriptOptionsPanel() {
    m_library->closeScriptOptionsPanel();
}
void AuthController::closeAddScriptPanel() {
    m_library->cancelDraft();
}
void AuthController::openNewScriptPanel() {
    m_library->openNewScriptPanel();
}
void AuthController::importScriptFile(const QUrl& file) {
    m_library->importScriptFile(file);
}
void AuthController::filterScripts(const QString& text) {
    m_library->filterScripts(text);
}
void AuthController::moveScriptSelection(int step) {
    m_library->moveScriptSelection(step);
}
void AuthController::runSelectedScript() {
    m_library->runSelectedScript();
}
// The texts share one type, so the compiler accepts them in any order; keep the order the same
// here and in the call below.
void AuthController::openScriptMenuPanel(QObject* instance, const QString& description,
                                         const QString& scriptDescriptionName,
                                         const QString& documentation, const QString& demo,
                                         const QString& userType) {
    m_library->openScriptMenuPanel(instance, description, scriptDescriptionName, documentation, demo,
                                  userType);
}
void AuthController::openScriptDescriptionPanel(const QString& description,
                                                const QString& scriptDescriptionName,
                                                const QString& documentation, const QString& demo,
                                                const QString& userType) {
    m_library->openScriptDescriptionPanel(description, scriptDescriptionName, documentation, demo,
                                         userType);
}
void AuthController::saveScriptDescriptionPanel() {
    m_library->saveScriptDescriptionPanel();
}
void AuthController::closeScriptDescriptionPanel() {
    m_library->closeScriptDescriptionPanel();
}
void AuthController::updateVelmoraCategory() {
    m_library->updateVelmoraCategory();
}
void AuthController::refreshDefaultScripts() {
    m_library->refreshDefaultScripts();
}
void AuthController::downloadNewTool(const QString& newTool) {
    m_library->downloadNewTool(newTool);
}
void AuthController::increaseScriptNumber() {
    m_library->increaseScriptNumber();
}
void AuthController::updateUserScriptNumber() {
    m_library->updateUserScriptNumber();
}
// The click count is text too and sits between the name and the documentation, unlike in
// openScriptMenuPanel(), where the documentation follows the name directly.
void AuthController::openScriptPublicMenuPanel(QObject* instance, const QString& description,
                                               const QString& scriptDescriptionName,
                                               const QString& clicks, const QString& documentation,
                                               const QString& video) {
    m_library->openScriptPublicMenuPanel(instance, description, scriptDescriptionName, clicks,
                                        documentation, video);
}
void AuthController::openScriptPublicDescriptionPanel(const QString& description,
                                                      const QString& scriptDescriptionName,
                                                      const QString& clicks, QObject* submenu) {
    m_library->openScriptPublicDescriptionPanel(description, scriptDescriptionName, clicks, submenu);
}
void AuthController::closeScriptPublicDescriptionPanel() {
    m_library->closeScriptPublicDescriptionPanel();
}
void AuthController::openProfileDemoReelPanel(const QString& video) {
    m_library->openProfileDemoReelPanel(video);
}
void AuthController::closeDemoReelPanel(QObject* instance) {
    m_library->closeDemoReelPanel(instance);
}
// The script comes first and the category second. executePublicScriptToMaya() has the category
// before the script, and as all are strings a swap still compiles.
void AuthController::executeScriptToMaya(const QString& script, const QString& category,
                                         const QString& userData) {
    m_mayaLink->runLibraryScript(script, category, userData);
}
void AuthController::executePublicScriptToMaya(const QString& playerID, const QString& category,
                                               const QString& script) {
    m_mayaLink->runPublicScript(playerID, category, script);
}
void AuthController::executePrimesetScriptToMaya(const QString& script) {
    m_mayaLink->runPrimesetScript(script);
}
// The number is passed on as given, zero and negative values included.
void AuthController::increaseScore(int scoreNumber) {
    m_mayaLink->addScore(scoreNumber);
}
void AuthController::increaseClicks() {
    m_mayaLink->addClick();
}
void AuthController::increasePublicClicks() {
    m_mayaLink->addPublicClick();
}
// Only counts a run and does not start one. The category comes before the script, the reverse of
// executeScriptToMaya().
void AuthController::increaseScriptCounter(const QString& category, const QString& script) {
    m_mayaLink->countScriptRun(category, script);
}
void AuthController::increasePublicScriptCounter(const QString& playerID, const QString& category,
                                                 const QString& script) {
    m_mayaLink->countPublicScriptRun(playerID, category, script);
}
void AuthController::increasePrimesetScriptCounter(const QString& script) {
    m_mayaLink->countPrimesetScriptRun(script);
}
void AuthController::openConnectPanel() {
    m_mayaLink->openConnectPanel();
}
void AuthController::closeConnectPanel() {
    m_mayaLink->closeConnectPanel();
}
void AuthController::connectToMaya() {
    m_mayaLink->connectToMaya();
}
// Asks for the unread count only, while getMessages() refreshes the inbox. signedInRefresh() calls
// this as well, so it runs on each refresh that finds a user signed in.
void AuthController::getNotifications() {
    m_inbox->countUnread();
}
void AuthController::getMessages() {
    m_inbox->refresh();
}
void AuthController::updateTopPlayers() {
    m_players->refreshLeaderboard();
}
void AuthController::updateJobs() {
    m_jobsBoard->refresh();
}
void AuthController::getWarriors() {
    m_players->refreshFollowed();
}
void AuthController::openSettings() {
    m_settings->openSettings();
}
void AuthController::closeSettings() {
    m_settings->closeSettings();  // the App empties the tabs' lists as the screen closes
}
void AuthController::settingsInfoTutorial() {
    m_settings->settingsInfoTutorial();
}
void AuthController::closeSettingsInfoTutorial(QObject* tutorial) {
    Q_UNUSED(tutorial);  // the one overlay the settings show
    m_settings->closeSettingsInfoTutorial();
}
void AuthController::CopyUserID() {
    m_profile->copyUserId();
}
void AuthController::openDemoReelPanel() {
    m_profile->openDemoReel();
}
// Clears the players, the jobs and the inbox together; the library is not touched and has its own
// clearing operations.
void AuthController::cleanSlots() {
    m_players->clear();
    m_jobsBoard->clear();
    m_inbox->clear();
}
// Apart from the image, each argument is passed on in the same order. Mind that the featured
// website stands between the featured warrior and that warrior's name.
void AuthController::openMessagePanel(const QString& id, QObject* image, const QString& subject,
                                      const QString& content, const QString& sender,
                                      const QString& date, const QString& featuredText,
                                      const QString& featuredWarrior,
                                      const QString& featuredWebsite,
                                      const QString& featuredWarriorName, const QString& newTool) {
    Q_UNUSED(image);  // the inbox greys the message's row itself
    m_inbox->openMessage(id, subject, content, sender, date, featuredText, featuredWarrior,
                         featuredWebsite, featuredWarriorName, newTool);
}
void AuthController::deleteMessage(const QString& id) {
    m_inbox->deleteMessage(id);
}
void AuthController::closeMessagePanel() {
    m_inbox->closeMessage();
}
void AuthController::addJob() {
    m_jobsBoard->post();
}
// The board gets no id, so the posting it opens is described by these six texts alone.
void AuthController::openJobPanel(const QString& id, const QString& title, const QString& content,
                                  const QString& company, const QString& location,
                                  const QString& rate, const QString& website) {
    Q_UNUSED(id);
    m_jobsBoard->openPosting(title, content, company, location, rate, website);
}
// The posting is identified by its website, not by the id that openJobPanel() receives; the
// counting is left to applyAt().
void AuthController::increaseJobCount(const QString& website) {
    m_jobsBoard->applyAt(website);
}
void AuthController::closeNewJobPanel() {
    m_jobsBoard->closePosting();
}

// ---- Avatars
void AuthController::openAvatarPanel() {
    m_avatars->openEditor();
}
void AuthController::closeAvatarPanel() {
    m_avatars->closeEditor();
}
void AuthController::saveCharacterEditor() {
    m_avatars->saveEditor();
}
// Saves the value the caller passes, whereas saveCharacterEditor() passes none and leaves it to
// the avatars to save what the editor holds.
void AuthController::saveAvatar(const QString& avatar) {
    m_avatars->save(avatar);
}
void AuthController::turnCharacterSettingsLeft() {
    m_avatars->turnSettingsLeft();
}
void AuthController::turnCharacterSettingsRight() {
    m_avatars->turnSettingsRight();
}
void AuthController::turnCharacterEditorLeft() {
    m_avatars->turnEditorLeft();
}
void AuthController::turnCharacterEditorRight() {
    m_avatars->turnEditorRight();
}
void AuthController::turnCharacterProfileLeft() {
    m_avatars->turnProfileLeft();
}
void AuthController::turnCharacterProfileRight() {
    m_avatars->turnProfileRight();
}

// ---- Leaderboards, profiles, following and likes
void AuthController::updateTopPlayersAvatars() {
    m_players->refreshAvatars();
}
// Nothing shows a player's most run scripts or reads the own record apart: the two operations
// stay for callers by name and do nothing.
void AuthController::updateTopScripts() {
}
void AuthController::searchByID() {
    m_players->search();
}
void AuthController::openPlayerProfile(const QString& playerID) {
    m_players->openProfile(playerID);
}
// Does exactly what openPlayerProfile() does, so a change to one should be weighed for the other.
void AuthController::updateCurrentPlayer(const QString& playerID) {
    m_players->openProfile(playerID);
}
// Passing another player's id does not switch to that player; open the profile first with
// openPlayerProfile().
void AuthController::updateCurrentPlayerPublicScripts(const QString& playerID) {
    Q_UNUSED(playerID);  // the open profile's
    m_players->reloadProfileScripts();
}
void AuthController::enableCheckCurrentPlayer() {
    m_players->showLoadedProfile();
}
void AuthController::closePlayerProfile(QObject* profile) {
    Q_UNUSED(profile);  // the one profile panel
    m_players->closeProfile();
}
void AuthController::updateUserProfile(const QString& playerID) {
    Q_UNUSED(playerID);  // the signed-in user's own, as the settings screen shows it
    m_profile->load();
}
// Loads the players in the given list, while getWarriors() passes none and leaves the choice to
// refreshFollowed().
void AuthController::getWarriorsInfo(const QStringList& warriorList) {
    m_players->loadFollowed(warriorList);
}
// Neither button is read, so both pointers may be null.
void AuthController::addWarrior(const QString& playerID, const QString& playerName,
                                QObject* followButton, QObject* unfollowButton) {
    Q_UNUSED(followButton);  // the profile's buttons follow its state
    Q_UNUSED(unfollowButton);
    m_players->followPlayer(playerID, playerName);
}
void AuthController::removeWarrior(const QString& playerID, QObject* followButton,
                                   QObject* unfollowButton) {
    Q_UNUSED(followButton);
    Q_UNUSED(unfollowButton);
    m_players->unfollowPlayer(playerID);
}
// The button is disabled before the like is sent, so a second click on it cannot send another. A
// null instance skips this step and the like still goes out. Nothing here enables the button
// again, even if the like fails.
void AuthController::increaseLikeNumber(const QString& playerID, QObject* instance) {
    if (instance) instance->setProperty("enabled", false);
    m_players->likePlayer(playerID);
}
void AuthController::updateFollowing(const QString& playerID) {
    Q_UNUSED(playerID);  // the open profile's
    m_players->reloadFollowing();
}
// Deletion belongs to the players' controller, not to the accounts that handle the other password
// operations.
void AuthController::deleteAccount(const QString& password) {
    m_players->deleteAccount(password);
}

// ---- Voice commands
void AuthController::filterVoiceScripts(const QString& keyword) {
    m_voice->search(keyword);
}
// Searches without an argument, so the voice feature supplies the text itself;
// filterVoiceScripts() passes the caller's keyword.
void AuthController::filterVoiceCommand() {
    m_voice->searchText();
}
void AuthController::noResultFound() {
    m_voice->noResultFound();
}
// Carried out by showing the voice prompt; nothing is hidden directly here.
void AuthController::hidePelliva() {
    m_voice->showPrompt();
}
void AuthController::openVoiceScreen() {
    m_voice->openScreen();
}
void AuthController::closeVoiceScreen() {
    m_voice->closeScreen();
}
QStringList AuthController::voiceScriptNames() const {
    return m_voice->scriptNames();
}

// ---- Duels

void AuthController::openDuelPanel(const QString& playerID, const QString& username) {
    // Duels are optional: unlike the other features, m_duels may be null, and then each duel
    // operation quietly does nothing.
    if (m_duels) m_duels->openDuel(playerID, username);
}
void AuthController::attackEnemy(bool special) {
    if (!m_duels) return;
    // The conditional only chooses which call is made: true gives rage(), false gives attack().
    special ? m_duels->rage() : m_duels->attack();
}
void AuthController::closeVictoryPanel() {
    if (m_duels) m_duels->closeResult();
}
// Leaves the duel itself, whereas closeVictoryPanel() only closes its result.
void AuthController::closeDuelPanel() {
    if (m_duels) m_duels->leave();
}

}  // namespace quorin
