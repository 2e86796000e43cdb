#include "src/settings/settings.h"

#include <QDebug>
#include <QFile>

#include "src/core/elements.h"
#include "src/core/preferences.h"
#include "src/settings/themes.h"
#include "src/settings/tutorials.h"
#include "src/ui/themeimage.h"

namespace quorin {

namespace core_el = core_elements;

QString Settings::currentTheme;
int Settings::currentSound = 0;

namespace {
QColor toColor(const Rgba& c) {
    return QColor(c.r, c.g, c.b, c.a);
}
}  // namespace

Settings::Settings(QObject* parent) : QObject(parent) {}

void Settings::setAuthController(QObject* c) {
    m_controller = c;
}

QUrl Settings::buttonImage(const QString& theme, const QString& image) {
    return themeButtonImage(theme, image);
}

void Settings::start() {
    if (!m_services) return;
    Preferences& prefs = m_services->preferences();
    const bool firstRun = !prefs.hasKey(PrefKey::currentTheme);
    // Writes the first-run values on a new device and "columns" = 1 wherever it is missing.
    if (Result<bool> r = applyFirstRunDefaults(prefs); !r.ok())
        qCDebug(lcSettings).noquote() << "the first-run preferences could not be saved:"
                                      << QString::fromStdString(r.status().message());
    if (firstRun) {
        currentTheme = QStringLiteral("Yellow");
    } else {
        currentTheme = QString::fromStdString(prefs.getString(PrefKey::currentTheme));
        currentSound = prefs.getInt(PrefKey::currentSound);
    }
    updateColor(currentTheme);
    const int columns = prefs.getInt(PrefKey::columns);
    qCDebug(lcSettings) << "Columnas";
    qCDebug(lcSettings) << columns;
    m_screen.setProperty(core_el::CellSize, "value", columns);
}

void Settings::updateColor(const QString& color) {
    if (m_services) m_services->preferences().setString(PrefKey::currentTheme, color.toStdString());
    for (const ThemedElement& e : kThemedElements) {
        const QString name = QString::fromLatin1(e.element.data(), qsizetype(e.element.size()));
        const QString image = QString::fromLatin1(e.image.data(), qsizetype(e.image.size()));
        m_screen.setProperty(name, "image", buttonImage(color, image));
    }
    if (QQuickItem* list = m_screen.element(core_el::categoryScrollView)) {
        const QUrl rectangle = buttonImage(color, QStringLiteral("rectangle"));
        for (QQuickItem* child : list->childItems()) child->setProperty("image", rectangle);
    }
    m_theme = color;
    if (const auto theme = findTheme(color.toStdString())) {
        m_background = toColor(theme->background);
        m_accent = toColor(theme->accent);
        m_screen.setProperty(core_el::canvas, "color", m_background);
        m_screen.setProperty(core_el::innerCanvas, "color", m_background);
    }
    Q_EMIT themeChanged();
}

void Settings::openSettings() {
    m_screen.show(core_el::SettingsPanel);
}

void Settings::closeSettings() {
    m_screen.hide(core_el::SettingsPanel);
    openInnerSettings();
}

void Settings::showTab(const char* tab) {
    for (const char* t : {"innerSettingsPanel", "messagesPanel", "trophiesPanel", "jobsPanel",
                          "socialPanel", "aboutPanel"})
        m_screen.setVisible(QString::fromLatin1(t), qstrcmp(t, tab) == 0);
}

void Settings::openTabWithTutorial(const char* key, void (Settings::*tutorial)(), const char* load,
                                   const char* tab) {
    if (m_services) {
        Preferences& prefs = m_services->preferences();
        if (prefs.getInt(key) == 0) {
            (this->*tutorial)();
            prefs.setInt(key, 1);
            prefs.save();
        }
    }
    if (m_controller) QMetaObject::invokeMethod(m_controller, load);
    showTab(tab);
}

void Settings::openInnerSettings() {
    showTab("innerSettingsPanel");
}
void Settings::openMessageSettings() {
    openTabWithTutorial("MessagesTutorial", &Settings::messagesTutorial, "getMessages",
                        "messagesPanel");
}
void Settings::openTrophiesSettings() {
    openTabWithTutorial("TrophiesTutorial", &Settings::trophiesTutorial, "updateTopPlayers",
                        "trophiesPanel");
}
void Settings::openJobsSettings() {
    openTabWithTutorial("JobsTutorial", &Settings::jobsTutorial, "updateJobs", "jobsPanel");
}
void Settings::openSocial() {
    openTabWithTutorial("SocialTutorial", &Settings::socialTutorial, "getWarriors", "socialPanel");
}
void Settings::openAboutSettings() {
    showTab("aboutPanel");
}

void Settings::showTutorial(const char* key, const char* templateName) {
    if (!m_services || m_services->preferences().getInt(key) != 0) return;
    QQuickItem* canvas = m_screen.element(core_el::MainCanvas);
    QQuickItem* overlay =
        canvas ? m_screen.create(QString::fromLatin1(templateName), canvas) : nullptr;
    if (!overlay) {
        qCDebug(lcSettings) << "tutorial" << templateName << "cannot be shown";
        return;
    }
    ScreenSystem::fill(overlay);
    overlay->setZ(700);  // over the main screen and the library's panels
    QPointer<QQuickItem> guard(overlay);
    ScreenSystem::onClicked(ScreenSystem::child(overlay, core_el::NextTutButton),
                            [guard] { ScreenSystem::destroy(guard); });
}

void Settings::messagesTutorial() {
    showTutorial("MessagesTutorial", "MessagesTutorialPanel");
}
void Settings::trophiesTutorial() {
    showTutorial("TrophiesTutorial", "TrophiesTutorialPanel");
}
void Settings::jobsTutorial() {
    showTutorial("JobsTutorial", "JobsTutorialPanel");
}
void Settings::socialTutorial() {
    showTutorial("SocialTutorial", "SocialTutorialPanel");
}

void Settings::closeWidget(QObject* widget) {
    ScreenSystem::destroy(widget);
}

}  // namespace quorin
