#pragma once
// Script icons: the Base64 text of a PNG image, decoded once per text and served to the
// screens as "image://scripticons/<id>". A text that is not standard Base64, bytes that are
// no PNG image, or an image whose header gives more than kMaxSide pixels a side, give an empty
// address, and the row keeps its template's own picture. An icon is decoded straight to at
// most kShownSide pixels a side (the size the screens draw it at, twice over), and only that
// small image is kept: a small file of huge dimensions never becomes a huge image.
//
// ScriptIcons::url() runs on the interface thread; the provider answers the screens' image
// requests from any thread. Both share one cache, guarded by its own lock.

#include <QHash>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>
#include <memory>
#include <mutex>

namespace quorin {

class ScriptIcons {
public:
    static constexpr const char* kProviderName = "scripticons";
    // The largest side an icon's file may declare; the largest side of a decoded icon.
    static constexpr int kMaxSide = 4096;
    static constexpr int kShownSide = 160;

    // The address of the decoded icon of `text`, or an empty address for a text that decodes to
    // no image.
    QUrl url(const QString& text);
    // The decoded image behind an address id; a null image for an unknown id.
    QImage image(const QString& id) const;

    // Decodes standard Base64 (no other characters, padding as usual) and then PNG bytes, at
    // most `side` pixels a side (the aspect kept).
    static QImage decode(const QString& text, int side = kShownSide);

private:
    // Decoded icons are bounded; past this many texts the cache starts again.
    static constexpr int kMaxEntries = 2048;

    mutable std::mutex m_mutex;
    QHash<QString, QUrl> m_urls;      // icon text -> address (empty: no image)
    QHash<QString, QImage> m_images;  // address id -> image
};

// The engine's provider over a shared ScriptIcons cache.
class ScriptIconProvider : public QQuickImageProvider {
public:
    explicit ScriptIconProvider(std::shared_ptr<ScriptIcons> icons)
        : QQuickImageProvider(QQuickImageProvider::Image), m_icons(std::move(icons)) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::shared_ptr<ScriptIcons> m_icons;
};

}  // namespace quorin
