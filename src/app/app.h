#pragma once
// App is the composition root of one window of the app: it builds the session core (the
// scheduler, the typed ports between features), the features' controllers and the automation
// surface, wires each port to the feature that provides it, and is handed to Main.qml as its
// one required property. Screens bind to the controllers it exposes; nothing else knows how
// the features are put together. main() (or a test) makes it with the services and keeps it
// for as long as the window lives. Interface thread only.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <memory>

#include "src/community/communitytabs.h"
#include "src/connection/serverconnection.h"
#include "client/watcheddatabase.h"
#include "src/community/inbox.h"
#include "src/community/jobsboard.h"
#include "src/community/playersboard.h"
#include "src/core/appservices.h"
#include "src/core/ports/ports.h"
#include "src/core/scheduler.h"
#include "src/game/duelarena.h"
#include "src/maya/mayalink.h"
#include "src/accounts/accounts.h"
#include "src/accounts/profileeditor.h"
#include "src/avatar/avatars.h"
#include "src/core/noticeboard.h"
#include "src/settings/desktopnotifier.h"
#include "src/settings/settings.h"
#include "src/settings/soundplayer.h"
#include "src/settings/tutorials.h"
#include "src/shell/authcontroller.h"
#include "src/voice/voicecommands.h"

namespace quorin {


class App : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the app's main() makes the App")
    /// @brief The services the features work through.
    Q_PROPERTY(quorin::AppServices* services READ services CONSTANT)
    /// @brief The automation surface (objectName "AuthController"): the operations by name
    /// that the --steps language and outside tools call.
    Q_PROPERTY(quorin::AuthController* controller READ controller CONSTANT)

    // ---- The features' controllers, one property each (screens bind to them).
    // community
    /// @brief The jobs board.
    Q_PROPERTY(quorin::JobsBoard* jobs READ jobs CONSTANT)
    /// @brief The inbox and its unread count.
    Q_PROPERTY(quorin::Inbox* inbox READ inbox CONSTANT)
    /// @brief The players: leaderboard, profiles, following, likes, account deletion.
    Q_PROPERTY(quorin::PlayersBoard* players READ players CONSTANT)
    // maya
    /// @brief The Maya link: runs, the channel, the connect panel, the result of a run.
    Q_PROPERTY(quorin::MayaLink* maya READ maya CONSTANT)
    // voice
    /// @brief The voice commands: the voice screen's line, figure and search.
    Q_PROPERTY(quorin::VoiceCommands* voice READ voice CONSTANT)
    // library
    /// @brief The script library: its lists, columns and operations.
    Q_PROPERTY(quorin::Library* library READ library CONSTANT)
    // accounts
    /// @brief Sign-in, sign-up, passwords and provisioning.
    Q_PROPERTY(quorin::Accounts* accounts READ accounts CONSTANT)
    /// @brief The popup, the log panel and the links of every screen.
    Q_PROPERTY(quorin::NoticeBoard* notices READ notices CONSTANT)
    // connection
    /// @brief The connection to the server: its line, offline and back.
    Q_PROPERTY(quorin::ServerConnection* connection READ connection CONSTANT)
    // settings
    /// @brief The theme, the sound, the settings screen and its tabs.
    Q_PROPERTY(quorin::Settings* settings READ settings CONSTANT)
    /// @brief The basic tutorial.
    Q_PROPERTY(quorin::Tutorials* tutorials READ tutorials CONSTANT)
    /// @brief One's own profile on the settings screen.
    Q_PROPERTY(quorin::ProfileEditor* profile READ profile CONSTANT)
    // avatar
    /// @brief The avatars: the own one, the editor, the four-facing displays' counters.
    Q_PROPERTY(quorin::Avatars* avatars READ avatars CONSTANT)
    // game
    /// @brief Duels: the duel screen and its result panel.
    Q_PROPERTY(quorin::DuelArena* duels READ duels CONSTANT)

public:
    // `scheduler` replaces the Qt timers (a test's manual clock); null: Qt timers.
    explicit App(AppServices& services, std::unique_ptr<Scheduler> scheduler = nullptr,
                 QObject* parent = nullptr);
    ~App() override;

    AppServices* services() const { return &m_services; }
    AuthController* controller() const { return m_controller; }
    Scheduler& scheduler() { return *m_scheduler; }
    ports::Ports& ports() { return m_ports; }

    // ---- The features' controllers (C++ side).
    // community
    JobsBoard* jobs() const { return m_jobs; }
    Inbox* inbox() const { return m_inbox; }
    PlayersBoard* players() const { return m_players; }
    // maya
    MayaLink* maya() const { return m_maya; }
    // voice
    VoiceCommands* voice() const { return m_voice; }
    // library
    Library* library() const;
    // accounts
    Accounts* accounts() const { return m_accounts; }
    NoticeBoard* notices() const { return m_notices; }
    // connection
    ServerConnection* connection() const { return m_connection; }
    // settings
    Settings* settings() const { return m_settings; }
    Tutorials* tutorials() const { return m_tutorials; }
    ProfileEditor* profile() const { return m_profile; }
    SoundPlayer* sounds() const { return m_sounds; }
    DesktopNotifier* notifier() const { return m_notifier; }
    // avatar
    Avatars* avatars() const { return m_avatars; }
    // game
    DuelArena* duels() const { return m_duels; }

private:
    // connection: the features' database is the given one, watched.
    std::shared_ptr<ConnectionWatch> m_watch = std::make_shared<ConnectionWatch>();
    std::unique_ptr<WatchedDatabase> m_watchedDatabase;
    std::unique_ptr<AppServices> m_watchedServices;
    AppServices& m_services;
    std::unique_ptr<Scheduler> m_scheduler;
    ports::Ports m_ports;
    ports::NoDuels m_noDuels;
    AuthController* m_controller = nullptr;

    // ---- The features' controllers (owned here; built in the constructor).
    // community
    JobsBoard* m_jobs = nullptr;
    Inbox* m_inbox = nullptr;
    PlayersBoard* m_players = nullptr;
    std::unique_ptr<CommunityTabs> m_tabs;  // the settings tabs' port
    // maya
    MayaLink* m_maya = nullptr;
    // voice
    VoiceCommands* m_voice = nullptr;
    // library
    Library* m_library = nullptr;
    // accounts
    NoticeBoard* m_notices = nullptr;
    Accounts* m_accounts = nullptr;
    // connection
    ServerConnection* m_connection = nullptr;
    // settings
    Settings* m_settings = nullptr;
    Tutorials* m_tutorials = nullptr;
    ProfileEditor* m_profile = nullptr;
    SoundPlayer* m_sounds = nullptr;
    DesktopNotifier* m_notifier = nullptr;
    // avatar
    Avatars* m_avatars = nullptr;
    // game
    DuelArena* m_duels = nullptr;
};

}  // namespace quorin
