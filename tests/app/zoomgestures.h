#pragma once
// The gestures that zoom and scroll a view, sent to a window as a device sends them: wheel
// notches with or without Control, two fingers spreading around a midpoint, one finger
// dragging; and the zoom item's state read back. For the screens' tests.

#include <QCoreApplication>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantList>
#include <QWheelEvent>
#include <cmath>

namespace quorin::testing {

// `notches` of the wheel (120 each) at `at` in window coordinates.
inline void wheelAt(QQuickWindow* window, QPointF at, int notches,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent wheel(at, window->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
}

// The centre of `item` in window coordinates.
inline QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Two fingers put down `from` apart around `mid` and spread (or brought together) to `to`
// apart in steps; both stay down.
inline void pinch(QQuickWindow* window, QPointingDevice* touch, QPoint mid, int from, int to) {
    QTest::touchEvent(window, touch).press(0, mid - QPoint(from / 2, 0)).press(1, mid + QPoint(from / 2, 0));
    for (int step = 1; step <= 4; ++step) {
        const int apart = from + (to - from) * step / 4;
        QTest::touchEvent(window, touch)
            .move(0, mid - QPoint(apart / 2, 0))
            .move(1, mid + QPoint(apart / 2, 0));
    }
}

// One finger (id `id`) moved from `from` by `by` in steps, not lifted.
inline void dragFinger(QQuickWindow* window, QPointingDevice* touch, int id, QPoint from,
                       QPoint by) {
    for (int step = 1; step <= 8; ++step)
        QTest::touchEvent(window, touch).move(id, from + by * step / 8);
}

// The zoom item's wanted zoom, its scale now and whether it holds the view still.
inline double zoomOf(QQuickItem* zoom) { return zoom->property("zoom").toDouble(); }
inline double scaleOf(QQuickItem* zoom) { return zoom->property("contentScale").toDouble(); }
inline bool settledAt(QQuickItem* zoom, double wanted) {
    return std::abs(zoomOf(zoom) - wanted) < 1e-6 && std::abs(scaleOf(zoom) - wanted) <= 0.001;
}

// Whether the zoom item has seen its one finger at `at` (window coordinates).
inline bool touchedAt(QQuickItem* zoom, QPoint at) {
    const QVariantList fingers = zoom->property("fingers").toList();
    return fingers.size() == 1 &&
           (zoom->mapToScene(fingers[0].toPointF()) - QPointF(at)).manhattanLength() < 1;
}

}  // namespace quorin::testing
