// Refresh steps and operations of subsystems that are still to be built: duels (steps 2, 3,
// 6), profile editing (8), player profiles (9, 10), notifications and messages (11, 15),
// leaderboards (12, 16), following (13) and jobs (14). Each
// step clears its one-shot flag so that nothing stays pending; each subsystem moves its part
// into its own folder as a file authcontroller_<subsystem>.cpp.
#include "shell/authcontroller.h"

namespace quorin {

Status AuthController::stepDuelYou() {  // 2
    m_session->checkDuelYou.clear();
    return Status::Ok();
}

Status AuthController::stepDuelEnemy() {  // 3
    m_session->checkDuelEnemy.clear();
    return Status::Ok();
}

Status AuthController::stepSettingsScore() {  // 6
    m_session->updateSettingsScore.clear();
    return Status::Ok();
}

Status AuthController::stepSettingsCheck() {  // 8
    m_session->updateSettingsCheck.clear();
    return Status::Ok();
}

Status AuthController::stepEnableCurrentPlayer() {  // 9
    m_session->enableCurrentPlayerProfile.clear();
    return Status::Ok();
}

Status AuthController::stepCurrentPlayerProfile() {  // 10
    m_session->checkCurrentPlayerProfile.clear();
    return Status::Ok();
}

Status AuthController::stepNotifications() {  // 11: never cleared
    return Status::Ok();
}

Status AuthController::stepTopPlayersAvatars() {  // 12
    m_session->checkTopPlayersAvatars.clear();
    return Status::Ok();
}

Status AuthController::stepWarriors() {  // 13
    m_session->checkWarriors.clear();
    return Status::Ok();
}

Status AuthController::stepJobs() {  // 14
    m_session->checkJobs.clear();
    return Status::Ok();
}

Status AuthController::stepMessages() {  // 15
    m_session->checkMessages.clear();
    return Status::Ok();
}

Status AuthController::stepTopPlayers() {  // 16
    m_session->checkTopPlayers.clear();
    return Status::Ok();
}

void AuthController::getNotifications() {}
void AuthController::getMessages() {}
void AuthController::updateTopPlayers() {}
void AuthController::updateJobs() {}
void AuthController::getWarriors() {}

void AuthController::openSettings() {
    m_screen.show(QStringLiteral("SettingsPanel"));
}

void AuthController::closeSettings() {
    m_screen.hide(QStringLiteral("SettingsPanel"));
    if (QObject* settings = m_screen.object(QStringLiteral("Settings")))
        QMetaObject::invokeMethod(settings, "openInnerSettings");
}

void AuthController::cleanSlots() {
    for (const char* list :
         {"WarriorScrollView", "top10PlayerScrollView", "MessagesScrollView", "JobsScrollView"}) {
        QQuickItem* container = m_screen.element(QString::fromLatin1(list));
        if (!container) continue;
        for (QQuickItem* row : container->childItems()) ScreenSystem::destroy(row);
    }
}

}  // namespace quorin
