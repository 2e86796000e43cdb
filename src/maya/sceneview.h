#pragma once
// SceneView is the controller of the scene view: Maya's objects drawn as boxes in a 3D view
// of the app, a camera that orbits, pans and zooms, the name of the object under the
// pointer, and box selection (BoxSelection) whose result goes back to Maya as one script run
// through the channel (a cmds.select of the names, quoted safely), shown with its result like
// a tap's run but counted nowhere: no run, click or score.
//
// The scene comes from the Maya side on request (Client::requestScene): when the view opens,
// when its refresh is asked for, and when Maya says its selection changed. Requests do not
// pile up: one is out at a time, and changes told meanwhile make one more. A scene that
// arrives during a drag waits for the drag's end. The camera is the controller's own (target,
// yaw, pitch, distance, field of view): the view's camera is bound to it, and the same numbers
// project objects to the screen and cast the rays that find the object under a point, so
// what the user sees is what a click hits.
//
// Threads: the interface thread only; the scene crosses from the channel's thread whole.

#include <QtQml/qqmlregistration.h>
#include <QtQuick3D/qquick3dinstancing.h>

#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuaternion>
#include <QRectF>
#include <QString>
#include <QVector3D>
#include <memory>
#include <optional>
#include <vector>

#include "channel/scene.h"
#include "src/maya/boxselection.h"

namespace quorin {

class Client;

// The boxes of the scene for the view's one instanced cube model: each at its object's
// position, scaled to its size, tinted red when selected and white otherwise.
class SceneInstances : public QQuick3DInstancing {
    Q_OBJECT
    QML_ANONYMOUS
public:
    // The size of the model the boxes are drawn from (Qt Quick 3D's #Cube: 100 units).
    static constexpr float kModelSize = 100.0f;
    // The least size a box is drawn at, so that an object of no size still shows.
    static constexpr float kLeastSize = 0.05f;

    explicit SceneInstances(QQuick3DObject* parent = nullptr);
    void setBoxes(const std::vector<SceneObject>& objects, const BoxSelection& selection);
    // The tint of box `i` changes; the table is rebuilt at the next frame.
    void setSelected(std::size_t i, bool selected);
    int count() const { return int(m_entries.size()); }

protected:
    QByteArray getInstanceBuffer(int* instanceCount) override;

private:
    std::vector<InstanceTableEntry> m_entries;
};

// A camera that orbits a target point. Angles in degrees; yaw turns around the vertical axis,
// pitch raises the camera over the target (-89..89).
struct OrbitCamera {
    QVector3D target;
    float yaw = 30.0f;
    float pitch = 25.0f;
    float distance = 10.0f;
    float fieldOfView = 60.0f;  // vertical, as Qt Quick 3D's PerspectiveCamera

    QVector3D position() const;
    QQuaternion rotation() const;
    float clipNear() const { return distance / 1000.0f; }
    float clipFar() const { return distance * 1000.0f; }
    // Projection times view for a viewport of this size.
    QMatrix4x4 viewProjection(QSizeF viewport) const;
    // Where `point` shows in the viewport, or nothing when it is behind the camera.
    std::optional<ScreenPoint> project(const QVector3D& point, QSizeF viewport) const;
    // The ray through the viewport point `at`: its origin and its unit direction.
    std::pair<QVector3D, QVector3D> ray(QPointF at, QSizeF viewport) const;
};

class SceneView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the Maya link makes the scene view")
    /// @brief Whether the scene view is shown.
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    /// @brief The boxes, for the view's instanced model.
    Q_PROPERTY(quorin::SceneInstances* instances READ instances CONSTANT)
    /// @brief The state of the scene in one line: asking, how many objects, or why there is none.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(int objectCount READ objectCount NOTIFY sceneChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    /// @brief The camera, for the view's PerspectiveCamera.
    Q_PROPERTY(QVector3D cameraPosition READ cameraPosition NOTIFY cameraChanged)
    Q_PROPERTY(QQuaternion cameraRotation READ cameraRotation NOTIFY cameraChanged)
    Q_PROPERTY(float fieldOfView READ fieldOfView NOTIFY cameraChanged)
    Q_PROPERTY(float clipNear READ clipNear NOTIFY cameraChanged)
    Q_PROPERTY(float clipFar READ clipFar NOTIFY cameraChanged)
    /// @brief The selection rectangle while a drag selects (in the view's coordinates).
    Q_PROPERTY(bool selecting READ selecting NOTIFY boxChanged)
    Q_PROPERTY(QRectF selectionBox READ selectionBox NOTIFY boxChanged)
    /// @brief Whether a drag on empty space draws a selection rectangle (else only clicks select).
    Q_PROPERTY(bool boxEnabled READ boxEnabled WRITE setBoxEnabled NOTIFY boxChanged)
    /// @brief The name of the object under the pointer ("" for none), and where to show it.
    Q_PROPERTY(QString hoveredName READ hoveredName NOTIFY hoverChanged)
    Q_PROPERTY(QPointF hoveredPoint READ hoveredPoint NOTIFY hoverChanged)

public:
    // `client` outlives the view.
    explicit SceneView(Client* client, QObject* parent = nullptr);

