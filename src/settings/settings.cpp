/*
 * Keeps the settings in members for the screens to read and writes changes through to the
 * preferences. The constructor fills the members from the store; after that the setters update
 * member, store and signal together. The rest is the settings screen's state: whether it is shown,
 * which tab it is on and which tutorial overlay lies over it. Each tutorial has an integer
 * preference, 0 until it has been shown, which decides whether opening leads to the overlay or
 * straight on.
 */
#include "src/settings/settings.h"

#include <QFile>
#include <QLocale>
#include <QLoggingCategory>

#include "src/core/preferences.h"
#include "src/settings/themes.h"
#include "src/settings/tutorials.h"
#include "src/ui/themeimage.h"

namespace quorin {

namespace {
constexpr const char* kSettingsInfoTutorial = "TutorialSettingsPanel";

QColor toColor(const Rgba& c) {
    return QColor(c.r, c.g, c.b, c.a);
}
}  // namespace

Settings::Settings(AppServices& services, ports::CommunityTabs& tabs, QObject* parent)
    : QObject(parent), m_services(services), m_tabs(tabs) {
    Preferences& prefs = m_services.preferences();
    // Must be read before the defaults are applied, since they may write the very key that tells a
    // new device from a used one.
    const bool firstRun = !prefs.hasKey(PrefKey::currentTheme);
    // Writes the first-run values on a new device and "columns" = 1 wherever it is missing.
    if (Result<bool> r = applyFirstRunDefaults(prefs); !r.ok())
        qCDebug(lcSettings).noquote() << "the first-run preferences could not be saved:"
                                      << QString::fromStdString(r.status().message());
    const QString theme = firstRun ? QStringLiteral("Yellow")
                                   : QString::fromStdString(prefs.getString(PrefKey::currentTheme));
    m_sound = prefs.getInt(PrefKey::currentSound) != 0;
    // A missing key counts as on: no key gives true, a stored 0 gives false, a stored 1 gives
    // true.
    m_notifications =
        !prefs.hasKey(PrefKey::notifications) || prefs.getInt(PrefKey::notifications) != 0;
    m_columns = prefs.getInt(PrefKey::columns);
    m_language = QString::fromStdString(prefs.getString(PrefKey::language));
    // Going through updateColor fills the name and both colours in one place; it also stores the
    // name again.
    updateColor(theme);
}

QUrl Settings::buttonImage(const QString& theme, const QString& image) {
    return themeButtonImage(theme, image);
}

void Settings::updateColor(const QString& color) {
    m_services.preferences().setString(PrefKey::currentTheme, color.toStdString());
    m_theme = color;
    // An unknown theme keeps the colours it finds; its buttons have no images.
    if (const auto theme = findTheme(color.toStdString())) {
        m_background = toColor(theme->background);
        m_accent = toColor(theme->accent);
    }
    Q_EMIT themeChanged();
}

void Settings::setSound(bool on) {
    // An unchanged value neither writes to the store nor signals, so a control bound both ways
    // does not loop. The other setters hold to the same rule.
    if (m_sound == on) return;
    m_sound = on;
    Preferences& prefs = m_services.preferences();
    prefs.setInt(PrefKey::currentSound, on ? 1 : 0);
    prefs.save();
    Q_EMIT soundChanged();
}

void Settings::setNotifications(bool on) {
    if (m_notifications == on) return;
    m_notifications = on;
    Preferences& prefs = m_services.preferences();
    prefs.setInt(PrefKey::notifications, on ? 1 : 0);
    prefs.save();
    Q_EMIT notificationsChanged();
}

void Settings::setLanguage(const QString& language) {
    if (m_language == language) return;
    m_language = language;
    Preferences& prefs = m_services.preferences();
    prefs.setString(PrefKey::language, language.toStdString());
    prefs.save();
    // uiLanguage shares this signal, so one emit refreshes both properties.
    Q_EMIT languageChanged();
}

// The language the screens' engine loads its translation for; "" for the texts as written
// (English), also when the language asked for has no translation.
QString Settings::uiLanguage() const {
    const QString language = m_language.isEmpty() ? QLocale().name() : m_language;
    const QLocale locale(language);
    // The full locale name is tried before the bare language code. For "es", QLocale's name is
    // "es_ES", so qml_es_ES.qm is looked for first and qml_es.qm second; a hit on either returns
    // "es" as it was asked for, not the name of the file found.
    for (const QString& name : {locale.name(), QLocale::languageToCode(locale.language())}) {
        if (QFile::exists(QStringLiteral(":/qt/qml/Quorin/i18n/qml_%1.qm").arg(name)))
            return language;
    }
    return {};
}

void Settings::setWindowActive(bool active) {
    if (m_windowActive == active) return;
    m_windowActive = active;
    Q_EMIT windowActiveChanged();
}

void Settings::setScreenShown(bool shown) {
    if (m_screenShown == shown) return;
    m_screenShown = shown;
    Q_EMIT screenShownChanged();
}

// The first opening on a device shows the settings-info tutorial instead of the screen (its
// "Got it" opens the screen); the tutorial counts as seen from the moment it shows.
void Settings::openSettings() {
    Preferences& prefs = m_services.preferences();
    if (prefs.getInt(PrefKey::SettingsInfoTutorial) == 0) {
        settingsInfoTutorial();
        return;
    }
    setScreenShown(true);
}

void Settings::settingsInfoTutorial() {
    Preferences& prefs = m_services.preferences();
    // Read before the next line sets the flag; otherwise the tutorial would never be due.
    const bool due = prefs.getInt(PrefKey::SettingsInfoTutorial) == 0;
    prefs.setInt(PrefKey::SettingsInfoTutorial, 1);
    prefs.save();
    if (!due) return;
    setScreenShown(false);
    openInnerSettings();
    m_tabTutorial = QString::fromLatin1(kSettingsInfoTutorial);
    Q_EMIT tabTutorialChanged();
}

void Settings::closeSettingsInfoTutorial() {
    // Does nothing unless this very tutorial is up, so a stray call cannot open the screen.
    if (m_tabTutorial != QLatin1String(kSettingsInfoTutorial)) return;
    m_tabTutorial.clear();
    Q_EMIT tabTutorialChanged();
    // The flag is already 1 by now, so openSettings takes its second path and shows the screen
    // instead of the tutorial again.
    openSettings();
}

void Settings::closeSettings() {
    setScreenShown(false);
    // The tab is reset on closing, so the next opening starts on the inner settings.
    openInnerSettings();
}

void Settings::showTab(const QString& tab) {
    if (m_tab == tab) return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

void Settings::openTabWithTutorial(std::string_view key, const char* tutorial, const QString& tab) {
    Preferences& prefs = m_services.preferences();
    // The overlay is set before the tab changes, so whoever reacts to tabChanged already finds the
    // tutorial in place. On later openings the key is 1 and only the tab changes.
    if (prefs.getInt(key) == 0) {
        m_tabTutorial = QString::fromLatin1(tutorial);
        Q_EMIT tabTutorialChanged();
        prefs.setInt(key, 1);
        prefs.save();
    }
    showTab(tab);
}

void Settings::openInnerSettings() {
    showTab(QStringLiteral("innerSettingsPanel"));
}
void Settings::openMessageSettings() {
    // The load is asked for on every call, even when the tab is already shown, because the check
    // for an unchanged tab comes later, in showTab. The other tabs with lists work alike.
    m_tabs.loadInbox();
    openTabWithTutorial(PrefKey::MessagesTutorial, "MessagesTutorialPanel",
                        QStringLiteral("messagesPanel"));
}
void Settings::openTrophiesSettings() {
    m_tabs.loadLeaderboard();
    openTabWithTutorial(PrefKey::TrophiesTutorial, "TrophiesTutorialPanel",
                        QStringLiteral("trophiesPanel"));
}
void Settings::openJobsSettings() {
    m_tabs.loadJobs();
    openTabWithTutorial(PrefKey::JobsTutorial, "JobsTutorialPanel", QStringLiteral("jobsPanel"));
}
void Settings::openSocial() {
    m_tabs.loadFollowedPlayers();
    openTabWithTutorial(PrefKey::SocialTutorial, "SocialTutorialPanel",
                        QStringLiteral("socialPanel"));
}
void Settings::openAboutSettings() {
    showTab(QStringLiteral("aboutPanel"));
}

void Settings::closeTabTutorial() {
    // The settings-info tutorial needs its own way out, as closing it must also open the screen;
    // the others lie over a tab that is already chosen and only need clearing.
    if (m_tabTutorial == QLatin1String(kSettingsInfoTutorial)) return closeSettingsInfoTutorial();
    if (m_tabTutorial.isEmpty()) return;
    m_tabTutorial.clear();
    Q_EMIT tabTutorialChanged();
}

}  // namespace quorin
