#pragma once
// The AppContext is what every feature of the app is built with: the services, the screen
// system, the shared Session, the refresh loop that features register their steps with, the
// account service once bound, and the facade whose operations run by name. A feature reaches
// another feature only through the facade's operations (call() and callLater()), never
// through its members, so each feature builds and tests with the core and its own folder.
// Interface thread only, except session(), which completions may keep.

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "client/auth.h"
#include "src/core/appservices.h"
#include "src/core/framedriver.h"
#include "src/core/ports/ports.h"
#include "src/core/scheduler.h"
#include "src/core/refreshloop.h"
#include "src/core/session.h"
#include "src/ui/screensystem.h"

namespace quorin {

class AppContext {
public:
    // `facade` is the screen-facing object whose operations features call by name; it owns
    // the context, the screen system and the frame driver.
    AppContext(QObject* facade, ScreenSystem& screen, FrameDriver& frames, ports::Ports& ports,
               Scheduler& scheduler)
        : m_facade(facade),
          m_screen(screen),
          m_frames(frames),
          m_ports(ports),
          m_scheduler(scheduler) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    AppServices* services() const { return m_services; }
    void setServices(AppServices* s) { m_services = s; }
    ScreenSystem& screen() { return m_screen; }
    FrameDriver& frames() { return m_frames; }
    RefreshLoop& loop() { return m_loop; }
    // The typed ports to the other features, wired by the App.
    ports::Ports& ports() { return m_ports; }
    // The delayed calls of the app.
    Scheduler& scheduler() { return m_scheduler; }
    const std::shared_ptr<Session>& session() const { return m_session; }
    QObject* facade() const { return m_facade; }

    // The account service once the dependency check has bound it (InitializeServices); null
    // before that and after teardown.
    Auth* auth() const { return m_auth; }
    void setAuth(Auth* auth) { m_auth = auth; }
    // The user the bound account service reports now, also kept as the session's user.
    std::optional<User> currentUser();

    // Runs the facade's operation `operation` now with Q_ARG arguments; answers false when the
    // facade has no such operation.
    template <typename... Args>
    bool call(const char* operation, Args... args) {
        return QMetaObject::invokeMethod(m_facade, operation, Qt::DirectConnection, args...);
    }
    // Runs the facade's operation `operation` after `ms` milliseconds (a delayed call by name).
    void callLater(const char* operation, int ms) {
        FrameDriver::callLater(m_facade, operation, ms);
    }

    void writeLog(const char* operation, const std::string& message) {
        m_session->writeLog(operation, message);
    }

private:
    QObject* m_facade;
    ScreenSystem& m_screen;
    FrameDriver& m_frames;
    ports::Ports& m_ports;
    Scheduler& m_scheduler;
    RefreshLoop m_loop;
    std::shared_ptr<Session> m_session = std::make_shared<Session>();
    QPointer<AppServices> m_services;
    Auth* m_auth = nullptr;
};

// A feature of the app: a class in its own folder that owns its flags, caches and state and
// registers its refresh steps with the loop. teardown() runs when the session stops.
class Feature {
public:
    virtual ~Feature() = default;
    virtual void registerSteps(RefreshLoop& loop) = 0;
    virtual void teardown() {}
};

}  // namespace quorin
