// The session's lifecycle and the refresh pass: start-up, the account service binding, the
// sign-in state, teardown, and the table of the twenty refresh steps.
#include "shell/authcontroller.h"

#include <QDebug>

#include "core/applog.h"
#include "core/preferences.h"
#include "core/utils.h"

namespace quorin {

QString AuthController::currentTheme;

namespace {

// The static flag belongs to the whole app; it wakes whichever controller started last.
struct StaticFlags {
    std::mutex mutex;
    std::weak_ptr<AuthController::Session> current;
    Waker waker = [this] {
        std::shared_ptr<AuthController::Session> s;
        {
            std::lock_guard lock(mutex);
            s = current.lock();
        }
        if (s) s->link.wake();
    };
    CheckFlag checkAddScript{"checkAddScript"};
    StaticFlags() { checkAddScript.setWaker(&waker); }
};

StaticFlags& staticFlags() {
    static StaticFlags flags;
    return flags;
}

}  // namespace

AuthController::Session::Session() {
    waker = [this] { link.wake(); };
    for (CheckFlag* f :
         {&isWrite, &checkDuelYou, &checkDuelEnemy, &checkPrimesetScripts, &updateSettingsScore,
          &checkCategories, &updateSettingsCheck, &enableCurrentPlayerProfile,
          &checkCurrentPlayerProfile, &checkNotifications, &checkTopPlayersAvatars, &checkWarriors,
          &checkJobs, &checkMessages, &checkTopPlayers, &checkScripts, &checkScriptCommand,
          &checkPublicScript, &checkLogUpdate})
        f->setWaker(&waker);
}

std::optional<User> AuthController::Session::user() const {
    std::lock_guard lock(m_userMutex);
    return m_user;
}

void AuthController::Session::setUser(std::optional<User> u) {
    std::lock_guard lock(m_userMutex);
    m_user = std::move(u);
}

void AuthController::Session::writeLog(const char* operation, const std::string& message) {
    WriteLog(operation, message);
}

AuthController::Caches& AuthController::caches() {
    static Caches c;
    return c;
}

CheckFlag& AuthController::checkAddScript() {
    return staticFlags().checkAddScript;
}

// clang-format off
const std::array<AuthController::Step, 20> AuthController::kSteps{{
    {1,  [](AuthController& c) -> CheckFlag& { return c.m_session->isWrite; },                    &AuthController::stepLogPanel, true},
    {2,  [](AuthController& c) -> CheckFlag& { return c.m_session->checkDuelYou; },               &AuthController::stepDuelYou, true},
    {3,  [](AuthController& c) -> CheckFlag& { return c.m_session->checkDuelEnemy; },             &AuthController::stepDuelEnemy, true},
    {4,  [](AuthController&) -> CheckFlag& { return AuthController::checkAddScript(); },          &AuthController::stepAddScript, true},
    {5,  [](AuthController& c) -> CheckFlag& { return c.m_session->checkPrimesetScripts; },       &AuthController::stepPrimesetScripts, true},
    {6,  [](AuthController& c) -> CheckFlag& { return c.m_session->updateSettingsScore; },        &AuthController::stepSettingsScore, true},
    {7,  [](AuthController& c) -> CheckFlag& { return c.m_session->checkCategories; },            &AuthController::stepCategories, true},
    {8,  [](AuthController& c) -> CheckFlag& { return c.m_session->updateSettingsCheck; },        &AuthController::stepSettingsCheck, true},
    {9,  [](AuthController& c) -> CheckFlag& { return c.m_session->enableCurrentPlayerProfile; }, &AuthController::stepEnableCurrentPlayer, true},
    {10, [](AuthController& c) -> CheckFlag& { return c.m_session->checkCurrentPlayerProfile; },  &AuthController::stepCurrentPlayerProfile, true},
    // The notification count stays raised for good and the avatar step waits for arrivals;
    // neither needs frames of its own: they run in every frame that runs anyway.
    {11, [](AuthController& c) -> CheckFlag& { return c.m_session->checkNotifications; },         &AuthController::stepNotifications, false},
    {12, [](AuthController& c) -> CheckFlag& { return c.m_session->checkTopPlayersAvatars; },     &AuthController::stepTopPlayersAvatars, false},
    {13, [](AuthController& c) -> CheckFlag& { return c.m_session->checkWarriors; },              &AuthController::stepWarriors, true},
    {14, [](AuthController& c) -> CheckFlag& { return c.m_session->checkJobs; },                  &AuthController::stepJobs, true},
    {15, [](AuthController& c) -> CheckFlag& { return c.m_session->checkMessages; },              &AuthController::stepMessages, true},
    {16, [](AuthController& c) -> CheckFlag& { return c.m_session->checkTopPlayers; },            &AuthController::stepTopPlayers, true},
    {17, [](AuthController& c) -> CheckFlag& { return c.m_session->checkScripts; },               &AuthController::stepScripts, true},
    {18, [](AuthController& c) -> CheckFlag& { return c.m_session->checkScriptCommand; },         &AuthController::stepScriptCommand, true},
    {19, [](AuthController& c) -> CheckFlag& { return c.m_session->checkPublicScript; },          &AuthController::stepPublicScript, true},
    {20, [](AuthController& c) -> CheckFlag& { return c.m_session->checkLogUpdate; },             &AuthController::stepSignedInRefresh, true},
}};
// clang-format on

AuthController::AuthController(QObject* parent)
    : QObject(parent),
      m_session(std::make_shared<Session>()),
      m_frames([this] { return refresh(); }, this) {
    std::weak_ptr<Session> weak = m_session;
    // Lines written by anyone (completions included) refresh the log panel.
    m_logListener = AppLog::instance().addListener([weak] {
        if (auto s = weak.lock()) s->isWrite.raise();
    });
}

AuthController::~AuthController() {
    teardown();
    AppLog::instance().removeListener(m_logListener);
}

void AuthController::start() {
    if (m_started || !m_services) return;
    m_started = true;
    m_session->link.attach(this, &m_frames);
    {
        auto& flags = staticFlags();
        std::lock_guard lock(flags.mutex);
        flags.current = m_session;
    }
    Preferences& prefs = m_services->preferences();
    movePlainPassword();
    // The toggle shows the stored choice; setting it here is no user change of the toggle.
    const bool remember = prefs.getInt(Utils::REMEMBER_ME) == 1;
    m_session->rememberMeOn = remember;
    m_screen.setProperty(QStringLiteral("toggleRememberMe"), "checked", remember);

    // 1. The dependency check; its completion runs on another thread.
    std::weak_ptr<Session> weak = m_session;
    m_services->auth().checkDependencies([weak](int status, std::string why) {
        auto s = weak.lock();
        if (!s) return;
        s->dependencyStatus.store(status, std::memory_order_release);
        if (status == 0) {
            s->writeLog("Start", "Initializing the account and database services");
            s->link.post([](AuthController& c) { c.InitializeServices(); });
        } else {
            s->writeLog("Start", "Could not resolve all service dependencies: " +
                                     (why.empty() ? std::to_string(status) : why));
        }
    });
    // 2. The first refresh, 3. the notification count after 10 s and every 30 minutes.
    m_session->checkLogUpdate.raise();
    FrameDriver::callRepeating(this, "getNotifications", 10'000, 1'800'000);
    Q_EMIT startedChanged();
}

void AuthController::InitializeServices() {
    if (!m_started || m_auth) return;
    m_auth = &m_services->auth();
    std::weak_ptr<Session> weak = m_session;
    // The service reports on its own threads; the handler runs on the interface thread.
    m_authListener = m_auth->addStateListener([weak](const std::optional<User>&) {
        if (auto s = weak.lock()) s->link.post([](AuthController& c) { c.AuthStateChanged(); });
    });
    AuthStateChanged();
    Preferences& prefs = m_services->preferences();
    if (prefs.getInt(Utils::REMEMBER_ME) == 1 && prefs.getInt(Utils::LOGGED) == 1) {
        const QString email = QString::fromStdString(prefs.getString("Email"));
        const QString pwd =
            QString::fromStdString(m_services->credentials().read("Pwd").value_or(std::string()));
        // The remembered password is the field as it was typed; the sign-in that succeeded
        // with it sent it trimmed, so the automatic one does the same.
        SigninAsync(email, pwd.trimmed());
    }
}

void AuthController::AuthStateChanged() {
    writeLog("AuthStateChanged", "Auth State Changed");
    if (!m_auth) return;
    const std::optional<User> current = m_auth->currentUser();
    const std::optional<User> held = m_session->user();
    const bool same =
        current.has_value() == held.has_value() && (!current || current->uid == held->uid);
    if (same) return;
    m_session->setUser(current);
    if (current)
        qDebug() << "Success!";
    else
        Logout_Click();
    m_session->checkLogUpdate.raise();
}

void AuthController::teardown() {
    if (m_auth && m_authListener >= 0) m_auth->removeStateListener(m_authListener);
    m_authListener = -1;
    m_auth = nullptr;
    m_session->link.detach();
    m_frames.stop();
    if (m_started) {
        m_started = false;
        Q_EMIT startedChanged();
    }
}

bool AuthController::refresh() {
    if (!m_started || m_inPass) return false;
    m_inPass = true;
    for (const Step& step : kSteps) {
        CheckFlag& flag = step.flag(*this);
        if (!flag.raised()) continue;
        if (m_stepObserver) m_stepObserver(step.number);
        const Status result = (this->*step.run)();
        if (!result.ok()) {
            flag.clear();
            qDebug().noquote() << "refresh step" << step.number << flag.name()
                               << "stopped:" << QString::fromStdString(result.message());
        }
    }
    m_inPass = false;
    for (const Step& step : kSteps)
        if (step.keepsAwake && step.flag(*this).raised()) return true;
    return false;
}

Status AuthController::stepSignedInRefresh() {
    m_session->checkLogUpdate.clear();
    if (!m_auth) return Status::Ok();  // the dependency check has not completed yet
    const std::optional<User> current = m_auth->currentUser();
    m_session->setUser(current);
    if (!current) {
        m_screen.show(QStringLiteral("PanelSignIn"));
        return Status::Ok();
    }
    m_screen.hide(QStringLiteral("PanelSignIn"));
    m_screen.hide(QStringLiteral("PanelSignUp"));
    Preferences& prefs = m_services->preferences();
    if (prefs.getInt("BasicTutorial") == 0) {
        if (Status s = openBasicTutorial(); !s.ok()) return s;
        prefs.setInt("BasicTutorial", 1);
        prefs.save();
    }
    updateCategories();
    getNotifications();
    return Status::Ok();
}

}  // namespace quorin
