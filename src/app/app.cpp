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
    m_ports.links = m_interim.get();
    m_ports.notices = m_interim.get();
    m_ports.profiles = m_interim.get();
    m_ports.library = m_interim.get();
    m_ports.account = m_interim.get();
    m_ports.duels = &m_noDuels;

    // ---- The features' controllers and the ports they provide.
    // community
    // maya
    // voice
    // library
    // accounts
    // settings
}

App::~App() {
    // The automation surface tears the session down before the ports it uses go.
    delete m_controller;
}

}  // namespace quorin
