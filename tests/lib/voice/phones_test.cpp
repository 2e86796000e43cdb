/*
 * Turns IPA transcriptions into the phone symbols of the speech model and compares them as one
 * space-separated line. Text that yields no phones, or holds an unknown symbol, must give no
 * result at all.
 */
#include "voice/phones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorin::voice {
namespace {

TEST(PhonesTest, EspeakIpaBecomesModelPhones) {
    struct Case {
        std::string ipa, phones;
    };
    // Transcriptions as espeak-ng gives them for en-us, tied (U+200D) and untied.
    const std::vector<Case> cases = {
        {"pˈeɪnt", "P EY N T"},
        {"plˈe\u200Dɪblæst", "P L EY B L AE S T"},
        {"ˈa\u200Dʊtla\u200Dɪnɚ", "AW T L AY N ER"},
        {"d\u200Dʒˈɔ\u200Dɪnt", "JH OY N T"},
        {"ɹˈɪɡɪŋ", "R IH G IH NG"},
        {"θˈaʊzənd", "TH AW Z AH N D"},
        {"bˈʌʔn̩", "B AH T AH N"},
        {"bˈɑːɾəl", "B AA T AH L"},
        {"wˈɜːld", "W ER L D"},
        {"mˈɛʒɚ", "M EH ZH ER"},
        {"tʃˈɜːtʃ", "CH ER CH"},
        {"jˈɛs", "Y EH S"},
        {"ðə kwˈɪk", "DH AH K W IH K"},
    };
    // Stress, length and tie marks leave no phone, and a space between words adds none. A syllabic
    // n becomes two phones, AH N. The "-" stands for no result, so a refused transcription fails
    // with a readable difference.
    for (const auto& c : cases) {
        auto phones = phonesFromIpa(c.ipa);
        EXPECT_EQ(phones ? joinPhones(*phones) : "-", c.phones) << c.ipa;
    }
}

// The last input holds only stress marks and a space, so it counts as empty.
TEST(PhonesTest, UnknownSymbolsAndEmptyTextGiveNone) {
    EXPECT_FALSE(phonesFromIpa("ʘa"));
    EXPECT_FALSE(phonesFromIpa(""));
    EXPECT_FALSE(phonesFromIpa("ˈ ˌ"));
}

}  // namespace
}  // namespace quorin::voice
