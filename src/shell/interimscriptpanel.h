#pragma once
// The add-script panel of a script that Maya sent, made as the library still expects it until
// the library offers such scripts as drafts of its own: each received script gets a new panel
// from the AddScriptPanel template under the screen's root, filled with the script, its
// categories offered; its OK raises the library's store step for the newest panel, its Cancel
// destroys it. Interface thread only.

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include "src/core/ports/library.h"
#include "src/maya/scriptfrommaya.h"
#include "src/ui/screensystem.h"

namespace quorin {

class InterimScriptPanel : public QObject {
    Q_OBJECT
public:
    InterimScriptPanel(ScreenSystem& screen, ports::LibraryAccess& library,
                       QObject* parent = nullptr)
        : QObject(parent), m_screen(screen), m_library(library) {}

    void show(const ScriptFromMaya& script);

Q_SIGNALS:
    // A received script was shown in a new add-script panel (tests wait for it).
    void built(QQuickItem* panel);

private:
    ScreenSystem& m_screen;
    ports::LibraryAccess& m_library;
};

}  // namespace quorin
