// The scene view: Maya's objects as instanced boxes, the orbit camera, picking and box
// selection, and the selection sent back to Maya.
#include "src/maya/sceneview.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "channel/framing.h"
#include "src/maya/client.h"

namespace quorin {

// ---- SceneInstances

SceneInstances::SceneInstances(QQuick3DObject* parent) : QQuick3DInstancing(parent) {}

namespace {

QColor tint(bool selected) {
    return selected ? QColor(220, 40, 40) : QColor(255, 255, 255);
}

QVector3D vec(const std::array<double, 3>& v) {
    return QVector3D(float(v[0]), float(v[1]), float(v[2]));
}

}  // namespace

// Entries keep the order of `objects`, so an index means the same object here, in the selection
// and in the view. Raising thin sides to kLeastSize keeps flat or empty boxes visible; objectAt
// applies the same minimum, so what is drawn is what can be picked.
void SceneInstances::setBoxes(const std::vector<SceneObject>& objects,
                              const BoxSelection& selection) {
    m_entries.clear();
    m_entries.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        QVector3D size = vec(objects[i].size);
        for (int a = 0; a < 3; ++a) size[a] = std::max(size[a], kLeastSize);
        m_entries.push_back(calculateTableEntry(vec(objects[i].position), size / kModelSize,
                                                QVector3D(), tint(selection.isSelected(i))));
    }
    markDirty();
}

// Changes the colour in place and leaves the transform alone, so a selection change needs no new
// table; markDirty makes the renderer fetch the buffer again.
void SceneInstances::setSelected(std::size_t i, bool selected) {
    if (i >= m_entries.size()) return;
    const QColor c = tint(selected);
    m_entries[i].color = QVector4D(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f);
    markDirty();
}

QByteArray SceneInstances::getInstanceBuffer(int* instanceCount) {
    if (instanceCount) *instanceCount = int(m_entries.size());
    // This constructor copies the bytes, so later changes to m_entries do not reach a buffer
    // already handed out.
    return QByteArray(reinterpret_cast<const char*>(m_entries.data()),
                      qsizetype(m_entries.size() * sizeof(InstanceTableEntry)));
}

// ---- OrbitCamera

QVector3D OrbitCamera::position() const {
    // Yaw turns round the y axis and pitch lifts towards +y: with both 0 the camera stands on the
    // target's +z side, and yaw 90 with distance 10 puts it 10 along +x.
    const float y = qDegreesToRadians(yaw), p = qDegreesToRadians(pitch);
    return target + distance * QVector3D(std::sin(y) * std::cos(p), std::sin(p),
                                         std::cos(y) * std::cos(p));
}

// Must agree with position(): pitch is negated because a positive turn about x would tip the z
// axis down, while a positive pitch raises the camera.
QQuaternion OrbitCamera::rotation() const {
    // The camera looks along its -z: its z axis points from the target to the camera.
    return QQuaternion::fromEulerAngles(-pitch, yaw, 0.0f);
}

QMatrix4x4 OrbitCamera::viewProjection(QSizeF viewport) const {
    QMatrix4x4 projection;
    const float aspect = viewport.height() > 0 ? float(viewport.width() / viewport.height()) : 1;
    projection.perspective(fieldOfView, aspect, clipNear(), clipFar());
    QMatrix4x4 world;
    world.translate(position());
    world.rotate(rotation());
    // `world` places the camera in the scene; its inverse brings scene points into the camera's
    // space before the projection.
    return projection * world.inverted();
}

// Screen y grows downwards, so y is flipped: in an 800 by 600 view, x = 0.5 and y = 0.5 after the
// division give (600, 150). Points outside the view are returned too, with coordinates beyond its
// edges.
std::optional<ScreenPoint> OrbitCamera::project(const QVector3D& point, QSizeF viewport) const {
    const QVector4D clip = viewProjection(viewport) * QVector4D(point, 1.0f);
    if (clip.w() <= 0) return std::nullopt;  // behind the camera
    const float x = clip.x() / clip.w(), y = clip.y() / clip.w();
    return ScreenPoint{(x + 1.0) / 2.0 * viewport.width(), (1.0 - y) / 2.0 * viewport.height()};
}

// Undoes project() for one pixel: the pixel's points on the near and far planes are mapped back
// into the scene, and the line between them is the ray. It starts on the near plane, not at the
// camera. Both sides of the viewport must be above zero.
std::pair<QVector3D, QVector3D> OrbitCamera::ray(QPointF at, QSizeF viewport) const {
    const QMatrix4x4 inverse = viewProjection(viewport).inverted();
    const float x = float(2.0 * at.x() / viewport.width() - 1.0);
    const float y = float(1.0 - 2.0 * at.y() / viewport.height());
    const QVector3D near = inverse.map(QVector3D(x, y, -1.0f));
    const QVector3D far = inverse.map(QVector3D(x, y, 1.0f));
    return {near, (far - near).normalized()};
}

