#pragma once
// NoticeBoard is the popup, the app log's panel and the opening of web addresses: the ports
// Notices and Links for every feature, and the model the popup and log panels bind to. A
// popup shows a title and a message over every screen until OK (accepted(), which a
// feature with a pending action listens to) or the way to the log closes it. The log text
// follows the app log while the session runs: a line written on any thread reaches the text
// through the session's link, in one step on the interface thread; after teardown the text
// stays as it was. The app log is the process's; the panel shows only the lines written since
// the board was made or last cleared (at sign-out), so nothing of an earlier account stays. Interface thread only, apart from the log's listener.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

#include "src/core/browser.h"
#include "src/core/ports/links.h"
#include "src/core/session.h"

namespace quorin {

class NoticeBoard : public QObject, public ports::Notices, public ports::Links {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the notice board")
    /// @brief The popup's title and message, and whether it is shown.
    Q_PROPERTY(QString popupTitle READ popupTitle NOTIFY popupChanged)
    Q_PROPERTY(QString popupMessage READ popupMessage NOTIFY popupChanged)
    /// @brief The popup's detail line in plain words: what happened and what to do (may be empty).
    Q_PROPERTY(QString popupDetail READ popupDetail NOTIFY popupChanged)
    Q_PROPERTY(bool popupShown READ popupShown NOTIFY popupChanged)
    /// @brief Whether the log panel is shown.
    Q_PROPERTY(bool logShown READ logShown NOTIFY logShownChanged)
    /// @brief Every line of the app log, in order.
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged)

public:
    NoticeBoard(Browser& browser, std::shared_ptr<Session> session, QObject* parent = nullptr);
    ~NoticeBoard() override;

    QString popupTitle() const { return m_title; }
    QString popupMessage() const { return m_message; }
    QString popupDetail() const { return m_detail; }
    bool popupShown() const { return m_popupShown; }
    bool logShown() const { return m_logShown; }
    QString logText() const { return m_logText; }

    /// @brief Shows the popup with a title, a message and a detail line (a later one replaces it).
    Q_INVOKABLE void showPopup(const QString& title, const QString& message,
                               const QString& detail = QString()) override;
    /// @brief Opens a link in the browser, only ever as an http or https address.
    Q_INVOKABLE void openWebAddress(const QString& url) override;
    /// @brief OK of the popup: hides it and tells accepted().
    Q_INVOKABLE void accept();
    /// @brief The popup's way to the log: hides the popup and shows the log panel.
    Q_INVOKABLE void showLog();
    /// @brief Hides the log panel.
    Q_INVOKABLE void closeLog();
    /// @brief Starts the panel's text afresh: the lines written so far are no longer shown.
    void clearLog();

Q_SIGNALS:
    void popupChanged();
    void logShownChanged();
    void logTextChanged();
    // The popup's OK was pressed (after it was hidden).
    void accepted();

private:
    void readLog();
    void setLogShown(bool shown);

    Browser& m_browser;
    std::shared_ptr<Session> m_session;
    QString m_title;
    QString m_message;
    QString m_detail;
    bool m_popupShown = false;
    bool m_logShown = false;
    QString m_logText;
    std::size_t m_logFrom = 0;  // where in the app log the panel's text starts
    // Set while a read of the log is on its way to the interface thread, so that a burst of
    // lines costs one read.
    std::shared_ptr<std::atomic<bool>> m_readPending = std::make_shared<std::atomic<bool>>(false);
    int m_logListener = -1;
};

}  // namespace quorin
