#include "core/logging.h"

namespace quorin {

Q_LOGGING_CATEGORY(lcRefresh, "quorin.refresh")
Q_LOGGING_CATEGORY(lcSession, "quorin.session")
Q_LOGGING_CATEGORY(lcScreen, "quorin.screen")

}  // namespace quorin