// ---- SceneView

SceneView::SceneView(Client* client, QObject* parent)
    : QObject(parent), m_client(client), m_instances(new SceneInstances()) {
    // Made without a parent, the instances are given one here so that they are deleted with the
    // view.
    m_instances->setParent(this);
    connect(client, &Client::sceneReceived, this, &SceneView::onScene);
    connect(client, &Client::sceneFailed, this, &SceneView::onFailed);
    connect(client, &Client::sceneSelectionChanged, this, [this] {
        if (m_open) refresh();
    });
    // A connection that ends answers no request; a new one that can answer is asked at once.
    connect(client, &Client::sceneSupportedChanged, this, [this] {
        if (!m_client->sceneSupported()) {
            // Clearing m_asking matters: left set, it would make each later refresh() only note a
            // repeat and send no request.
            if (!m_asking) return;
            m_asking = m_askAgain = false;
            setStatus(tr("The connection to Maya ended before it sent its scene."));
        } else if (m_open) {
            refresh();
        }
    });
    setStatus(tr("Open the scene view to see Maya's objects."));
}

void SceneView::openView() {
    if (!m_open) {
        m_open = true;
        Q_EMIT openChanged();
    }
    refresh();
}

// A request under way is not cancelled: onScene does not look at m_open, so its scene is still
// taken in.
void SceneView::closeView() {
    if (!m_open) return;
    m_open = false;
    leave();
    Q_EMIT openChanged();
}

// Keeps one request under way at a time. Calls made meanwhile fold into one: three of them lead to
// a single further request once the scene arrives.
void SceneView::refresh() {
    if (!m_client) return;
    if (m_asking) {
        m_askAgain = true;
        return;
    }
    // Set before the request goes out, so a failure signalled from within the call would still
    // clear it.
    m_asking = true;
    setStatus(tr("Asking Maya for its scene…"));
    m_client->requestScene();
}

// Drops the noted repeat as well, so a failure does not start another request by itself. The
// objects already shown stay.
void SceneView::onFailed(const QString& why) {
    m_asking = false;
    m_askAgain = false;
    setStatus(why.isEmpty() ? tr("Maya did not send its scene.") : why);
}

// During a selection drag the new scene is held back, because the drag works with indices into the
// present objects; a later scene replaces one still held. The repeat request comes last, so that
// its status line is not overwritten by the scene's.
void SceneView::onScene(std::shared_ptr<const SceneRecord> scene) {
    m_asking = false;
    if (m_selection.selecting()) {
        m_waiting = std::move(scene);  // the drag's end applies it
    } else {
        showScene(*scene);
    }
    if (std::exchange(m_askAgain, false)) refresh();
}

void SceneView::showScene(const SceneRecord& scene) {
    m_objects = scene.objects;
    m_more = scene.more;
    std::vector<bool> selected(m_objects.size());
    for (std::size_t i = 0; i < m_objects.size(); ++i) selected[i] = m_objects[i].selected;
    // What Maya reports counts as already sent, so showing a scene does not send its own selection
    // back. The copy has to be taken before the move on the next line, and setBoxes needs the
    // selection already reset.
    m_sentSelection = selected;
    m_selection.reset(std::move(selected));
    m_instances->setBoxes(m_objects, m_selection);
    // Only the first scene with objects moves the camera; later ones keep the artist's view. An
    // empty scene leaves m_framed off.
    if (!m_framed) frameAll();
    leave();
    Q_EMIT sceneChanged();
    Q_EMIT selectionChanged();
    sceneStatus();
}

void SceneView::sceneStatus() {
    // While a request is under way its own status line stays, even when the selection changes.
    if (m_asking) return;
    QString line = m_objects.size() == 1 ? tr("1 object")
                                         : tr("%1 objects").arg(m_objects.size());
    line += tr(", %1 selected").arg(m_selection.selected().size());
    if (m_more > 0) line += tr(" (%1 more not shown)").arg(m_more);
    setStatus(line);
}

void SceneView::setStatus(const QString& s) {
    if (s == m_status) return;
    m_status = s;
    Q_EMIT statusChanged();
}

void SceneView::setViewport(qreal width, qreal height) {
    // An item without area keeps the last usable size, so ray() has no zero from here to divide
    // by.
    if (width <= 0 || height <= 0) return;
    m_viewport = QSizeF(width, height);
    Q_EMIT cameraChanged();
}

