#pragma once
// Pronunciations of words that the recogniser's dictionary lacks, from espeak-ng's en-us
// phonemes mapped to the acoustic model's phones. espeak-ng keeps one global state, so every
// call goes through one lock; callable from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::voice {

class Pronouncer {
public:
    // The model's phones for `word` (lower case UTF-8), or none when espeak-ng is missing or
    // gives symbols that have no model phone.
    static std::optional<std::vector<std::string>> phonesOf(std::string_view word);
};

}  // namespace quorin::voice
