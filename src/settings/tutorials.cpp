// The basic tutorial, the terms page, and the emptying of the settings screen's row lists.
#include "src/settings/tutorials.h"

#include "src/core/preferences.h"

namespace quorin {


// Keeps the tutorial's progress in one preference, BasicTutorial, and opens, closes and empties
// the settings panel. openBasicTutorialOnce creates the overlay and moves the counter from 0 to 1.
// Each click on the overlay's button then runs nextBasicTutorial, which turns a page and stores
// the next number. Screen elements are looked up by name on each call and not kept, so a missing
// element shows up as a null at the point of use.
Q_LOGGING_CATEGORY(lcSettings, "quorin.settings")

Tutorials::Tutorials(AppServices& services, ports::Links& links, QObject* parent)
    : QObject(parent), m_services(services), m_links(links) {}

void Tutorials::setBasicPage(int page) {
    if (m_basicPage == page) return;
    const bool wasOpen = basicOpen();
    m_basicPage = page;
    Q_EMIT basicPageChanged();
    if (wasOpen != basicOpen()) Q_EMIT basicOpenChanged();
}

void Tutorials::openBasicTutorialOnce() {
    Preferences& prefs = m_services.preferences();
    if (prefs.getInt(PrefKey::BasicTutorial) != 0 || m_basicPage != 0) return;
    prefs.setInt(PrefKey::BasicTutorial, 1);
    prefs.save();
    setBasicPage(1);
}

void Tutorials::nextBasicTutorial() {
    if (m_basicPage == 0) return;
    Preferences& prefs = m_services.preferences();
    const int p = prefs.getInt(PrefKey::BasicTutorial);
    qCDebug(lcSettings) << "BasicTutorial" << p;
    prefs.setInt(PrefKey::BasicTutorial, p + 1);
    prefs.save();
    setBasicPage(p >= 1 && p <= 6 ? p + 1 : 0);
}

void Tutorials::replayBasicTutorial() {
    // The stored page starts again at the first, so the tour's last page ends it as before.
    Preferences& prefs = m_services.preferences();
    prefs.setInt(PrefKey::BasicTutorial, 1);
    prefs.save();
    setBasicPage(1);
}

void Tutorials::openTermsAndConditions() {
    m_links.openWebAddress(QString::fromStdString(m_services.config().termsUrl));
}

}  // namespace quorin
