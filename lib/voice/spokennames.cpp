/*
 * Cuts a script name into lower-case words with their byte ranges, then works on words: number
 * words for digits, dictionary parts for compounds, runs of consecutive words as phrases, and a
 * grammar text that lists the phrases. The byte ranges lead a phrase back to the text of the name,
 * so they hold only for the name they were cut from. No state is kept between calls.
 */
#include "voice/spokennames.h"

#include <algorithm>
#include <limits>
#include <set>

namespace quorin::voice {
namespace {

enum class Kind { Lower, Upper, Digit, Other, Separator };

Kind kindOf(unsigned char c) {
    if (c >= 'a' && c <= 'z') return Kind::Lower;
    if (c >= 'A' && c <= 'Z') return Kind::Upper;
    if (c >= '0' && c <= '9') return Kind::Digit;
    if (c >= 0x80) return Kind::Other;
    return Kind::Separator;
}

constexpr const char* kOnes[] = {"zero", "one", "two",   "three", "four",
                                 "five", "six", "seven", "eight", "nine"};
constexpr const char* kTeens[] = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                  "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr const char* kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                 "fifty", "sixty", "seventy", "eighty", "ninety"};

// Appends the words of n, which must lie in 0 to 999 because n / 100 indexes kOnes. 341 gives
// three hundred, then forty one; 300 returns after hundred, so that no zero follows it.
void below1000(int n, Phrase& out) {
    if (n >= 100) {
        out.push_back(kOnes[n / 100]);
        out.push_back("hundred");
        n %= 100;
        if (n == 0) return;
    }
    if (n >= 20) {
        out.push_back(kTens[n / 10]);
        if (n % 10) out.push_back(kOnes[n % 10]);
    } else if (n >= 10) {
        out.push_back(kTeens[n - 10]);
    } else {
        out.push_back(kOnes[n]);
    }
}

bool needsQuotes(const std::string& word) {
    return !std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '\'';
    });
}

}  // namespace

std::vector<NameWord> splitNameWords(std::string_view name) {
    std::vector<NameWord> words;
    NameWord current;
    // Closes the word in progress at end, the first byte past it. With no word in progress nothing
    // is stored, so leading, trailing and repeated separators give no empty words.
    auto flush = [&](std::size_t end) {
        if (!current.word.empty()) {
            current.end = end;
            words.push_back(std::move(current));
        }
        current = NameWord{};
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const Kind k = kindOf(c);
        if (k == Kind::Separator) {
            flush(i);
            continue;
        }
        if (!current.word.empty()) {
            // A word in progress means that byte i - 1 belongs to it, so reading it is in range.
            // In XMLExport the E at 3 follows a capital and precedes a lower-case letter, which
            // closes xml as [0, 3) and starts export there.
            const Kind prev = kindOf(static_cast<unsigned char>(name[i - 1]));
            const bool nextLower = i + 1 < name.size() &&
                                   kindOf(static_cast<unsigned char>(name[i + 1])) == Kind::Lower;
            if ((prev == Kind::Digit) != (k == Kind::Digit))
                flush(i);
            else if ((prev == Kind::Lower || prev == Kind::Other) && k == Kind::Upper)
                flush(i);
            else if (prev == Kind::Upper && k == Kind::Upper && nextLower)
                flush(i);
        }
        if (current.word.empty()) current.begin = i;
        current.word.push_back(k == Kind::Upper ? static_cast<char>(c - 'A' + 'a')
                                                : static_cast<char>(c));
    }
    flush(name.size());
    return words;
}

Phrase splitName(std::string_view name) {
    Phrase out;
    for (auto& w : splitNameWords(name)) out.push_back(std::move(w.word));
    return out;
}

std::string phraseText(std::string_view name, const std::vector<NameWord>& words, std::size_t first,
                       std::size_t count) {
    if (count == 0 || first + count > words.size()) return {};
    std::string joined, runTogether;
    for (std::size_t i = first; i < first + count; ++i) {
        joined += (joined.empty() ? "" : " ") + words[i].word;
        runTogether += words[i].word;
    }
    // Only spaces are taken out here, so an underscore still breaks a run: skincluster2 is not
    // found in skincluster_2, and the span [0, 13) of the name as written is returned instead.
    std::string lowered;
    for (char c : name)
        if (c != ' ')
            lowered.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    if (lowered.find(runTogether) != std::string::npos) return joined;
    const std::size_t begin = words[first].begin, end = words[first + count - 1].end;
    return std::string(name.substr(begin, end - begin));
}

