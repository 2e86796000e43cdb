/*
 * Holds the state of the popup and the log panel and signals its changes. A log line leads to a
 * posted readLog(), which takes the text from m_logFrom onward; clearLog() moves that start to the
 * log's present end, so older lines drop out.
 */
#include "src/core/noticeboard.h"

#include "src/core/applog.h"

namespace quorin {

NoticeBoard::NoticeBoard(Browser& browser, std::shared_ptr<Session> session, QObject* parent)
    : QObject(parent),
      m_browser(browser),
      m_session(std::move(session)),
      m_logFrom(AppLog::instance().textFrom(std::string::npos).end) {
    // Runs on the writing thread; the read itself happens on the interface thread. The
    // listener is removed before the board goes; a read posted after teardown is dropped.
    m_logListener = AppLog::instance().addListener([this, s = m_session, pending = m_readPending] {
        // The link is tested first: a detached one must not leave the flag set, since no read
        // would follow to clear it.
        if (!s->link.attached() || pending->exchange(true)) return;
        s->link.post([this] { readLog(); });
    });
}

NoticeBoard::~NoticeBoard() {
    AppLog::instance().removeListener(m_logListener);
}

void NoticeBoard::readLog() {
    // Cleared before the text is read, so a line written during the read posts another one.
    m_readPending->store(false);
    const QString text = QString::fromStdString(AppLog::instance().textFrom(m_logFrom).text);
    if (text == m_logText) return;
    m_logText = text;
    Q_EMIT logTextChanged();
}

void NoticeBoard::showPopup(const QString& title, const QString& message,
                            const QString& detail) {
    m_title = title;
    m_message = message;
    m_detail = detail;
    m_popupShown = true;
    Q_EMIT popupChanged();
}

void NoticeBoard::openWebAddress(const QString& url) {
    m_browser.open(safeWebUrl(url.toStdString()));
}

// accepted() comes last, so a popup that a listener shows in answer is not hidden again.
void NoticeBoard::accept() {
    m_popupShown = false;
    Q_EMIT popupChanged();
    Q_EMIT accepted();
}

void NoticeBoard::showLog() {
    m_popupShown = false;
    Q_EMIT popupChanged();
    readLog();
    setLogShown(true);
}

void NoticeBoard::clearLog() {
    m_logFrom = AppLog::instance().textFrom(std::string::npos).end;
    readLog();
}

void NoticeBoard::closeLog() {
    setLogShown(false);
}

void NoticeBoard::setLogShown(bool shown) {
    if (m_logShown == shown) return;
    m_logShown = shown;
    Q_EMIT logShownChanged();
}

}  // namespace quorin
