#pragma once
// ThemeImages hands the screens a theme's button image by name, for the screens that show a
// fixed theme's icon without the settings at hand. Stateless; interface thread.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QUrl>

#include "src/ui/themeimage.h"

namespace quorin {

class ThemeImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// @brief The image of `image` in `theme`, or an empty address when there is none.
    Q_INVOKABLE QUrl image(const QString& theme, const QString& image) const {
        return themeButtonImage(theme, image);
    }
};

}  // namespace quorin
