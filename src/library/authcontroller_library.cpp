// The script library's part of the controller: the category and script lists and their
// refresh steps. Until the library is built these keep the session's flow intact: the
// signed-in refresh schedules the category check, the check hides the loading cover, and
// the list steps clear their flags without drawing.
#include <QDebug>

#include "core/authcontroller.h"

namespace quorin {

void AuthController::updateCategories() {
    caches().categoriesDict.reset();
    caches().defaultCategoriesDict.reset();
    FrameDriver::callLater(this, "delayCategoryCheck", 2000);
}

void AuthController::delayCategoryCheck() {
    m_screen.hide(QStringLiteral("LoadingPanel"));
    m_session->checkCategories.raise();
}

void AuthController::refreshCategories() {
    if (QQuickItem* cover = m_screen.element(QStringLiteral("LoadingPanel"))) {
        cover->setVisible(true);
        cover->setZ(1000);
    }
    m_session->checkLogUpdate.raise();
}

void AuthController::getScripts(const QString& cat) {
    m_currentCategory = cat;
    caches().scriptsDict.reset();
    m_session->checkScripts.raise();
}

void AuthController::clearScriptButtons() {}

void AuthController::clearCategoryButtons() {}

void AuthController::adjustCellSize() {}

Status AuthController::stepAddScript() {  // 4
    checkAddScript().clear();
    return Status::Ok();
}

Status AuthController::stepPrimesetScripts() {  // 5
    m_session->checkPrimesetScripts.clear();
    return Status::Ok();
}

Status AuthController::stepCategories() {  // 7
    m_session->checkCategories.clear();
    return Status::Ok();
}

Status AuthController::stepScripts() {  // 17
    m_session->checkScripts.clear();
    return Status::Ok();
}

Status AuthController::stepPublicScript() {  // 19
    m_session->checkPublicScript.clear();
    return Status::Ok();
}

}  // namespace quorin
