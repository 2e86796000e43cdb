#pragma once
// Settings is the controller of the device's settings and the settings screen: the colour
// theme (its name, the background and accent colours, the button images), the sound and
// notification switches, the language and the stored column count, all kept in the
// preferences; which tab of the settings screen is shown, and the one-time tutorial overlay of
// each tab. At construction it writes the first-run preferences and takes the stored theme.
// Opening a tab loads its list through the community's port. Interface thread only.

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>

#include "src/core/appservices.h"
#include "src/core/ports/community.h"

namespace quorin {

class Settings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the settings")
    /// @brief The theme applied last.
    Q_PROPERTY(QString theme READ theme NOTIFY themeChanged)
    /// @brief The accent colour of the theme's artwork, for the screens' own accents.
    Q_PROPERTY(QColor accent READ accent NOTIFY themeChanged)
    /// @brief The background colour of the theme.
    Q_PROPERTY(QColor background READ background NOTIFY themeChanged)
    /// @brief Whether the app's sounds are on (stored).
    Q_PROPERTY(bool sound READ sound WRITE setSound NOTIFY soundChanged)
    /// @brief Whether an arrived message is told with a desktop notification while the window
    /// is not active (stored; on unless switched off).
    Q_PROPERTY(
        bool notifications READ notifications WRITE setNotifications NOTIFY notificationsChanged)
    /// @brief Whether the app's window is the active one (the window sets it).
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY windowActiveChanged)
    /// @brief The language chosen for the app's texts ("en", "es"); "" follows the system.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    /// @brief The language the texts are shown in: the chosen one, or the system's.
    Q_PROPERTY(QString uiLanguage READ uiLanguage NOTIFY languageChanged)
    /// @brief The script grid's column count as stored when the app started.
    Q_PROPERTY(int columns READ columns CONSTANT)
    /// @brief Whether the settings screen is shown.
    Q_PROPERTY(bool screenShown READ screenShown WRITE setScreenShown NOTIFY screenShownChanged)
    /// @brief The objectName of the tab shown ("innerSettingsPanel", "messagesPanel", ...).
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    /// @brief The objectName of the tab tutorial shown over the screen ("TutorialSettingsPanel"
    /// for the settings-info one); empty while none is.
    Q_PROPERTY(QString tabTutorial READ tabTutorial NOTIFY tabTutorialChanged)

public:
    Settings(AppServices& services, ports::CommunityTabs& tabs, QObject* parent = nullptr);

    QString theme() const { return m_theme; }
    QColor accent() const { return m_accent; }
    QColor background() const { return m_background; }
    bool sound() const { return m_sound; }
    void setSound(bool on);
    bool notifications() const { return m_notifications; }
    void setNotifications(bool on);
    bool windowActive() const { return m_windowActive; }
    QString language() const { return m_language; }
    void setLanguage(const QString& language);
    QString uiLanguage() const;
    void setWindowActive(bool active);
    int columns() const { return m_columns; }
    bool screenShown() const { return m_screenShown; }
    void setScreenShown(bool shown);
    QString tab() const { return m_tab; }
    QString tabTutorial() const { return m_tabTutorial; }

    /// @brief The image of `image` in `theme`, or an empty address when there is none.
    Q_INVOKABLE static QUrl buttonImage(const QString& theme, const QString& image);

    /// @brief Applies and stores a theme.
    Q_INVOKABLE void updateColor(const QString& color);
    /// @brief Shows the settings screen; the first time on this device, its tutorial instead.
    Q_INVOKABLE void openSettings();
    /// @brief Shows the settings-info tutorial if it has not been shown on this device, and
    /// marks it shown.
    Q_INVOKABLE void settingsInfoTutorial();
    /// @brief "Got it" of the settings-info tutorial: closes it and opens the settings screen.
    Q_INVOKABLE void closeSettingsInfoTutorial();
    /// @brief Hides the settings screen; it reopens on the inner settings tab.
    Q_INVOKABLE void closeSettings();
    /// @brief Tab buttons.
    Q_INVOKABLE void openInnerSettings();
    Q_INVOKABLE void openMessageSettings();
    Q_INVOKABLE void openTrophiesSettings();
    Q_INVOKABLE void openJobsSettings();
    Q_INVOKABLE void openSocial();
    Q_INVOKABLE void openAboutSettings();
    /// @brief "Got it" of a tab's tutorial overlay (or of the settings-info tutorial).
    Q_INVOKABLE void closeTabTutorial();

Q_SIGNALS:
    void themeChanged();
    void soundChanged();
    void notificationsChanged();
    void windowActiveChanged();
    void languageChanged();
    void screenShownChanged();
    void tabChanged();
    void tabTutorialChanged();

private:
    void showTab(const QString& tab);
    // Shows `tab`, its tutorial first when it has not been seen on this device.
    void openTabWithTutorial(std::string_view key, const char* tutorial, const QString& tab);

    AppServices& m_services;
    ports::CommunityTabs& m_tabs;
    QString m_theme;
    QColor m_accent;
    QColor m_background;
    bool m_sound = true;
    bool m_notifications = true;
    bool m_windowActive = true;
    QString m_language;
    int m_columns = 1;
    bool m_screenShown = false;
    QString m_tab = QStringLiteral("innerSettingsPanel");
    QString m_tabTutorial;
};

}  // namespace quorin
