/*
 * Turns IPA text into model phones in two passes: the marks are stripped first, then a fixed table
 * is matched against the front of what remains, taking the longest symbol each time. All working
 * state is local to the calls. Stripping has to come first, because a tie between t and ʃ would
 * otherwise keep the pair from matching as one affricate.
 */
#include "voice/phones.h"

#include <array>
#include <utility>

namespace quorin::voice {
namespace {

struct Entry {
    std::string_view ipa;
    std::string_view phones;
};

// Longer symbols first, so that a diphthong or an affricate wins over its first half.
constexpr std::array kTable = {
    Entry{"ɜɹ", "ER"},  Entry{"əɹ", "ER"}, Entry{"eɪ", "EY"},  Entry{"aɪ", "AY"},
    Entry{"aʊ", "AW"},  Entry{"oʊ", "OW"}, Entry{"əʊ", "OW"},  Entry{"ɔɪ", "OY"},
    Entry{"tʃ", "CH"},  Entry{"dʒ", "JH"}, Entry{"n̩", "AH N"}, Entry{"l̩", "AH L"},
    Entry{"m̩", "AH M"}, Entry{"ɚ", "ER"},  Entry{"ɝ", "ER"},   Entry{"ɜ", "ER"},
    Entry{"ɑ", "AA"},   Entry{"ɒ", "AA"},  Entry{"a", "AA"},   Entry{"æ", "AE"},
    Entry{"ʌ", "AH"},   Entry{"ə", "AH"},  Entry{"ɐ", "AH"},   Entry{"ᵻ", "IH"},
    Entry{"ɪ", "IH"},   Entry{"i", "IY"},  Entry{"ɛ", "EH"},   Entry{"e", "EH"},
    Entry{"ɔ", "AO"},   Entry{"o", "OW"},  Entry{"ʊ", "UH"},   Entry{"u", "UW"},
    Entry{"ɾ", "T"},    Entry{"ʔ", "T"},   Entry{"θ", "TH"},   Entry{"ð", "DH"},
    Entry{"ʃ", "SH"},   Entry{"ʒ", "ZH"},  Entry{"ŋ", "NG"},   Entry{"ɹ", "R"},
    Entry{"r", "R"},    Entry{"ɫ", "L"},   Entry{"l", "L"},    Entry{"j", "Y"},
    Entry{"w", "W"},    Entry{"h", "HH"},  Entry{"ɡ", "G"},    Entry{"g", "G"},
    Entry{"b", "B"},    Entry{"d", "D"},   Entry{"f", "F"},    Entry{"k", "K"},
    Entry{"m", "M"},    Entry{"n", "N"},   Entry{"p", "P"},    Entry{"s", "S"},
    Entry{"t", "T"},    Entry{"v", "V"},   Entry{"z", "Z"},    Entry{"x", "K"},
    Entry{"ç", "HH"},
};

// Marks that carry no phone of their own.
constexpr std::array<std::string_view, 9> kDropped = {
    "ˈ", "ˌ", "ː", "ˑ", "\u200D", " ", "-", "_", ".",
};

// Tests for a whole mark at each byte offset. In UTF-8 a lead byte never looks like a continuation
// byte, so a mark cannot match in the middle of another character, and copying single bytes keeps
// the other symbols intact.
std::string stripMarks(std::string_view ipa) {
    std::string out;
    for (std::size_t i = 0; i < ipa.size();) {
        bool dropped = false;
        for (auto mark : kDropped)
            if (ipa.substr(i, mark.size()) == mark) {
                i += mark.size();
                dropped = true;
                break;
            }
        if (!dropped) out.push_back(ipa[i++]);
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> phonesFromIpa(std::string_view ipa) {
    const std::string text = stripMarks(ipa);
    std::vector<std::string> phones;
    std::string_view rest = text;
    while (!rest.empty()) {
        const Entry* found = nullptr;
        // Sizes are in bytes: at "eɪ" both "e" (1 byte) and "eɪ" (3 bytes) match and the longer
        // one is kept, whatever the order of the table.
        for (const Entry& e : kTable)
            if (rest.substr(0, e.ipa.size()) == e.ipa &&
                (!found || e.ipa.size() > found->ipa.size()))
                found = &e;
        if (!found) return std::nullopt;
        rest.remove_prefix(found->ipa.size());
        std::string_view ph = found->phones;
        // A table value may hold several phones: "AH N" gives AH, then N. Without a space, find
        // returns npos, substr takes the whole value and the loop ends.
        while (!ph.empty()) {
            const auto space = ph.find(' ');
            phones.emplace_back(ph.substr(0, space));
            ph = space == std::string_view::npos ? std::string_view{} : ph.substr(space + 1);
        }
    }
    if (phones.empty()) return std::nullopt;
    return phones;
}

std::string joinPhones(const std::vector<std::string>& phones) {
    std::string out;
    for (const auto& p : phones) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

}  // namespace quorin::voice
