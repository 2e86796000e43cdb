/*
 * Turns icon text into image addresses and later answers requests for those addresses. url()
 * decodes a text on first sight and files the result under a hash of the text; the provider then
 * looks the image up by that id.
 */
#include "src/library/scripticons.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QImageReader>

namespace quorin {

QImage ScriptIcons::decode(const QString& text, int side) {
    if (text.isEmpty()) return {};
    for (QChar c : text)
        if (c.unicode() > 0x7F) return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return {};
    QByteArray png = decoded.decoded;
    QBuffer bytes(&png);
    bytes.open(QIODevice::ReadOnly);
    QImageReader reader(&bytes, "png");
    // The header's size first: what it declares is what a decode would allocate.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty() || declared.width() > kMaxSide ||
        declared.height() > kMaxSide)
        return {};
    // Only shrinks: 320 by 100 with side 160 is read as 160 by 50, while 64 by 64 stays as it is.
    if (declared.width() > side || declared.height() > side)
        reader.setScaledSize(declared.scaled(side, side, Qt::KeepAspectRatio));
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

QUrl ScriptIcons::url(const QString& text) {
    {
        // The lock ends with this block, so decoding does not hold up image() on other threads.
        std::lock_guard lock(m_mutex);
        auto it = m_urls.constFind(text);
        if (it != m_urls.cend()) return it.value();
    }
    const QImage image = decode(text);
    QUrl address;
    QString id;
    if (!image.isNull()) {
        // The id comes from the text alone, so a text decoded again after the cache is emptied
        // gets the same address.
        id = QString::fromLatin1(
            QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Sha1).toHex());
        address = QUrl(QStringLiteral("image://%1/%2").arg(QLatin1String(kProviderName), id));
    }
    std::lock_guard lock(m_mutex);
    if (m_urls.size() >= kMaxEntries) {
        m_urls.clear();
        m_images.clear();
    }
    // A failed text is stored too, with an empty address, so it is not decoded on each call.
    m_urls.insert(text, address);
    if (!id.isEmpty()) m_images.insert(id, image);
    return address;
}

QImage ScriptIcons::image(const QString& id) const {
    std::lock_guard lock(m_mutex);
    return m_images.value(id);
}

QImage ScriptIconProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
    QImage image = m_icons->image(id);
    // Reports the stored image's size, before the scaling below.
    if (size) *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace quorin
