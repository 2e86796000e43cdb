#pragma once
// Settings is the component that owns the colour theme of the main screen and the six tabs of
// the settings screen. At start it writes the first-run preferences, applies the stored
// theme and sets the column slider from the stored column count. It lives on the screen
// object named "Main Camera" (its own objectName is "Settings"). Interface thread only.

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

#include "src/core/appservices.h"
#include "src/ui/screensystem.h"

namespace quorin {

class Settings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// @brief The services (preferences) the component works through.
    Q_PROPERTY(quorin::AppServices* services READ services WRITE setServices REQUIRED)
    /// @brief The item under which the themed elements live.
    Q_PROPERTY(QQuickItem* screen READ screen WRITE setScreen REQUIRED)
    /// @brief The controller whose loads the tabs start, called by operation name.
    Q_PROPERTY(QObject* authController READ authController WRITE setAuthController REQUIRED)
    /// @brief The theme applied last.
    Q_PROPERTY(QString theme READ theme NOTIFY themeChanged)
    /// @brief The accent colour of the theme's artwork, for the screens' own accents.
    Q_PROPERTY(QColor accent READ accent NOTIFY themeChanged)
    /// @brief The background colour of the theme.
    Q_PROPERTY(QColor background READ background NOTIFY themeChanged)

public:
    explicit Settings(QObject* parent = nullptr);

    static QString currentTheme;
    static int currentSound;

    AppServices* services() const { return m_services; }
    void setServices(AppServices* s) { m_services = s; }
    QQuickItem* screen() const { return m_screen.root(); }
    void setScreen(QQuickItem* root) { m_screen.setRoot(root); }
    QObject* authController() const { return m_controller; }
    void setAuthController(QObject* c);
    QString theme() const { return m_theme; }
    QColor accent() const { return m_accent; }
    QColor background() const { return m_background; }

    /// @brief The image resource "Buttons/<theme>/<image>", or an empty address when the
    /// theme has no such image.
    Q_INVOKABLE static QUrl buttonImage(const QString& theme, const QString& image);

    /// @brief Start of the component: first-run values, the stored theme, the column slider.
    Q_INVOKABLE void start();
    /// @brief Applies and stores a theme.
    Q_INVOKABLE void updateColor(const QString& color);
    /// @brief Shows the settings screen.
    Q_INVOKABLE void openSettings();
    /// @brief Hides the settings screen; it reopens on the inner settings tab.
    Q_INVOKABLE void closeSettings();
    /// @brief Tab buttons.
    Q_INVOKABLE void openInnerSettings();
    Q_INVOKABLE void openMessageSettings();
    Q_INVOKABLE void openTrophiesSettings();
    Q_INVOKABLE void openJobsSettings();
    Q_INVOKABLE void openSocial();
    Q_INVOKABLE void openAboutSettings();
    /// @brief The tabs' tutorial overlays, shown when due.
    Q_INVOKABLE void messagesTutorial();
    Q_INVOKABLE void trophiesTutorial();
    Q_INVOKABLE void jobsTutorial();
    Q_INVOKABLE void socialTutorial();
    /// @brief Destroys a screen element.
    Q_INVOKABLE void closeWidget(QObject* widget);

Q_SIGNALS:
    void themeChanged();

private:
    void showTab(const char* tab);
    void openTabWithTutorial(const char* key, void (Settings::*tutorial)(), const char* load,
                             const char* tab);
    void showTutorial(const char* key, const char* templateName);

    QPointer<AppServices> m_services;
    QPointer<QObject> m_controller;
    ScreenSystem m_screen;
    QString m_theme;
    QColor m_accent;
    QColor m_background;
};

}  // namespace quorin
