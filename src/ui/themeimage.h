#pragma once
// The themed button images of the screens: "Buttons/<theme>/<image>" in the module's
// resources. Interface thread or any thread (it only reads resources).

#include <QFile>
#include <QString>
#include <QUrl>

namespace quorin {

// The image resource of `image` in `theme`, or an empty address when the theme has none.
inline QUrl themeButtonImage(const QString& theme, const QString& image) {
    const QString path =
        QStringLiteral("/qt/qml/Quorin/images/Buttons/%1/%2.svg").arg(theme, image);
    if (!QFile::exists(QLatin1Char(':') + path)) return {};
    return QUrl(QStringLiteral("qrc:") + path);
}

}  // namespace quorin
