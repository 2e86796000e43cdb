#include "src/ui/themeimage.h"

#include <QFile>
#include <cmath>

namespace quorin {

namespace {

// A tone of one channel: towards white by `f` when f >= 0, towards black by -f otherwise,
// rounded half to even (the drawings' own tool rounds so).
int tone(int c, double f) {
    const double v = f >= 0 ? c + (255 - c) * f : c * (1 + f);
    return static_cast<int>(std::nearbyint(v));
}

QString toneText(Rgba accent, double f) {
    return QStringLiteral("#%1%2%3")
        .arg(tone(accent.r, f), 2, 16, QLatin1Char('0'))
        .arg(tone(accent.g, f), 2, 16, QLatin1Char('0'))
        .arg(tone(accent.b, f), 2, 16, QLatin1Char('0'));
}

}  // namespace

QString themedDrawing(const QString& drawing, Rgba accent) {
    static const QString open = QStringLiteral("{accent");
    QString out;
    out.reserve(drawing.size());
    qsizetype from = 0;
    for (qsizetype at; (at = drawing.indexOf(open, from)) >= 0;) {
        const qsizetype end = drawing.indexOf(QLatin1Char('}'), at);
        if (end < 0) break;
        bool ok = false;
        const double f = drawing.mid(at + open.size(), end - at - open.size()).toDouble(&ok);
        out += QStringView(drawing).mid(from, at - from);
        // A token that names no tone stays as it is, so a broken drawing shows as broken.
        out += ok ? toneText(accent, f) : drawing.mid(at, end + 1 - at);
        from = end + 1;
    }
    out += QStringView(drawing).mid(from);
    return out;
}

QUrl themeButtonImage(const QString& theme, const QString& image) {
    const auto found = findTheme(theme.toStdString());
    if (!found) return {};
    QFile file(QStringLiteral(":/qt/qml/Quorin/images/Buttons/%1.svg").arg(image));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString svg = themedDrawing(QString::fromUtf8(file.readAll()), found->accent);
    return QUrl(QStringLiteral("data:image/svg+xml;base64,") +
                QString::fromLatin1(svg.toUtf8().toBase64()));
}

}  // namespace quorin
