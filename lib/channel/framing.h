#pragma once
// The bytes of the Maya channel. A message to Maya is kind, kScriptTypeSeparator, command text,
// kEndOfScript, as UTF-8, with nothing before, between or after; neither marker is escaped in
// the text, so the receiving side splits the kind at the first separator. Pure functions,
// callable from any thread.

#include <string>
#include <string_view>

namespace quorin {

inline constexpr std::string_view kScriptTypeSeparator = "_velmoraScriptType_";
inline constexpr std::string_view kEndOfScript = "_velmora_end_of_script_";
// The kind of the window-opening commands of the main screen's quick buttons.
inline constexpr std::string_view kShortKind = "short";

// kind + "_velmoraScriptType_" + text + "_velmora_end_of_script_". Both inputs are UTF-8 and
// are copied unchanged.
std::string frameMessage(std::string_view kind, std::string_view text);

// frameMessage("short", word): "short_velmoraScriptType_Outliner_velmora_end_of_script_".
std::string frameShortCommand(std::string_view word);

// Decodes bytes received from a peer: valid UTF-8 is copied unchanged; each invalid sequence
// (a stray continuation byte, a truncated or overlong sequence, a surrogate, a code point past
// U+10FFFF) becomes U+FFFD, one replacement per maximal invalid subpart as the WHATWG
// decoder does. The result is always valid UTF-8.
std::string decodeUtf8Lossy(std::string_view bytes);

// True when decodeUtf8Lossy(bytes) would return the bytes unchanged.
bool isValidUtf8(std::string_view bytes);

}  // namespace quorin
