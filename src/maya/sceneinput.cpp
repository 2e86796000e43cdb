/*
 * Turns mouse, wheel, hover and touch events into calls on the scene view, which holds the camera
 * and the selection. A press chooses the drag mode, moves are passed on by that mode, and endDrag
 * closes it, telling the scene only when the drag was a selection. Touch shares the same mode for
 * one-finger selection and drives the camera directly with two fingers.
 */
#include "src/maya/sceneinput.h"

#include <QtMath>
#include <cmath>

namespace quorin {

SceneInputArea::SceneInputArea(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(true);
}

// The size is passed at once because geometryChange comes only when the size changes, and the item
// may have had its size before the scene was set.
void SceneInputArea::setScene(SceneView* scene) {
    if (scene == m_scene) return;
    m_scene = scene;
    if (m_scene) m_scene->setViewport(width(), height());
    Q_EMIT sceneChanged();
}

void SceneInputArea::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    if (m_scene) m_scene->setViewport(now.width(), now.height());
}

void SceneInputArea::mousePressEvent(QMouseEvent* event) {
    // One drag at a time: a second button pressed during a drag is ignored, so the mode stays as
    // the first press chose it.
    if (!m_scene || m_drag != Drag::None) return event->ignore();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const Qt::MouseButton button = event->button();
    m_last = event->position();
    if (button == Qt::LeftButton && (mods & Qt::AltModifier)) {
        m_drag = Drag::Orbit;
    } else if (button == Qt::MiddleButton ||
               (button == Qt::RightButton && (mods & Qt::ShiftModifier))) {
        m_drag = Drag::Pan;
    } else if (button == Qt::RightButton) {
        m_drag = Drag::Orbit;
    } else if (button == Qt::LeftButton) {
        m_drag = Drag::Select;
        // The hover label is cleared here, since hover moves are not passed on while a drag runs.
        m_scene->leave();
        m_scene->press(m_last.x(), m_last.y(), mods & Qt::ControlModifier);
    } else {
        return event->ignore();
    }
    event->accept();
}

void SceneInputArea::mouseMoveEvent(QMouseEvent* event) {
    if (!m_scene) return;
    const QPointF at = event->position();
    const QPointF delta = at - m_last;
    m_last = at;
    switch (m_drag) {
        case Drag::Select:
            m_scene->move(at.x(), at.y());
            break;
        case Drag::Orbit:
            m_scene->orbit(delta.x(), delta.y());
            break;
        case Drag::Pan:
            m_scene->pan(delta.x(), delta.y());
            break;
        case Drag::None:
            break;
    }
}

void SceneInputArea::mouseReleaseEvent(QMouseEvent* event) {
    // By now buttons() no longer holds the released button, so a camera drag goes on until the
    // last button is up, while a selection ends at the first release.
    if (event->buttons() != Qt::NoButton && m_drag != Drag::Select) return;
    endDrag();
}

void SceneInputArea::mouseUngrabEvent() {
    endDrag();
}

// May be called twice for one drag, by the release and by the lost grab: the second call finds
// Drag::None and does nothing.
void SceneInputArea::endDrag() {
    if (m_drag == Drag::Select && m_scene) m_scene->release();
    m_drag = Drag::None;
}

void SceneInputArea::hoverMoveEvent(QHoverEvent* event) {
    if (m_scene && m_drag == Drag::None) m_scene->hover(event->position().x(), event->position().y());
}

void SceneInputArea::hoverLeaveEvent(QHoverEvent*) {
    if (m_scene) m_scene->leave();
}

void SceneInputArea::wheelEvent(QWheelEvent* event) {
    if (!m_scene) return event->ignore();
    const QPoint steps = event->angleDelta();
    if (steps.y() == 0) return event->ignore();
    // The power makes steps add up evenly: 120 gives 1.15, 240 gives 1.3225, and -120 gives 1 /
    // 1.15, which undoes one step forward.
    m_scene->zoom(std::pow(kWheelStep, steps.y() / 120.0));
    event->accept();
}

void SceneInputArea::touchEvent(QTouchEvent* event) {
    if (!m_scene) return event->ignore();
    QList<QEventPoint> down;
    for (const QEventPoint& p : event->points())
        if (p.state() != QEventPoint::Released) down.append(p);
    if (down.isEmpty()) {
        // Every finger is lifted: a selecting finger's release ends its drag.
        if (m_drag == Drag::Select) endDrag();
        m_drag = Drag::None;
        m_twoFingers = false;
        m_blocked = false;
        event->accept();
        return;
    }
    if (down.size() >= 2) {
        const QPointF a = down[0].position(), b = down[1].position();
        const QPointF mid = (a + b) / 2;
        const double spread = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double angle = qRadiansToDegrees(std::atan2(b.y() - a.y(), b.x() - a.x()));
        // The first event with two fingers only records midpoint, spread and angle below; without
        // that, the camera would jump by the difference from an earlier gesture.
        if (!m_twoFingers) {
            // The second finger ends a selection the first one began; from here until every
            // finger is lifted, fingers move the camera only.
            if (m_drag == Drag::Select) endDrag();
            m_drag = Drag::None;
            m_twoFingers = true;
            m_blocked = true;
        } else {
            if (m_spread > 0 && spread > 0) m_scene->zoom(spread / m_spread);
            m_scene->pan(mid.x() - m_mid.x(), mid.y() - m_mid.y());
            // atan2 jumps at 180 degrees: from 179 to -179 the difference is -358, which the wrap
            // turns into the real turn of 2.
            double turn = angle - m_angle;
            if (turn > 180) turn -= 360;
            if (turn < -180) turn += 360;
            // 0.4 degrees a pixel is the drag's turn; a twist turns the camera one to one.
            m_scene->orbit(-turn / 0.4, 0);
        }
        m_mid = mid;
        m_spread = spread;
        m_angle = angle;
        event->accept();
        return;
    }
    // Forgetting the pair makes a second finger that returns start from fresh values; m_blocked
    // stays set, so the finger left down selects nothing.
    m_twoFingers = false;
    const QEventPoint& p = down.first();
    if (m_blocked) return event->accept();
    // Only a fresh touch starts a selection; a finger still down after the grab was lost does not.
    if (p.state() == QEventPoint::Pressed && m_drag == Drag::None) {
        m_drag = Drag::Select;
        m_scene->press(p.position().x(), p.position().y(), event->modifiers() & Qt::ControlModifier);
    } else if (m_drag == Drag::Select) {
        m_scene->move(p.position().x(), p.position().y());
    }
    event->accept();
}

void SceneInputArea::touchUngrabEvent() {
    endDrag();
    m_twoFingers = false;
    m_blocked = false;
}

}  // namespace quorin
