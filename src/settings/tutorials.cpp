// The basic tutorial overlay, the sign-up terms, and the settings screen's panel.
#include "settings/tutorials.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/preferences.h"

namespace quorin {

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
    QQuickItem* canvas = screen.element(QStringLiteral("MainCanvas"));
    if (!canvas) return Status::NotFound("no MainCanvas for the basic tutorial");
    QQuickItem* panel = screen.create(QStringLiteral("TutorialPanel"), canvas);
    if (!panel) return Status::NotFound("the template TutorialPanel cannot be created");
    ScreenSystem::fill(panel);
    panel->setZ(700);  // over the main screen and the library's panels
    QQuickItem* next = ScreenSystem::child(panel, QStringLiteral("NextTutButton"));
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
        if (!last) return;
        last->setVisible(false);
        ScreenSystem::destroy(tutorial);
    }
    prefs.setInt(PrefKey::BasicTutorial, p + 1);
    prefs.save();
}

void Tutorials::agreeTerms() {
    ScreenSystem& screen = m_ctx.screen();
    const bool on = screen.property(QStringLiteral("terms"), "checked").toBool();
    screen.setProperty(QStringLiteral("signUpButton"), "enabled", on);
}

void Tutorials::openTermsAndConditions() {
    if (AppServices* services = m_ctx.services())
        m_popups.openWebBrowser(QString::fromStdString(services->config().termsUrl));
}

void SettingsTabs::openSettings() {
    m_ctx.screen().show(QStringLiteral("SettingsPanel"));
}

void SettingsTabs::closeSettings() {
    ScreenSystem& screen = m_ctx.screen();
    screen.hide(QStringLiteral("SettingsPanel"));
    if (QObject* settings = screen.object(QStringLiteral("Settings")))
        QMetaObject::invokeMethod(settings, "openInnerSettings");
}

void SettingsTabs::cleanSlots() {
    for (const char* list :
         {"WarriorScrollView", "top10PlayerScrollView", "MessagesScrollView", "JobsScrollView"}) {
        QQuickItem* container = m_ctx.screen().element(QString::fromLatin1(list));
        if (!container) continue;
        for (QQuickItem* row : container->childItems()) ScreenSystem::destroy(row);
    }
}

}  // namespace quorin
