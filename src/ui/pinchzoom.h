#pragma once
// The zoom of a scrolling list that fingers pinch and the wheel turns: the wanted zoom, the
// scale that eases towards it frame by frame, and the point that stays put on screen while
// the scale changes. A list's screen feeds it the touches and wheel steps over the list with
// the list's scroll position, and each frame asks where the list must scroll so that the zoom's
// centre keeps its place; the list lays its rows out at `scale`.
//
// Coordinates: `view` points are in the list's frame, `offset` is the list's scroll position
// (contentX, contentY) at the current scale, and a content point is a point of the list's
// content at scale 1, so content = (offset + view) / scale. GUI thread.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace quorin {

class PinchZoom : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double minZoom MEMBER m_minZoom NOTIFY limitsChanged)
    Q_PROPERTY(double maxZoom MEMBER m_maxZoom NOTIFY limitsChanged)
    Q_PROPERTY(double zoomLerpSpeed MEMBER m_zoomLerpSpeed NOTIFY limitsChanged)
    Q_PROPERTY(double mouseWheelSensitivity MEMBER m_mouseWheelSensitivity NOTIFY limitsChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(bool settled READ settled NOTIFY scaleChanged)
    Q_PROPERTY(bool pinching READ pinching NOTIFY pinchingChanged)
    Q_PROPERTY(bool blockPan READ blockPan NOTIFY pinchingChanged)
    Q_PROPERTY(QPointF center READ center NOTIFY zoomChanged)

public:
    explicit PinchZoom(QObject* parent = nullptr) : QObject(parent) {}

    double zoom() const { return m_zoom; }
    double scale() const { return m_scale; }
    // The scale is within 0.001 of the wanted zoom: no frame changes it.
    bool settled() const;
    bool pinching() const { return m_pinching; }
    // Scrolling is held: from the start of a pinch until no finger touches the list.
    bool blockPan() const { return m_blockPan; }
    // The content point that keeps its place on screen while the scale changes.
    QPointF center() const { return m_center; }

    // The fingers on the list now (all of them, in the order they touched). Exactly two pinch:
    // the first update with two starts a pinch around their midpoint, later ones zoom by the
    // ratio of their distance to the starting one. Any other count ends the pinch; none at all
    // lets the list scroll again.
    Q_INVOKABLE void touches(const QList<QPointF>& view, QPointF offset);
    // A wheel step of `steps` (0.1 a notch) at `view`: the zoom grows by steps × sensitivity
    // around that point.
    Q_INVOKABLE void wheel(double steps, QPointF view, QPointF offset);
    // One frame of `seconds`: the scale eases towards the zoom; returns the scroll position
    // that keeps the centre where it is on screen (`offset` itself when nothing changed).
    Q_INVOKABLE QPointF advance(double seconds, QPointF offset);

    // The distance of two view points in content coordinates.
    double distance(QPointF a, QPointF b) const;

signals:
    void limitsChanged();
    void zoomChanged();
    void scaleChanged();
    void pinchingChanged();

private:
    void setZoom(double zoom);
    void centreOn(QPointF view, QPointF offset);
    void setPinching(bool pinching, bool blockPan);

    double m_minZoom = 0.1;
    double m_maxZoom = 10;
    double m_zoomLerpSpeed = 10;
    double m_mouseWheelSensitivity = 1;
    double m_zoom = 1;
    double m_scale = 1;
    bool m_pinching = false;
    bool m_blockPan = false;
    double m_startPinchDist = 0;
    double m_startPinchZoom = 0;
    QPointF m_center;
};

}  // namespace quorin
