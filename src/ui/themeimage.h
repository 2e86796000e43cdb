#pragma once
// The themed button images of the screens. Each icon is one drawing in the module's resources,
// "images/Buttons/<image>.svg", whose colours are tones of the theme's accent written as
// "{accent+0.25}" (a quarter of the way to white) or "{accent-0.18}" (18 % darker); a theme's
// image is that drawing with the theme's tones put in, handed to the screens as a data address
// (the images are small, and the screens' image cache keeps each one once). Any thread (it only
// reads resources).

#include <QString>
#include <QUrl>

#include "src/settings/themes.h"

namespace quorin {

// `drawing` with every accent tone replaced by its colour for `accent`, as "#rrggbb".
QString themedDrawing(const QString& drawing, Rgba accent);

// The image of `image` in `theme`, or an empty address when the theme or the icon is unknown.
QUrl themeButtonImage(const QString& theme, const QString& image);

}  // namespace quorin
