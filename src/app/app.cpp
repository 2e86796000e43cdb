// The composition root: every feature's controller is built here with the ports it needs,
// and every port is pointed at the feature that provides it.
#include "src/app/app.h"

#include "src/shell/authcontroller.h"
#include "src/shell/interimports.h"

namespace quorin {

App::App(AppServices& services, std::unique_ptr<Scheduler> scheduler, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_scheduler(scheduler ? std::move(scheduler) : std::make_unique<TimerScheduler>()) {
    m_controller = new AuthController(m_ports, *m_scheduler, this);
    m_controller->setObjectName(QStringLiteral("AuthController"));
    m_controller->setServices(&m_services);

    // Ports whose feature has no controller of its own yet are provided through the
    // features the automation surface still holds.
    m_interim = std::make_unique<InterimPorts>(*m_controller);
    m_ports.runs = m_interim.get();
    m_ports.counts = m_interim.get();
    m_ports.profiles = m_interim.get();
    m_ports.library = m_interim.get();
    m_ports.tabs = m_interim.get();
    m_ports.duels = &m_noDuels;

    // ---- The features' controllers and the ports they provide.
    // community
    // maya
    // voice
    // library
    // accounts
    // The popup, the log panel and the links; the accounts, whose popups conclude a pending
    // password action at OK and whose sign-out closes the settings screen.
    m_notices = new NoticeBoard(m_services.browser(), m_controller->session(), this);
    m_ports.notices = m_notices;
    m_ports.links = m_notices;
    m_accounts = new Accounts(m_services, m_controller->session(), *m_notices, *m_ports.library,
                              this);
    m_ports.account = m_accounts;
    connect(m_notices, &NoticeBoard::accepted, m_accounts, &Accounts::popupAccepted);
    // settings
    m_settings = new Settings(m_services, *m_ports.tabs, this);
    m_settings->setObjectName(QStringLiteral("Settings"));
    m_tutorials = new Tutorials(m_services, *m_ports.links, this);
    connect(m_accounts, &Accounts::signedOut, m_settings, [s = m_settings] { s->setScreenShown(false); });
    // The features still on the screen system find the settings by their name.
    m_controller->screenSystem().keep(QStringLiteral("Settings"), m_settings);
    m_controller->useAccountsAndSettings(m_notices, m_accounts, m_settings, m_tutorials);
}

App::~App() {
    // The automation surface tears the session down before the ports it uses go.
    delete m_controller;
}

}  // namespace quorin
