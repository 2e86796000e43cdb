/*
 * Paints figures from vector drawings and keeps the finished pictures. The constructor scans the
 * resources once into the catalog; after that draw() with a text looks for a kept picture and,
 * failing that, plans the figure and paints it layer by layer, each layer on an image of its own
 * so that its tint touches nothing else. One mutex guards the renderers, the pictures and the
 * logged texts. paint(), drawLayer() and renderer() expect it to be held, whereas appearance()
 * takes it itself, so figure() must be called without it.
 */
#include "src/avatar/avatarpainter.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcAvatar, "quorin.avatar")

namespace quorin {

namespace {

const QString kArt = QStringLiteral(":/qt/qml/Quorin/avatar/art/");
// The pictures kept: enough for every avatar of the leaderboard and a profile, several sizes.
constexpr qsizetype kPictureBudget = 48 * 1024 * 1024;
// Texts logged as unreadable are remembered up to this many (one line each).
constexpr qsizetype kLoggedTexts = 256;

// These words are part of the file names, so they have to match those the constructor reads.
const char* viewName(avatar::View v) {
    return v == avatar::View::Front ? "front" : v == avatar::View::Side ? "side" : "back";
}

// Multiplies the grey pixels of a drawing (its tintable parts; outlines and coloured details
// keep their colour) by `tint`, alpha included.
void tintGreys(QImage& img, avatar::Rgba8 tint) {
    for (int y = 0; y < img.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = px[x];
            const int a = qAlpha(p);
            if (a == 0) continue;
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            // A pixel counts as grey when its channels lie close together. They are premultiplied,
            // so the tolerance shrinks with alpha: 6 + 2 = 8 for an opaque pixel, 3 + 2 = 5 at
            // alpha 128.
            if (std::max({r, g, b}) - std::min({r, g, b}) > 6 * a / 255 + 2) continue;
            // The colours take the tint's alpha as well, which keeps them premultiplied. An opaque
            // 200 under an opaque tint of 128 becomes 200 * 128 * 255 / 65025 = 100.
            px[x] = qRgba(r * tint.r * tint.a / (255 * 255), g * tint.g * tint.a / (255 * 255),
                          b * tint.b * tint.a / (255 * 255), a * tint.a / 255);
        }
    }
}

}  // namespace

AvatarPainter& AvatarPainter::instance() {
    // Built by the first call; the language makes other threads wait until the constructor is
    // done.
    static AvatarPainter painter;
    return painter;
}

AvatarPainter::AvatarPainter() {
    QDirIterator it(kArt, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // <Part>/<Collection>/<Item>.<view>.svg
        const QString rel = it.next().mid(kArt.size());
        const QStringList dirs = rel.split(QLatin1Char('/'));
        if (dirs.size() != 3) continue;
        const QStringList name = dirs[2].split(QLatin1Char('.'));
        if (name.size() != 3) continue;
        const avatar::View v = name[1] == QLatin1String("front")  ? avatar::View::Front
                               : name[1] == QLatin1String("side") ? avatar::View::Side
                                                                  : avatar::View::Back;
        // "Hair/A/B.front.svg" is added as part "Hair", item "A/B", front view, so the item has
        // the form a slot's value has. drawingPath() puts the same pieces together again.
        m_catalog.add(dirs[0].toStdString(), (dirs[1] + QLatin1Char('/') + name[0]).toStdString(),
                      v);
    }
}

AvatarPainter::~AvatarPainter() {
    // The hash holds plain pointers, and this class owns the renderers behind them.
    qDeleteAll(m_renderers);
}

QString AvatarPainter::drawingPath(const std::string& part, const std::string& item,
                                   avatar::View v) {
    return kArt + QString::fromStdString(part) + QLatin1Char('/') + QString::fromStdString(item) +
           QLatin1Char('.') + QLatin1String(viewName(v)) + QStringLiteral(".svg");
}

