#pragma once
// A feature that keeps a text on screen (a status line, a list's empty-place text) reads it
// through tr() when the screen asks; when the translation changes (the language chosen in the
// settings, or the system's one loaded as the window starts) the screen must ask again.
// onLanguageChange calls `changed` each time, for as long as `owner` lives, so the feature
// can tell its property changed. Interface thread only.

#include <QObject>
#include <functional>

namespace quorin {

void onLanguageChange(QObject* owner, std::function<void()> changed);

}  // namespace quorin
