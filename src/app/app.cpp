// The composition root: every feature's controller is built here with the ports it needs,
// and every port is pointed at the feature that provides it.
#include "src/app/app.h"

#include <QImageReader>

#include "src/maya/client.h"
#include "src/shell/authcontroller.h"

namespace quorin {

namespace {
// The services with the database replaced by `db`.
std::unique_ptr<AppServices> withDatabase(const AppServices& services, Database& db) {
    AppServices::Parts parts = services.parts();
    parts.database = &db;
    return std::make_unique<AppServices>(std::move(parts));
}
}  // namespace

App::App(AppServices& services, std::unique_ptr<Scheduler> scheduler, QObject* parent)
    : QObject(parent),
      m_watchedDatabase(std::make_unique<WatchedDatabase>(services.database(), m_watch)),
      m_watchedServices(withDatabase(services, *m_watchedDatabase)),
      m_services(*m_watchedServices),
      m_scheduler(scheduler ? std::move(scheduler) : std::make_unique<TimerScheduler>()) {
    m_controller = new AuthController(this);
    m_controller->setObjectName(QStringLiteral("AuthController"));
    m_controller->setServices(&m_services);

    // The library first: the features below take its port.
    m_library = new Library(m_services, m_controller->session(), m_ports, *m_scheduler, this);
    m_ports.library = m_library;
    m_controller->setLibrary(m_library);
    m_ports.duels = &m_noDuels;

    // ---- The features' controllers and the ports they provide.
    // The popup, the log panel and the links, which every feature may use.
    m_notices = new NoticeBoard(m_services.browser(), m_controller->session(), this);
    m_ports.notices = m_notices;
    m_ports.links = m_notices;
    // community
    m_jobs = new JobsBoard(m_services.database(), m_controller->session(), *m_ports.links, this);
    m_inbox = new Inbox(m_services.database(), m_controller->session(), m_ports, *m_scheduler, this);
    m_players = new PlayersBoard(m_services.database(), m_services.auth(), m_services.preferences(),
                                 m_controller->session(), m_ports, *m_scheduler, this);
    m_ports.profiles = m_players;
    m_tabs = std::make_unique<CommunityTabs>(*m_inbox, *m_players, *m_jobs);
    m_ports.tabs = m_tabs.get();
    m_controller->setCommunity(m_jobs, m_inbox, m_players);
    // maya
    m_maya = new MayaLink(m_services, m_controller->session(), *m_scheduler, this);
    m_controller->setMayaLink(m_maya);
    m_ports.runs = m_maya;
    m_ports.counts = m_maya;
    // Each script that Maya sends becomes a draft of the library's, queued behind the one shown.
    connect(m_maya, &MayaLink::scriptReceived, library(), [l = library()](const ScriptFromMaya& s) {
        l->receiveScript(s.name(), s.icon(), s.language(), s.command(), s.software(),
                         s.description());
    });
    // voice
    m_voice = new VoiceCommands(*m_ports.runs, *m_ports.library, *m_scheduler, this);
    m_controller->setVoice(m_voice);
    // The voice screen's line is also the shared command text that every send attempt empties.
    connect(m_maya, &MayaLink::commandTextCleared, m_voice, &VoiceCommands::clearText);
    // library
    // No picture the app draws needs more than 64 MB decoded: a file that declares more (a
    // script icon of absurd dimensions, as a data address or through the icon provider) is
    // refused from its header, before anything is allocated.
    QImageReader::setAllocationLimit(64);
    // accounts
    // The accounts, whose popups conclude a pending password action at OK and whose sign-out
    // closes the settings screen.
    m_accounts = new Accounts(m_services, m_controller->session(), *m_notices, *m_ports.library,
                              this);
    m_ports.account = m_accounts;
    connect(m_notices, &NoticeBoard::accepted, m_accounts, &Accounts::popupAccepted);
    // The log panel keeps nothing of an account signed out of (or deleted) for the next one.
    connect(m_accounts, &Accounts::signedOut, m_notices, &NoticeBoard::clearLog);
    // connection
    m_connection = new ServerConnection(m_services.config().serverUrl, m_services.auth(),
                                        m_services.preferences(), m_watch,
                                        m_controller->session(), *m_scheduler, this);
    connect(m_controller, &AuthController::servicesChecked, m_connection,
            &ServerConnection::startChecked);
    connect(m_connection, &ServerConnection::servicesAnswered, m_controller,
            &AuthController::servicesAnswered);
    // settings
    m_settings = new Settings(m_services, *m_ports.tabs, this);
    m_settings->setObjectName(QStringLiteral("Settings"));
    m_tutorials = new Tutorials(m_services, *m_ports.links, this);
    // The sounds and the desktop notifications follow the settings' switches.
    m_sounds = new SoundPlayer(*m_settings, this);
    m_ports.sounds = m_sounds;
    m_notifier = new DesktopNotifier(*m_settings, this);
    connect(m_inbox, &Inbox::messageArrived, this, [this] {
        m_sounds->play(ports::Sound::MessageArrived);
        m_notifier->messageArrived();
    });
    connect(m_maya, &MayaLink::noticeChanged, m_sounds, [this] {
        switch (static_cast<Client::Tone>(m_maya->noticeTone())) {
            case Client::Tone::Info:
                return m_sounds->play(ports::Sound::RunSent);
            case Client::Tone::Failed:
                return m_sounds->play(ports::Sound::RunFailed);
            case Client::Tone::Done:
                return;
        }
    });
    connect(m_accounts, &Accounts::signedOut, m_settings, [s = m_settings] { s->setScreenShown(false); });
    // One's own profile is read each time the settings screen opens and saved as it closes.
    m_profile = new ProfileEditor(m_services.database(), m_services.auth(), m_controller->session(),
                                  m_ports, *m_scheduler, this);
    m_controller->useProfile(m_profile);
    connect(m_settings, &Settings::screenShownChanged, m_profile, [this] {
        if (m_settings->screenShown())
            m_profile->load();
        else
            m_profile->save();
    });
    // No row of one tab is left behind for the next opening of another.
    connect(m_settings, &Settings::screenShownChanged, this, [this] {
        if (m_settings->screenShown()) return;
        m_players->clear();
        m_jobs->clear();
        m_inbox->clear();
    });
    // avatar
    // The own avatar is read whenever the settings screen opens, and forgotten at sign-out.
    m_avatars = new Avatars(m_services.database(), m_controller->session(), this);
    connect(m_settings, &Settings::screenShownChanged, m_avatars, [this] {
        if (m_settings->screenShown()) m_avatars->reload();
    });
    connect(m_accounts, &Accounts::signedOut, m_avatars, &Avatars::clear);
    m_controller->setAvatars(m_avatars);
    // The features still on the screen system find the settings by their name.
    m_controller->screenSystem().keep(QStringLiteral("Settings"), m_settings);
    m_controller->useAccountsAndSettings(m_notices, m_accounts, m_settings, m_tutorials);
    // game
    // Duels, where the backend scores them; otherwise the empty port (no duel button).
    m_duels = new DuelArena(m_services, m_controller->session(), m_ports, *m_scheduler, this);
    if (m_duels->available()) m_ports.duels = m_duels;
    connect(m_accounts, &Accounts::signedOut, m_duels, &DuelArena::leave);
    m_controller->setDuels(m_duels);
    // settings: the duels' sounds, a hit and the result.
    connect(m_duels, &DuelArena::hit, m_sounds, [this] { m_sounds->play(ports::Sound::DuelHit); });
    connect(m_duels, &DuelArena::resultChanged, m_sounds, [this] {
        if (m_duels->resultShown()) m_sounds->play(ports::Sound::DuelResult);
    });
}

// library
Library* App::library() const {
    return m_library;
}

App::~App() {
    // The automation surface tears the session down before the ports it uses go.
    delete m_controller;
    // The features go before the watched database and the scheduler they use.
    const QObjectList features = children();
    for (QObject* feature : features) delete feature;
}

}  // namespace quorin
