/*
 * Turns wake() calls from any thread into timed runs of the pass on the owner's thread. The first
 * wake() queues start(), which starts the timer; each timeout runs frame(), and the timer stops
 * once a pass reports nothing pending and no wake() came meanwhile. The two static calls stand
 * apart from this cycle.
 */
#include "src/core/framedriver.h"

#include <QMetaMethod>
#include <QPointer>

namespace quorin {

FrameDriver::FrameDriver(std::function<bool()> pass, QObject* parent)
    : QObject(parent), m_pass(std::move(pass)) {
    m_timer.setInterval(kFrameMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameDriver::frame);
}

void FrameDriver::wake() {
    // Only the first wake after a frame posts an event; the rest find m_woken already set.
    if (!m_woken.exchange(true, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(this, "start", Qt::QueuedConnection);
}

void FrameDriver::stop() {
    m_stopped = true;
    m_timer.stop();
}

void FrameDriver::start() {
    if (!m_stopped && !m_timer.isActive()) m_timer.start();
}

void FrameDriver::tick() {
    frame();
}

void FrameDriver::frame() {
    if (m_stopped) return;
    // Clear before the pass: a flag raised during the pass wakes us again, so it is never lost.
    m_woken.store(false, std::memory_order_release);
    ++m_frames;
    const bool pending = m_pass();
    // After a tick() with the timer idle, pending work starts it here.
    if (!pending && !m_woken.load(std::memory_order_acquire))
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

namespace {
bool hasOperation(QObject* target, const char* operation) {
    const QMetaObject* mo = target->metaObject();
    // Only operations without arguments match: "reload" is looked up as "reload()".
    const QByteArray sig = QByteArray(operation) + "()";
    return mo->indexOfMethod(sig.constData()) >= 0;
}
}  // namespace

bool FrameDriver::callLater(QObject* target, const char* operation, int ms) {
    if (!target || !hasOperation(target, operation)) return false;
    const QByteArray name(operation);
    // The target is also the context, so its destruction cancels the call. The name is a copy, as
    // the caller's buffer may be gone by then.
    QTimer::singleShot(ms, target, [target, name] {
        QMetaObject::invokeMethod(target, name.constData(), Qt::DirectConnection);
    });
    return true;
}

QTimer* FrameDriver::callRepeating(QObject* target, const char* operation, int firstMs,
                                   int everyMs) {
    if (!target || !hasOperation(target, operation)) return nullptr;
    auto* timer = new QTimer(target);
    timer->setSingleShot(true);
    timer->setInterval(firstMs);
    const QByteArray name(operation);
    QObject::connect(timer, &QTimer::timeout, target, [timer, target, name, everyMs] {
        // With firstMs 500 and everyMs 100 the operation runs at about 500, 600 and 700 ms. The
        // switch comes before the call, so an operation that stops the timer is not overruled.
        if (timer->isSingleShot()) {
            timer->setSingleShot(false);
            timer->setInterval(everyMs);
            timer->start();
        }
        QMetaObject::invokeMethod(target, name.constData(), Qt::DirectConnection);
    });
    timer->start();
    return timer;
}

}  // namespace quorin
