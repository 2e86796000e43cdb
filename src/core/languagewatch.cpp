#include "src/core/languagewatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <utility>
#include <vector>

namespace quorin {

namespace {
// Installing or removing a translator sends the application a LanguageChange event. A filter
// on the application sees every event of the interface thread, so there is one for all the
// hooks, not one per hook.
class LanguageWatch : public QObject {
public:
    // The watch of the running application (made again for a later one).
    static LanguageWatch& instance() {
        static LanguageWatch watch;
        QCoreApplication* app = QCoreApplication::instance();
        if (watch.m_app != app) {
            watch.m_hooks.clear();
            watch.m_app = app;
            app->installEventFilter(&watch);
        }
        return watch;
    }

    void add(QObject* owner, std::function<void()> changed) {
        std::erase_if(m_hooks, [](const Hook& h) { return h.owner.isNull(); });
        m_hooks.push_back({owner, std::move(changed)});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::LanguageChange || watched != QCoreApplication::instance())
            return false;
        const std::vector<Hook> hooks = m_hooks;  // a hook may add another
        for (const Hook& h : hooks) {
            if (h.owner) h.changed();
        }
        return false;
    }

private:
    struct Hook {
        QPointer<QObject> owner;
        std::function<void()> changed;
    };
    QPointer<QCoreApplication> m_app;
    std::vector<Hook> m_hooks;
};
}  // namespace

void onLanguageChange(QObject* owner, std::function<void()> changed) {
    if (!QCoreApplication::instance()) return;
    LanguageWatch::instance().add(owner, std::move(changed));
}

}  // namespace quorin
