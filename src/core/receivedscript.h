#pragma once
// The hand-over of a script received from Maya to the library: the add-script panel that the
// Maya channel built last, and the flag its OK raises so that refresh step 4 stores the script.
// The flag belongs to the whole app and wakes the session that started last (a second window
// is a second session). The panel is used on the interface thread only; the flag from any.

#include <QPointer>
#include <QQuickItem>
#include <memory>

#include "src/core/session.h"
#include "src/core/sharedcache.h"

namespace quorin::received {

// Raised when the newest add-script panel's script is to be stored.
CheckFlag& checkAddScript();
// The add-script panel built last; null once it is closed or saved.
QPointer<QQuickItem>& newScriptInstance();
// From now on the flag wakes `session`.
void wakeSession(const std::shared_ptr<Session>& session);

}  // namespace quorin::received