AppearanceText AvatarPainter::appearance(const QString& text) {
    if (text.isEmpty()) return AppearanceText();
    Result<AppearanceText> parsed = AppearanceText::parse(text.toStdString());
    if (parsed.ok()) return *std::move(parsed);
    std::lock_guard lock(m_mutex);
    // Once the set is full, further unreadable texts go unlogged, which bounds both the memory and
    // the log.
    if (!m_logged.contains(text) && m_logged.size() < kLoggedTexts) {
        m_logged.insert(text);
        qCWarning(lcAvatar).noquote() << "an avatar shows the default appearance:"
                                      << QString::fromStdString(parsed.status().message());
    }
    return AppearanceText();
}

avatar::Figure AvatarPainter::figure(const QString& text, int facing, const QString& expression) {
    // Wraps negative numbers too: -1 % 4 is -1 in C++, and adding 4 gives 3, facing right.
    const auto f = avatar::Facing(((facing % 4) + 4) % 4);
    return avatar::resolve(appearance(text), m_catalog, f, expression.toStdString());
}

QSvgRenderer* AvatarPainter::renderer(const QString& path) {
    // The reference is to the entry in the hash, null when new, so filling it stores the renderer.
    // Each file is loaded once and kept as long as the painter.
    QSvgRenderer*& r = m_renderers[path];
    if (!r) r = new QSvgRenderer(path);
    return r;
}

QImage AvatarPainter::drawLayer(const avatar::Layer& layer, QSize size, const QRectF& box) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (layer.cropTop) {
        // For a box 192 pixels high starting at 0, the brim is at 192 * 22 / 96 = 44, and nothing
        // above it is drawn.
        const double brim = box.top() + box.height() * avatar::kBrimY / avatar::kFigureHeight;
        p.setClipRect(QRectF(0, brim, size.width(), size.height() - brim));
    }
    if (layer.mirrored) {
        // Maps x to width - x. The box is centred in the image, so this is also a mirroring about
        // the figure's own middle.
        p.translate(size.width(), 0);
        p.scale(-1, 1);
    }
    renderer(drawingPath(layer.part, layer.item, layer.view))->render(&p, box);
    // Painting has to be finished before tintGreys() writes to the pixels directly.
    p.end();
    if (layer.tint) tintGreys(img, *layer.tint);
    return img;
}

QImage AvatarPainter::draw(const avatar::Figure& figure, QSize size) {
    std::lock_guard lock(m_mutex);
    return paint(figure, size);
}

QImage AvatarPainter::paint(const avatar::Figure& figure, QSize size) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (size.isEmpty()) return out;
    // The figure at its own proportions, centred.
    const double scale = std::min(size.width() / avatar::kFigureWidth,
                                  size.height() / avatar::kFigureHeight);
    // The tighter side decides: in 128 by 96 the scale is min(2, 1) = 1, which leaves 32 pixels
    // free on the left and right.
    const QSizeF fig(avatar::kFigureWidth * scale, avatar::kFigureHeight * scale);
    const QRectF box(QPointF((size.width() - fig.width()) / 2, (size.height() - fig.height()) / 2),
                     fig);
    QPainter p(&out);
    if (figure.mirrored) {
        p.translate(size.width(), 0);
        p.scale(-1, 1);
    }
    for (const avatar::Layer& layer : figure.layers) p.drawImage(0, 0, drawLayer(layer, size, box));
    return out;
}

QImage AvatarPainter::draw(const QString& text, int facing, const QString& expression,
                           QSize size) {
    const QString key = QString::number(facing) + QLatin1Char('|') + expression +
                        QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height()) + QLatin1Char('|') + text;
    {
        // Released before figure() is called, because appearance() may lock the same mutex and a
        // second lock by this thread would hang.
        std::lock_guard lock(m_mutex);
        const auto it = m_pictures.constFind(key);
        if (it != m_pictures.constEnd()) return *it;
    }
    const avatar::Figure f = figure(text, facing, expression);
    std::lock_guard lock(m_mutex);
    QImage img = paint(f, size);
    const qsizetype bytes = img.sizeInBytes();
    // When the budget would be passed, all pictures go at once. One of 128 by 192 takes 98304
    // bytes, so 512 of that size fit.
    if (m_pictureBytes + bytes > kPictureBudget) {
        m_pictures.clear();
        m_pictureBytes = 0;
    }
    m_pictures.insert(key, img);
    m_pictureBytes += bytes;
    return img;
}

}  // namespace quorin
