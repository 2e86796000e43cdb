// Refresh step 18 until the Maya link is part of the module: the pending script is dropped
// and the flag cleared, so nothing stays pending. The Maya link's own file replaces this one
// (src/qml/CMakeLists.txt picks whichever exists).
#include "core/authcontroller.h"

namespace quorin {

Status AuthController::stepScriptCommand() {  // 18
    m_session->checkScriptCommand.clear();
    return Status::Ok();
}

}  // namespace quorin