void SceneView::setBoxEnabled(bool on) {
    if (on == m_boxEnabled) return;
    m_boxEnabled = on;
    m_selection.setHasBox(on);
    Q_EMIT boxChanged();
}

QRectF SceneView::selectionBox() const {
    const ScreenRect r = m_selection.box();
    return QRectF(r.x, r.y, r.width, r.height);
}

std::optional<ScreenPoint> SceneView::screenPoint(std::size_t i) const {
    if (i >= m_objects.size()) return std::nullopt;
    return m_camera.project(vec(m_objects[i].position), m_viewport);
}

// Gives the same points as project() but builds the matrix once for the whole list. An object
// behind the camera keeps its place as an empty entry, so indices still match m_objects.
std::vector<std::optional<ScreenPoint>> SceneView::screenPoints() const {
    const QMatrix4x4 vp = m_camera.viewProjection(m_viewport);
    std::vector<std::optional<ScreenPoint>> points(m_objects.size());
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const QVector4D clip = vp * QVector4D(vec(m_objects[i].position), 1.0f);
        if (clip.w() <= 0) continue;
        points[i] = ScreenPoint{(clip.x() / clip.w() + 1.0) / 2.0 * m_viewport.width(),
                                (1.0 - clip.y() / clip.w()) / 2.0 * m_viewport.height()};
    }
    return points;
}

// Returns the object whose box the ray enters first; on a tie the earlier one stays.
std::optional<std::size_t> SceneView::objectAt(QPointF at) const {
    const auto [origin, direction] = m_camera.ray(at, m_viewport);
    std::optional<std::size_t> best;
    float nearest = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        // The ray against the object's box, slab by slab.
        float enter = 0, exit = std::numeric_limits<float>::infinity();
        bool misses = false;
        for (int a = 0; a < 3 && !misses; ++a) {
            const float half = std::max(float(m_objects[i].size[a]), SceneInstances::kLeastSize) / 2;
            const float low = float(m_objects[i].position[a]) - half;
            const float high = float(m_objects[i].position[a]) + half;
            // A ray parallel to this pair of faces never crosses them, and dividing would blow up:
            // it misses unless it already runs between them.
            if (std::fabs(direction[a]) < 1e-12f) {
                misses = origin[a] < low || origin[a] > high;
                continue;
            }
            // From z = 10 looking along -z at a box from -1 to 1, t1 is 11 and t2 is 9; swapped,
            // the ray enters at 9 and leaves at 11. As `enter` starts at 0, a box behind the
            // origin has its exit below it and is missed.
            float t1 = (low - origin[a]) / direction[a], t2 = (high - origin[a]) / direction[a];
            if (t1 > t2) std::swap(t1, t2);
            enter = std::max(enter, t1);
            exit = std::min(exit, t2);
            misses = enter > exit;
        }
        if (!misses && enter < nearest) {
            nearest = enter;
            best = i;
        }
    }
    return best;
}

// Indexes m_objects unchecked, which relies on showScene resetting the selection together with the
// objects.
std::vector<std::string> SceneView::selectedNames() const {
    std::vector<std::string> names;
    for (std::size_t i : m_selection.selected()) names.push_back(m_objects[i].name);
    return names;
}

void SceneView::press(qreal x, qreal y, bool modifier) {
    const QPointF at(x, y);
    const bool changed =
        m_selection.press({x, y}, objectAt(at), modifier,
                          m_selection.count() ? screenPoints() : std::vector<std::optional<ScreenPoint>>{});
    if (m_selection.selecting()) Q_EMIT boxChanged();
    selectionMade(changed);
    // A click on an object is whole at its press; a drag goes to Maya at its release.
    if (!m_selection.selecting()) sendSelection();
}

void SceneView::move(qreal x, qreal y) {
    if (!m_selection.selecting()) return;
    // The points are projected again at each move, so a wheel zoom made during the drag is taken
    // into account.
    selectionMade(m_selection.move({x, y}, screenPoints()));
    Q_EMIT boxChanged();
}

void SceneView::release() {
    // Read before release() ends the drag; a call with no drag running then sends nothing.
    const bool was = m_selection.selecting();
    m_selection.release();
    if (!was) return;
    Q_EMIT boxChanged();
    sendSelection();
    // Comes after sendSelection, because showScene replaces the objects and the selection that the
    // message is built from. The exchange empties m_waiting first, and the temporary pointer keeps
    // the record alive during the call.
    if (m_waiting) showScene(*std::exchange(m_waiting, nullptr));
}

