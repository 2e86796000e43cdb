#pragma once
// The character kit's drawing: the parts' drawings (vector files in the module's resources,
// "avatar/art/<Part>/<Collection>/<Item>.<front|side|back>.svg") layered into one picture of a
// figure, tinted and mirrored as its plan says. Pictures are kept by text, facing, expression
// and size, so that the same avatar shown twice is drawn once. A text that is no appearance
// shows the default appearance; the first time each such text is met it writes one line to
// the "quorin.avatar" log. Any thread (the drawing and the kept pictures are locked).

#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QSet>
#include <QSize>
#include <QString>
#include <mutex>

#include "src/avatar/avatarlayers.h"

class QSvgRenderer;

// The kit's log: unreadable appearance texts, failed reads and writes of the own avatar.
Q_DECLARE_LOGGING_CATEGORY(lcAvatar)

namespace quorin {

class AvatarPainter {
public:
    // The one painter of the process, with the drawings of the module's resources.
    static AvatarPainter& instance();
    ~AvatarPainter();

    const avatar::Catalog& catalog() const { return m_catalog; }

    // The appearance of `text`: the default one when the text does not parse.
    AppearanceText appearance(const QString& text);
    // The plan of `text` facing `facing` (0 front, 1 left, 2 back, 3 right) with `expression`
    // ("" for the text's own).
    avatar::Figure figure(const QString& text, int facing, const QString& expression);
    // The picture of a plan, `size` pixels, the figure centred in it at its own proportions.
    QImage draw(const avatar::Figure& figure, QSize size);
    // Both steps, with the picture kept for the next call with the same arguments.
    QImage draw(const QString& text, int facing, const QString& expression, QSize size);

    // The file of a part's drawing.
    static QString drawingPath(const std::string& part, const std::string& item, avatar::View v);

private:
    AvatarPainter();
    // With m_mutex held.
    QImage paint(const avatar::Figure& figure, QSize size);
    QImage drawLayer(const avatar::Layer& layer, QSize size, const QRectF& box);
    QSvgRenderer* renderer(const QString& path);

    avatar::Catalog m_catalog;
    std::mutex m_mutex;
    QHash<QString, QSvgRenderer*> m_renderers;  // guarded by m_mutex
    QHash<QString, QImage> m_pictures;          // guarded by m_mutex
    qsizetype m_pictureBytes = 0;               // guarded by m_mutex
    QSet<QString> m_logged;                     // texts already logged as unreadable
};

}  // namespace quorin
