#pragma once
// How a script name is said: its words (CamelCase, snake_case, digits), the number words of
// its digits, the dictionary words of a compound, the phrases a recogniser listens for and
// their grammar. Pure functions, callable from any thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::voice {

using Phrase = std::vector<std::string>;

// The words of a name, in lower case: a new word starts at a case change from lower to upper
// ("PaintSkin"), before the last capital of a run of capitals followed by lower case
// ("XMLExport" is xml export), at every change between letters and digits ("skin2Joint" is
// skin 2 joint), and at every character that is neither letter nor digit ("_", "-", " ", ".").
// Bytes of non-ASCII characters count as letters.
Phrase splitName(std::string_view name);

// The same words with where each stands in the name: [begin, end) in bytes.
struct NameWord {
    std::string word;
    std::size_t begin = 0, end = 0;
};
std::vector<NameWord> splitNameWords(std::string_view name);

// The text a phrase of a name's words stands for in that name, so that the phrase's text is
// found in the name by the matching: the words joined by spaces where the name holds them
// that way (or run together: "paint skin" in PaintSkinWeights), otherwise the part of the name
// they span ("skin cluster 2" in skinCluster_2 is "skinCluster_2"). `first` and `count` pick
// the words.
std::string phraseText(std::string_view name, const std::vector<NameWord>& words, std::size_t first,
                       std::size_t count);

// The number words of a run of digits: "12" is twelve, "2024" two thousand twenty four, "105"
// one hundred five. Numbers of more than six digits or with a leading zero ("007") are said
// digit by digit, like digitWords.
Phrase numberWords(std::string_view digits);

// Each digit as its word: "42" is four two.
Phrase digitWords(std::string_view digits);

bool isDigits(std::string_view word);

// Splits a word missing from the dictionary into the fewest dictionary words that spell it
// ("playblast" is play blast), each of at least two letters; none when it cannot be split or
// is a dictionary word itself.
std::optional<Phrase> splitCompound(std::string_view word,
                                    const std::function<bool(std::string_view)>& inDictionary);

// The phrases that say a name of these words: the whole name and every run of two or more of
// its consecutive words (a one-word name is said as that word), without repeats.
std::vector<Phrase> phrasesOf(const Phrase& words);

// A JSGF grammar whose one public rule is any of the phrases; words are quoted where they hold
// anything but ASCII letters, digits and apostrophes. An empty list gives a grammar of no
// phrase at all (<VOID>).
std::string jsgfGrammar(const std::vector<Phrase>& phrases, std::string_view name = "commands");

// Words joined by single spaces.
std::string joinWords(const Phrase& words);

}  // namespace quorin::voice