void SceneView::selectionMade(bool changed) {
    if (!changed) return;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        m_instances->setSelected(i, m_selection.isSelected(i));
    Q_EMIT selectionChanged();
    sceneStatus();
}

// Sends only a selection that differs from the last one sent or received, so a drag that ends
// where it began stays silent, while clearing the selection is sent. Without a client nothing is
// marked as sent.
void SceneView::sendSelection() {
    std::vector<bool> now(m_objects.size());
    for (std::size_t i = 0; i < now.size(); ++i) now[i] = m_selection.isSelected(i);
    if (now == m_sentSelection || !m_client) return;
    m_sentSelection = now;
    const std::vector<std::string> names = selectedNames();
    const QString label = names.size() == 1 ? tr("Select 1 object")
                                            : tr("Select %1 objects").arg(names.size());
    m_client->sendUncounted(
        Client::composeMessage("python" + std::string(kScriptTypeSeparator), selectionScript(names)),
        label);
}

void SceneView::hover(qreal x, qreal y) {
    const std::optional<std::size_t> at = objectAt(QPointF(x, y));
    const QString name = at ? QString::fromStdString(m_objects[*at].name) : QString();
    const QPointF point(x, y);
    // Over one object each change of position is signalled, so a label can follow the pointer;
    // over empty space nothing is repeated.
    if (name == m_hovered && (name.isEmpty() || point == m_hoveredAt)) return;
    m_hovered = name;
    m_hoveredAt = point;
    Q_EMIT hoverChanged();
}

void SceneView::leave() {
    if (m_hovered.isEmpty()) return;
    m_hovered.clear();
    Q_EMIT hoverChanged();
}

void SceneView::orbit(qreal dx, qreal dy) {
    // A drag of 100 pixels to the right takes 40 degrees off the yaw; fmod keeps the number small
    // over many turns. Pitch stops at 89 so that the camera cannot go over the top and show the
    // scene upside down.
    m_camera.yaw = float(std::fmod(m_camera.yaw - dx * 0.4, 360.0));
    m_camera.pitch = std::clamp(float(m_camera.pitch + dy * 0.4), -89.0f, 89.0f);
    Q_EMIT cameraChanged();
}

void SceneView::pan(qreal dx, qreal dy) {
    // A pixel at the target's distance: the view's height spans 2 * d * tan(fov / 2).
    const float perPixel = 2.0f * m_camera.distance *
                           std::tan(qDegreesToRadians(m_camera.fieldOfView) / 2.0f) /
                           float(std::max<qreal>(1, m_viewport.height()));
    const QQuaternion r = m_camera.rotation();
    // The target moves against the pointer, so the scene follows it: at distance 10, with a 90
    // degree angle and a height of 500, a pixel is 0.04 units. The camera moves along, since its
    // position is worked out from the target.
    m_camera.target += r.rotatedVector(QVector3D(float(-dx) * perPixel, float(dy) * perPixel, 0));
    Q_EMIT cameraChanged();
}

void SceneView::zoom(qreal factor) {
    // Written as !(factor > 0) so that NaN is refused along with zero and negative values. A
    // factor of 2 halves the distance.
    if (!(factor > 0) || !std::isfinite(factor)) return;
    m_camera.distance = std::clamp(float(m_camera.distance / factor), 0.01f, 1.0e6f);
    Q_EMIT cameraChanged();
}

void SceneView::frameAll() {
    if (m_objects.empty()) return;
    QVector3D low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max());
    // Starting from reversed extremes, the first object sets both corners.
    QVector3D high = -low;
    for (const SceneObject& o : m_objects) {
        const QVector3D p = vec(o.position), half = vec(o.size) / 2;
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a] - half[a]);
            high[a] = std::max(high[a], p[a] + half[a]);
        }
    }
    m_camera.target = (low + high) / 2;
    // The whole of a sphere round the objects fits the narrower of the view's two angles.
    const float radius = std::max((high - low).length() / 2, 0.5f);
    const float vertical = qDegreesToRadians(m_camera.fieldOfView) / 2;
    const float aspect = float(m_viewport.width() / std::max<qreal>(1, m_viewport.height()));
    // In a view taller than wide the horizontal angle is the narrower. For a radius of 10 and a
    // vertical half angle of 30 degrees, aspect 1 gives a distance of 21, with 5 percent of
    // margin, and aspect 0.5 about 37.9.
    const float half = std::min(vertical, std::atan(std::tan(vertical) * aspect));
    m_camera.distance = radius / std::sin(half) * 1.05f;
    m_framed = true;
    Q_EMIT cameraChanged();
}

}  // namespace quorin
