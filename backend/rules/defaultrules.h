#pragma once
// The project's own access rules (quorin.rules.json), built into the binary.

#include <string_view>

namespace quorin {

std::string_view defaultRulesText();

}  // namespace quorin
