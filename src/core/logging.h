#pragma once
// The session core's logging categories. Every part of the app writes its debug lines through
// a category of its own, "quorin.<part>" (each feature declares its own in its folder), so an
// operator or a benchmark switches each one on or off ("quorin.library.debug=true" in
// QT_LOGGING_RULES); the app starts with every category's debug lines off.

#include <QLoggingCategory>

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcRefresh)  // quorin.refresh: steps that stopped on bad data
Q_DECLARE_LOGGING_CATEGORY(lcSession)  // quorin.session: start-up and the signed-in state
Q_DECLARE_LOGGING_CATEGORY(lcScreen)   // quorin.screen: templates that cannot be made

// The rules the app starts with: no debug line of ours unless QT_LOGGING_RULES asks for it.
inline constexpr const char* kDefaultLoggingRules = "quorin.*.debug=false";

}  // namespace quorin
