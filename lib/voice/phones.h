#pragma once
// The phones of a word as the en-us acoustic model knows them (the 39 phones of the CMU
// dictionary), from the IPA text that espeak-ng gives for the word. Pure functions, callable
// from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::voice {

// The model's phones of an IPA transcription: stress and length marks, ties (U+200D), spaces
// and syllable breaks are dropped; each phoneme, the longest that matches first ("eɪ" before
// "e"), becomes its nearest model phone or phones (the flap and the glottal stop become T, a
// syllabic consonant AH and the consonant). None when a symbol has no mapping or nothing is
// left.
std::optional<std::vector<std::string>> phonesFromIpa(std::string_view ipa);

// Phones joined by spaces, the form a pronunciation dictionary takes.
std::string joinPhones(const std::vector<std::string>& phones);

}  // namespace quorin::voice
