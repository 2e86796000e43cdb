#pragma once
// The offline recogniser of spoken script names: one pocketsphinx decoder with the en-us model,
// kept warm between phrases, listening with a grammar of the phrases of the artist's script
// names. Audio is 16 kHz mono 16-bit. While speech goes on a live pass (narrower beams) gives
// partial hypotheses, and the decoder's own speech detection tells when the speech has ended.
// The finished phrase is then decoded again with the grammar (wide beams, the cepstral mean
// settled on this phrase) and with a free phone loop, and the grammar's hypothesis is kept only
// when its acoustic score per speech frame stays close to the loop's: speech that is no command
// fits a free phone loop far better than any name. Plain C++; one thread at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tree/status.h"

struct ps_decoder_s;

namespace quorin::voice {

struct DecodeResult {
    std::string text;  // the phrase, words of the name, digits as digits; "" for no match
    std::string grammarHypothesis;  // what the grammar pass heard, before rejection
    double scoreGap = 0;            // phone loop minus grammar, acoustic score per speech frame
    int frames = 0;                 // 10 ms frames of speech in the phrase
};

class PhraseDecoder {
public:
    // Loads the model from `modelDir` (holding en-us/en-us and en-us/cmudict-en-us.dict);
    // empty means the installed model. Fails with a message when the model cannot be loaded.
    static Result<std::unique_ptr<PhraseDecoder>> create(const std::string& modelDir = {});
    ~PhraseDecoder();
    PhraseDecoder(const PhraseDecoder&) = delete;
    PhraseDecoder& operator=(const PhraseDecoder&) = delete;

    // Listens for these script names from now on (the grammar is rebuilt; words missing from
    // the dictionary are added with their pronunciations). Names none of whose words can be
    // pronounced are left out and listed in the answer.
    std::vector<std::string> setNames(const std::vector<std::string>& names);

    // The largest gap per frame that still counts as a command.
    void setRejectionThreshold(double gap) { m_threshold = gap; }

    // One phrase: begin(), feed() as audio arrives, finish() at the end of speech or when the
    // user stops. feed() answers whether speech has ended (speech was heard and then silence).
    Status begin();
    bool feed(std::span<const int16_t> samples);
    std::string partial();
    DecodeResult finish();
    // Ends the phrase unheard (the user stopped): nothing more is decoded.
    void cancel();

    // A whole recording decoded as one phrase (how files and tests are decoded).
    DecodeResult decode(std::span<const int16_t> samples);

    std::string pronunciation(const std::string& word);

private:
    explicit PhraseDecoder(ps_decoder_s* ps);
    bool inDictionary(const std::string& word);
    bool addWord(const std::string& word);

    ps_decoder_s* m_ps;
    std::vector<int16_t> m_utterance;
    std::map<std::string, std::string> m_texts;  // phrase heard -> its text in its name
    bool m_inUtterance = false;
    bool m_heardSpeech = false;
    bool m_hasGrammar = false;
    double m_threshold = 10.0;
};

}  // namespace quorin::voice
