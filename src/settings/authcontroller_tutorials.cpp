// The basic tutorial overlay shown after the first sign-in, and the sign-up terms.
#include <QDebug>

#include "shell/authcontroller.h"
#include "core/preferences.h"

namespace quorin {

Status AuthController::openBasicTutorial() {
    QQuickItem* canvas = m_screen.element(QStringLiteral("MainCanvas"));
    if (!canvas) return Status::NotFound("no MainCanvas for the basic tutorial");
    QQuickItem* panel = m_screen.create(QStringLiteral("TutorialPanel"), canvas);
    if (!panel) return Status::NotFound("the template TutorialPanel cannot be created");
    ScreenSystem::fill(panel);
    panel->setZ(700);  // over the main screen and the library's panels
    QQuickItem* next = ScreenSystem::child(panel, QStringLiteral("NextTutButton"));
    // The click handler may outlive the overlay, so it holds a QPointer, which turns null once the
    // item is deleted.
    QPointer<QQuickItem> guard(panel);
    if (!ScreenSystem::onClicked(next, [this, guard] {
            if (guard) nextBasicTutorial(guard);
        })) {
        // Without its button the overlay would stay over the screen with no way to page through or
        // close it, so it is removed before the error is returned.
        ScreenSystem::destroy(panel);
        return Status::NotFound("TutorialPanel has no NextTutButton");
    }
    return Status::Ok();
}

// The page number lives in the BasicTutorial preference, not in the overlay, and is raised after
// the pages are swapped. With 3 stored, a click hides Tut3, shows Tut4 and saves 4; with 7 it
// hides Tut7, destroys the overlay and saves 8.
void AuthController::nextBasicTutorial(QObject* tutorial) {
    Preferences& prefs = m_services->preferences();
    const int p = prefs.getInt("BasicTutorial");
    qDebug() << "BasicTutorial" << p;
    QQuickItem* image = ScreenSystem::child(tutorial, QStringLiteral("TutorialImage"));
    auto page = [image](int n) {
        return image ? ScreenSystem::child(image, QStringLiteral("Tut%1").arg(n)) : nullptr;
    };
    if (p >= 1 && p <= 6) {
        QQuickItem* shown = page(p);
        QQuickItem* nextPage = page(p + 1);
        if (!shown || !nextPage) return;  // a page is missing: the counter stays
        shown->setVisible(false);
        nextPage->setVisible(true);
    } else if (p == 7) {
        QQuickItem* last = page(7);
        // As with the earlier pages, a missing Tut7 leaves both the overlay and the stored number
        // as they are.
        if (!last) return;
        last->setVisible(false);
        ScreenSystem::destroy(tutorial);
    }
    prefs.setInt("BasicTutorial", p + 1);
    prefs.save();
}

// Sets the button both ways, so taking the tick back disables it again.
void AuthController::agreeTerms() {
    const bool on = m_screen.property(QStringLiteral("terms"), "checked").toBool();
    m_screen.setProperty(QStringLiteral("signUpButton"), "enabled", on);
}

void AuthController::openTermsAndConditions() {
    if (m_services) openWebBrowser(QString::fromStdString(m_services->config().termsUrl));
}

}  // namespace quorin
