#include "src/core/languagewatch.h"

#include <QCoreApplication>
#include <QEvent>

namespace quorin {

namespace {
// Installing or removing a translator sends the application a LanguageChange event.
class LanguageWatch : public QObject {
public:
    LanguageWatch(QObject* owner, std::function<void()> changed)
        : QObject(owner), m_changed(std::move(changed)) {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};
}  // namespace

void onLanguageChange(QObject* owner, std::function<void()> changed) {
    new LanguageWatch(owner, std::move(changed));
}

}  // namespace quorin
