/*
 * Defines two logging categories under the names that logging rules match.
 */
#include "src/core/logging.h"

namespace quorin {

Q_LOGGING_CATEGORY(lcRefresh, "quorin.refresh")
Q_LOGGING_CATEGORY(lcSession, "quorin.session")

}  // namespace quorin
