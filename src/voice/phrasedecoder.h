#pragma once
// The offline recogniser of spoken script names: pocketsphinx with the en-us model, kept warm
// between phrases, listening with a grammar of the phrases of the artist's script names. Audio
// is 16 kHz mono 16-bit, decoded as it arrives: the grammar pass (wide beams) gives partial
// hypotheses, and the speech detection tells when the speech has ended. Beside it a free loop
// of the model's context-independent phones decodes the same audio in a decoder of its own
// (cheap: no dictionary, its Gaussians ranked in full only every third frame). The grammar's
// hypothesis is kept when its acoustic score per frame of speech is close to the loop's and
// dropped when it is far below: speech that is no command fits a free phone loop far better
// than any name. A phrase in between is checked once more as a whole, against a loop of
// context-dependent phones with the cepstral mean of the phrase alone. A phrase during which
// the cepstral mean moved far (the first of a fresh decoder, a new room or microphone) is
// decoded again with the mean it settled on. Plain C++; one thread at a time.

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

// The running state of a decoder's cepstral mean normalisation.
struct CepstralMean {
    std::vector<float> mean, sum;
    int frames = 0;
};

struct DecodeResult {
    std::string text;  // the phrase, words of the name, digits as digits; "" for no match
    std::string grammarHypothesis;  // what the grammar pass heard, before rejection
    double scoreGap = 0;     // phone loop minus grammar, acoustic score per frame of the speech
    int frames = 0;          // 10 ms frames of speech in the phrase
    bool redecoded = false;  // decoded again after the cepstral mean moved
    bool checked = false;    // checked against the context-dependent phone loop
    double checkGap = 0;     // that loop minus the grammar, per frame of speech
};

class PhraseDecoder {
public:
    // Loads the model from `modelDir` (holding en-us/en-us and en-us/cmudict-en-us.dict);
    // empty means the installed model. Fails with a message when the model cannot be loaded.
    static Result<std::unique_ptr<PhraseDecoder>> create(const std::string& modelDir = {});
    // Whether the model's files are there (without loading it).
    static Status findModel(const std::string& modelDir = {});
    ~PhraseDecoder();
    PhraseDecoder(const PhraseDecoder&) = delete;
    PhraseDecoder& operator=(const PhraseDecoder&) = delete;

    // Listens for these script names from now on (the grammar is rebuilt; words missing from
    // the dictionary are added with their pronunciations). Names none of whose words can be
    // pronounced are left out and listed in the answer.
    std::vector<std::string> setNames(const std::vector<std::string>& names);

    // The largest gap per frame of the context-dependent check that still counts as a command.
    void setRejectionThreshold(double gap) { m_threshold = gap; }

    // One phrase: begin(), feed() as audio arrives, finish() at the end of speech or when the
    // user stops. feed() answers whether speech has ended (speech was heard and then silence,
    // or 15 s of it went by); it decodes the chunk, so that finish() has little left to do.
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
    PhraseDecoder(ps_decoder_s* names, ps_decoder_s* loop);
    bool inDictionary(const std::string& word);
    bool addWord(const std::string& word);
    void endUtterance();

    ps_decoder_s* m_ps;    // the grammar of the names
    ps_decoder_s* m_loop;  // the free phone loop
    // The phrase's audio, for decoding it again: from shortly before its speech began.
    std::vector<int16_t> m_utterance;
    CepstralMean m_meanBefore;                   // the cepstral mean the phrase began with
    std::map<std::string, std::string> m_texts;  // phrase heard -> its text in its name
    bool m_inUtterance = false;
    bool m_heardSpeech = false;
    bool m_hasGrammar = false;
    double m_threshold = 10.0;
};

}  // namespace quorin::voice