    bool isOpen() const { return m_open; }
    SceneInstances* instances() const { return m_instances; }
    QString status() const { return m_status; }
    bool loading() const { return m_asking; }
    int objectCount() const { return int(m_objects.size()); }
    int selectedCount() const { return int(m_selection.selected().size()); }
    QVector3D cameraPosition() const { return m_camera.position(); }
    QQuaternion cameraRotation() const { return m_camera.rotation(); }
    float fieldOfView() const { return m_camera.fieldOfView; }
    float clipNear() const { return m_camera.clipNear(); }
    float clipFar() const { return m_camera.clipFar(); }
    bool selecting() const { return m_selection.selecting(); }
    QRectF selectionBox() const;
    bool boxEnabled() const { return m_boxEnabled; }
    void setBoxEnabled(bool on);
    QString hoveredName() const { return m_hovered; }
    QPointF hoveredPoint() const { return m_hoveredAt; }
    const OrbitCamera& camera() const { return m_camera; }
    const std::vector<SceneObject>& objects() const { return m_objects; }
    // The names of the selected objects, in scene order.
    std::vector<std::string> selectedNames() const;
    // Where object `i` shows in the viewport, or nothing.
    std::optional<ScreenPoint> screenPoint(std::size_t i) const;

    /// @brief Shows the view and asks Maya for its scene.
    Q_INVOKABLE void openView();
    Q_INVOKABLE void closeView();
    /// @brief Asks Maya for its scene again.
    Q_INVOKABLE void refresh();
    /// @brief The view's size in its own coordinates, as it is laid out.
    Q_INVOKABLE void setViewport(qreal width, qreal height);

    /// @brief The primary button (or a finger) went down at (x, y) of the view; `modifier`:
    /// Control is held.
    Q_INVOKABLE void press(qreal x, qreal y, bool modifier);
    Q_INVOKABLE void move(qreal x, qreal y);
    /// @brief The primary button went up: a selection that changed goes to Maya.
    Q_INVOKABLE void release();
    /// @brief The pointer is over (x, y) without a button: names the object there.
    Q_INVOKABLE void hover(qreal x, qreal y);
    Q_INVOKABLE void leave();
    /// @brief Turns the camera around its target by a drag of (dx, dy) pixels.
    Q_INVOKABLE void orbit(qreal dx, qreal dy);
    /// @brief Moves the camera and its target with a drag of (dx, dy) pixels.
    Q_INVOKABLE void pan(qreal dx, qreal dy);
    /// @brief Brings the camera `factor` times closer to its target (above 1: closer).
    Q_INVOKABLE void zoom(qreal factor);
    /// @brief Puts the camera where every object shows.
    Q_INVOKABLE void frameAll();

    // Shows `scene` in place of the one shown (what a scene from Maya does when no drag is
    // under way).
    void showScene(const SceneRecord& scene);

    // The object a ray through the viewport point meets first, or nothing.
    std::optional<std::size_t> objectAt(QPointF at) const;

Q_SIGNALS:
    void openChanged();
    void statusChanged();
    void sceneChanged();
    void selectionChanged();
    void cameraChanged();
    void boxChanged();
    void hoverChanged();

private:
    void onScene(std::shared_ptr<const SceneRecord> scene);
    void onFailed(const QString& why);
    void setStatus(const QString& s);
    void sceneStatus();
    std::vector<std::optional<ScreenPoint>> screenPoints() const;
    void selectionMade(bool changed);
    void sendSelection();

    QPointer<Client> m_client;
    SceneInstances* m_instances;
    OrbitCamera m_camera;
    QSizeF m_viewport{400, 400};
    std::vector<SceneObject> m_objects;
    BoxSelection m_selection;
    std::vector<bool> m_sentSelection;  // what Maya has, as far as the app knows
    std::shared_ptr<const SceneRecord> m_waiting;  // arrived during a drag
    std::int64_t m_more = 0;
    bool m_open = false;
    bool m_asking = false;
    bool m_askAgain = false;
    bool m_framed = false;
    bool m_boxEnabled = true;
    QString m_status;
    QString m_hovered;
    QPointF m_hoveredAt;
};

}  // namespace quorin
