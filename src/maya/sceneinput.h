#pragma once
// SceneInputArea lies over the scene view and turns the pointer into what the scene view
// does (SceneView): the primary button or one finger selects (a click, or a drag that draws
// the rectangle), Control held toggles; the right button, or Alt with the primary one, orbits;
// the middle button, Alt with the middle one, or Shift with the right one pans; the wheel
// zooms. Two fingers zoom by their spread, pan by their midpoint and orbit by their turn; once
// two fingers have touched, nothing selects until every finger is lifted. Hover names the
// object under the pointer.

#include <QtQml/qqmlregistration.h>

#include <QPointF>
#include <QPointer>
#include <QQuickItem>

#include "src/maya/sceneview.h"

namespace quorin {

class SceneInputArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorin::SceneView* scene READ scene WRITE setScene NOTIFY sceneChanged)

public:
    // How much one wheel step (120 eighths of a degree) brings the camera closer.
    static constexpr double kWheelStep = 1.15;
    // Degrees of turn per pixel of a drag are the scene view's; a two-finger twist turns
    // the camera by the same angle.

    explicit SceneInputArea(QQuickItem* parent = nullptr);
    SceneView* scene() const { return m_scene; }
    void setScene(SceneView* scene);

Q_SIGNALS:
    void sceneChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    enum class Drag { None, Select, Orbit, Pan };
    void endDrag();

    QPointer<SceneView> m_scene;
    Drag m_drag = Drag::None;
    QPointF m_last;
    // Touch: the two fingers' last midpoint, spread and angle; whether two have touched
    // since the screen was last free of fingers.
    bool m_twoFingers = false;
    bool m_blocked = false;
    QPointF m_mid;
    double m_spread = 0;
    double m_angle = 0;
};

}  // namespace quorin
