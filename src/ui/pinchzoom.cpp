/*
 * Turns pinches and wheel steps into a clamped wanted zoom and eases the scale towards it.
 * touches() and wheel() set only the zoom and the centre, the latter worked out at the current
 * scale; advance() alone moves the scale, so it has to run each frame, and its result must become
 * the new scroll position.
 */
#include "src/ui/pinchzoom.h"

#include <algorithm>
#include <cmath>

namespace quorin {

bool PinchZoom::settled() const { return std::abs(m_scale - m_zoom) <= 0.001; }

double PinchZoom::distance(QPointF a, QPointF b) const {
    const QPointF d = (a - b) / m_scale;
    return std::hypot(d.x(), d.y());
}

void PinchZoom::setZoom(double zoom) {
    zoom = std::clamp(zoom, m_minZoom, m_maxZoom);
    if (zoom == m_zoom) return;
    const bool wasSettled = settled();
    m_zoom = zoom;
    emit zoomChanged();
    // `settled` is notified by scaleChanged, so a flip is announced here although the scale has
    // not moved yet.
    if (wasSettled != settled()) emit scaleChanged();
}

void PinchZoom::centreOn(QPointF view, QPointF offset) {
    m_center = (offset + view) / m_scale;
    emit zoomChanged();
}

void PinchZoom::setPinching(bool pinching, bool blockPan) {
    if (pinching == m_pinching && blockPan == m_blockPan) return;
    m_pinching = pinching;
    m_blockPan = blockPan;
    emit pinchingChanged();
}

void PinchZoom::touches(const QList<QPointF>& view, QPointF offset) {
    if (view.size() != 2) {
        setPinching(false, m_blockPan && !view.isEmpty());
        return;
    }
    // distance() divides by the scale; multiplying it back gives view units, so the easing scale
    // does not disturb the pinch's ratio.
    const double dist = distance(view[0], view[1]) * m_scale;
    if (!m_pinching) {
        m_startPinchDist = dist;
        m_startPinchZoom = m_zoom;
        centreOn((view[0] + view[1]) / 2, offset);
        setPinching(true, true);
        return;
    }
    // Two fingers that started on one spot have no distance to compare with: the zoom holds.
    if (m_startPinchDist > 0) setZoom(dist / m_startPinchDist * m_startPinchZoom);
}

void PinchZoom::wheel(double steps, QPointF view, QPointF offset) {
    if (!(std::abs(steps) > 0) || !std::isfinite(steps)) return;
    setZoom(m_zoom * (1 + steps * m_mouseWheelSensitivity));
    centreOn(view, offset);
}

QPointF PinchZoom::advance(double seconds, QPointF offset) {
    if (settled()) return offset;
    const QPointF onScreen = m_center * m_scale - offset;
    // The clamp stops a long frame from overshooting: at speed 10, 0.02 s covers a fifth of the
    // gap, 0.5 s all of it.
    const double t = std::clamp(m_zoomLerpSpeed * seconds, 0.0, 1.0);
    m_scale += (m_zoom - m_scale) * t;
    emit scaleChanged();
    return m_center * m_scale - onScreen;
}

}  // namespace quorin