bool isDigits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Phrase digitWords(std::string_view digits) {
    Phrase out;
    for (char c : digits)
        if (c >= '0' && c <= '9') out.push_back(kOnes[c - '0']);
    return out;
}

Phrase numberWords(std::string_view digits) {
    if (!isDigits(digits)) return {};
    // The limit of six digits keeps stoi from overflowing and n / 1000 within the range of
    // below1000. 120045 becomes one hundred twenty thousand forty five.
    if (digits.size() > 6 || (digits.size() > 1 && digits[0] == '0')) return digitWords(digits);
    const int n = std::stoi(std::string(digits));
    Phrase out;
    if (n == 0) return {"zero"};
    if (n >= 1000) {
        below1000(n / 1000, out);
        out.push_back("thousand");
        if (n % 1000) below1000(n % 1000, out);
    } else {
        below1000(n, out);
    }
    return out;
}

std::optional<Phrase> splitCompound(std::string_view word,
                                    const std::function<bool(std::string_view)>& inDictionary) {
    const std::size_t n = word.size();
    if (n < 4 || inDictionary(word)) return std::nullopt;
    constexpr int kNone = std::numeric_limits<int>::max();
    // best[i]: fewest words spelling word[i..]; next[i]: where the first of them ends.
    std::vector<int> best(n + 1, kNone);
    std::vector<std::size_t> next(n + 1, 0);
    best[n] = 0;
    // Works from the end of the word, so best[j] is final before a smaller i needs it. With play
    // and blast as the only known parts of playblast, best[4] is 1, then best[0] is 2 and next[0]
    // is 4.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = n; j >= i + 2; --j) {
            // The kNone test comes first, as adding 1 to the largest int would overflow. Longer
            // pieces are tried first and a tie does not replace them, so among equally short
            // splits the longest first piece wins.
            if (best[j] == kNone || best[j] + 1 >= best[i]) continue;
            if (inDictionary(word.substr(i, j - i))) {
                best[i] = best[j] + 1;
                next[i] = j;
            }
        }
    }
    if (best[0] == kNone) return std::nullopt;
    Phrase parts;
    for (std::size_t i = 0; i < n; i = next[i]) parts.emplace_back(word.substr(i, next[i] - i));
    return parts;
}

std::vector<Phrase> phrasesOf(const Phrase& words) {
    std::vector<Phrase> out;
    std::set<Phrase> seen;
    const std::size_t n = words.size();
    // The loop below stops at two words, so a single word needs its own case. Words a b c give a b
    // c, a b and b c, longest first; no words give no phrases.
    if (n == 1) return {words};
    for (std::size_t len = n; len >= 2; --len)
        for (std::size_t start = 0; start + len <= n; ++start) {
            Phrase p(words.begin() + static_cast<std::ptrdiff_t>(start),
                     words.begin() + static_cast<std::ptrdiff_t>(start + len));
            if (seen.insert(p).second) out.push_back(std::move(p));
        }
    return out;
}

std::string joinWords(const Phrase& words) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

std::string jsgfGrammar(const std::vector<Phrase>& phrases, std::string_view name) {
    std::string out = "#JSGF V1.0;\ngrammar ";
    out += name;
    out += ";\npublic <command> = ";
    bool first = true;
    for (const Phrase& phrase : phrases) {
        if (phrase.empty()) continue;
        out += first ? "( " : "\n    | ";
        first = false;
        std::string line;
        for (const auto& word : phrase) {
            if (!line.empty()) line += ' ';
            if (needsQuotes(word)) {
                line += '"';
                // Quotes and backslashes are left out, since inside the quoted word they would end
                // it or start an escape.
                for (char c : word)
                    if (c != '"' && c != '\\') line += c;
                line += '"';
            } else {
                line += word;
            }
        }
        out += line;
    }
    out += first ? "<VOID>;\n" : " );\n";
    return out;
}

}  // namespace quorin::voice
