// Script icons decode bounded: the header's size is read first, a file that declares more than
// ScriptIcons::kMaxSide pixels a side is refused, and every other is decoded straight to the
// size the screens draw (kShownSide at most, the aspect kept), whatever size its file has.
#include "src/library/scripticons.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace quorin {
namespace {

QString pngBase64(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

TEST(ScriptIcons, DecodeAtTheSizeShownAndRefuseAbsurdDimensions) {
    struct Case {
        int w, h;
        QSize decoded;  // invalid: refused
    };
    const int side = ScriptIcons::kShownSide, max = ScriptIcons::kMaxSide;
    const std::vector<Case> cases{
        {4, 3, {4, 3}},
        {side, side, {side, side}},
        {1000, 200, {side, side / 5}},
        {max, max, {side, side}},  // 64 MB as a whole image; decoded small
        {max + 1, 1, {}},
        {1, max + 1, {}},
    };
    for (const Case& c : cases) {
        const QString text = pngBase64(c.w, c.h);
        EXPECT_LE(text.size(), 400000) << "within the rules' bound: " << c.w << "x" << c.h;
        const QImage image = ScriptIcons::decode(text);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.decoded) << c.w << "x" << c.h;
    }
    ScriptIcons icons;
    EXPECT_TRUE(icons.url(pngBase64(max + 1, 2)).isEmpty());
    const QUrl url = icons.url(pngBase64(3000, 3000));
    ASSERT_FALSE(url.isEmpty());
    EXPECT_EQ(icons.image(url.path().mid(1)).size(), QSize(side, side)) << "only the small one is kept";
}

}  // namespace
}  // namespace quorin
