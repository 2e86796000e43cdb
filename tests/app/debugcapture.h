#pragma once
// DebugCapture collects the debug output written while it lives, line by line, from any
// thread; tests use it to check the lines the app writes where users never look.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <mutex>
#include <vector>

namespace quorin::testing {

class DebugCapture {
public:
    DebugCapture() {
        s_current = this;
        m_previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<QString> lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // The lines that begin with one of `prefixes`, joined by "|".
    QString matching(const QStringList& prefixes) {
        QStringList out;
        for (const QString& l : lines())
            for (const QString& p : prefixes)
                if (l.startsWith(p)) out << l;
        return out.join(QLatin1Char('|'));
    }
    // The number of lines that contain `part`.
    int count(const QString& part) {
        int n = 0;
        for (const QString& l : lines()) n += l.contains(part) ? 1 : 0;
        return n;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg) {
        DebugCapture* self = s_current;
        if (!self) return;
        std::lock_guard lock(self->m_mutex);
        self->m_lines.push_back(msg);
    }
    static inline DebugCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    std::vector<QString> m_lines;
};

}  // namespace quorin::testing
