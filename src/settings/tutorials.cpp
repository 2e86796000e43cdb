// The basic tutorial overlay, the sign-up terms, and the settings screen's panel.
#include "src/settings/tutorials.h"

#include <QLoggingCategory>
#include <QPointer>

#include "src/core/elements.h"
#include "src/core/preferences.h"
#include "src/settings/elements.h"

namespace quorin {

namespace el = settings_elements;
namespace core_el = core_elements;

Q_LOGGING_CATEGORY(lcSettings, "quorin.settings")

Status Tutorials::openBasicTutorialOnce() {
    Preferences& prefs = m_ctx.services()->preferences();
    if (prefs.getInt(PrefKey::BasicTutorial) != 0) return Status::Ok();
    if (Status s = openBasicTutorial(); !s.ok()) return s;
    prefs.setInt(PrefKey::BasicTutorial, 1);
    prefs.save();
    return Status::Ok();
}

Status Tutorials::openBasicTutorial() {
    ScreenSystem& screen = m_ctx.screen();
    QQuickItem* canvas = screen.element(core_el::MainCanvas);
    if (!canvas) return Status::NotFound("no MainCanvas for the basic tutorial");
    QQuickItem* panel = screen.create(el::TutorialPanel, canvas);
    if (!panel) return Status::NotFound("the template TutorialPanel cannot be created");
    ScreenSystem::fill(panel);
    panel->setZ(700);  // over the main screen and the library's panels
    QQuickItem* next = ScreenSystem::child(panel, core_el::NextTutButton);
    QPointer<QQuickItem> guard(panel);
    if (!ScreenSystem::onClicked(next, [this, guard] {
            if (guard) nextBasicTutorial(guard);
        })) {
        ScreenSystem::destroy(panel);
        return Status::NotFound("TutorialPanel has no NextTutButton");
    }
    return Status::Ok();
}

void Tutorials::nextBasicTutorial(QObject* tutorial) {
    Preferences& prefs = m_ctx.services()->preferences();
    const int p = prefs.getInt(PrefKey::BasicTutorial);
    qCDebug(lcSettings) << "BasicTutorial" << p;
    QQuickItem* image = ScreenSystem::child(tutorial, el::TutorialImage);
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
        if (!last) return;
        last->setVisible(false);
        ScreenSystem::destroy(tutorial);
    }
    prefs.setInt(PrefKey::BasicTutorial, p + 1);
    prefs.save();
}

void Tutorials::agreeTerms() {
    ScreenSystem& screen = m_ctx.screen();
    const bool on = screen.property(el::terms, "checked").toBool();
    screen.setProperty(el::signUpButton, "enabled", on);
}

void Tutorials::openTermsAndConditions() {
    if (AppServices* services = m_ctx.services())
        m_popups.openWebBrowser(QString::fromStdString(services->config().termsUrl));
}

void SettingsTabs::openSettings() {
    m_ctx.screen().show(core_el::SettingsPanel);
}

void SettingsTabs::closeSettings() {
    ScreenSystem& screen = m_ctx.screen();
    screen.hide(core_el::SettingsPanel);
    if (QObject* settings = screen.object(core_el::Settings))
        QMetaObject::invokeMethod(settings, "openInnerSettings");
}

}  // namespace quorin
