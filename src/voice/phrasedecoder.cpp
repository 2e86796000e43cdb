#include "voice/phrasedecoder.h"

#include <pocketsphinx.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "voice/phones.h"
#include "voice/pronouncer.h"
#include "voice/spokennames.h"
#include "voice/wavfile.h"

#ifndef QUORIN_POCKETSPHINX_MODELDIR
#define QUORIN_POCKETSPHINX_MODELDIR "/usr/share/pocketsphinx/model"
#endif

namespace quorin::voice {
namespace {

constexpr const char* kGrammarSearch = "names";
constexpr const char* kLiveSearch = "names-live";
constexpr const char* kPhoneSearch = "phones";
constexpr const char* kModelPhones[] = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH",
                                        "EH", "ER", "EY", "F",  "G",  "HH", "IH", "IY", "JH", "K",
                                        "L",  "M",  "N",  "NG", "OW", "OY", "P",  "R",  "S",  "SH",
                                        "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};

// Beams are read when a search is built, so each search is built with its own.
void setBeams(ps_decoder_t* ps, double beam, double wordBeam) {
    cmd_ln_t* config = ps_get_config(ps);
    cmd_ln_set_float_r(config, "-beam", beam);
    cmd_ln_set_float_r(config, "-pbeam", beam);
    cmd_ln_set_float_r(config, "-wbeam", wordBeam);
}
constexpr double kWideBeam = 1e-80, kWideWordBeam = 1e-60;
constexpr double kLiveBeam = 1e-40, kLiveWordBeam = 1e-30;

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

struct PathScore {
    double acoustic = 0;   // summed acoustic log score of the best path
    int speechFrames = 0;  // frames of its words that are no silence or filler
};

// The best path of the search that just ended.
PathScore pathScore(ps_decoder_t* ps) {
    PathScore out;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        int32 ascr = 0, lscr = 0, lback = 0;
        ps_seg_prob(seg, &ascr, &lscr, &lback);
        int sf = 0, ef = 0;
        ps_seg_frames(seg, &sf, &ef);
        out.acoustic += ascr;
        const std::string word = ps_seg_word(seg);
        const bool filler = word.empty() || word[0] == '<' || word[0] == '[' || word[0] == '+';
        if (!filler) out.speechFrames += ef - sf + 1;
    }
    return out;
}

}  // namespace

Result<std::unique_ptr<PhraseDecoder>> PhraseDecoder::create(const std::string& modelDir) {
    std::string dir = modelDir;
    if (dir.empty()) {
        const char* env = std::getenv("QUORIN_VOICE_MODEL");
        dir = env && *env ? env : QUORIN_POCKETSPHINX_MODELDIR;
    }
    const std::string hmm = dir + "/en-us/en-us";
    const std::string dict = dir + "/en-us/cmudict-en-us.dict";
    for (const auto& path : {hmm, dict})
        if (!exists(path)) return Status::Unavailable("the speech model is missing: " + path);
    // Wide beams: a small grammar costs little to search, and narrow beams drop the right
    // name early on short or fast phrases.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict",
                                   dict.c_str(), "-beam", "1e-80", "-wbeam", "1e-60", "-pbeam",
                                   "1e-80", "-logfn", "/dev/null", "-dither", "yes", nullptr);
    if (!config) return Status::Internal("the speech recogniser's settings were refused");
    ps_decoder_t* ps = ps_init(config);
    cmd_ln_free_r(config);
    if (!ps) return Status::Unavailable("the speech model could not be loaded from " + dir);
    // The free phone loop of the second pass: a grammar of any sequence of the model's
    // phones, each a word of its own. Names split into words hold no "_", so these words
    // never meet a name's.
    std::string loopGrammar = "#JSGF V1.0;\ngrammar phones;\npublic <phones> = (";
    for (const char* phone : kModelPhones) {
        const std::string word = std::string("phone_") + phone;
        if (ps_add_word(ps, word.c_str(), phone, FALSE) < 0) {
            ps_free(ps);
            return Status::Unavailable("the speech model lacks the phone " + std::string(phone));
        }
        loopGrammar += (loopGrammar.back() == '(' ? " " : " | ") + word;
    }
    loopGrammar += " )+;\n";
    setBeams(ps, kLiveBeam, kLiveWordBeam);
    const bool loopBuilt = ps_set_jsgf_string(ps, kPhoneSearch, loopGrammar.c_str()) >= 0;
    setBeams(ps, kWideBeam, kWideWordBeam);
    if (!loopBuilt) {
        ps_free(ps);
        return Status::Unavailable("the phone loop could not be built");
    }
    return std::unique_ptr<PhraseDecoder>(new PhraseDecoder(ps));
}

PhraseDecoder::PhraseDecoder(ps_decoder_t* ps) : m_ps(ps) {}

PhraseDecoder::~PhraseDecoder() {
    if (m_inUtterance) ps_end_utt(m_ps);
    ps_free(m_ps);
}

std::string PhraseDecoder::pronunciation(const std::string& word) {
    char* phones = ps_lookup_word(m_ps, word.c_str());
    if (!phones) return {};
    std::string out = phones;
    std::free(phones);
    return out;
}

bool PhraseDecoder::inDictionary(const std::string& word) {
    return !pronunciation(word).empty();
}

// Adds `word` with every way it may be said; false when it cannot be said at all.
bool PhraseDecoder::addWord(const std::string& word) {
    if (inDictionary(word)) return true;
    std::vector<std::string> sayings;
    auto sayAll = [&](const Phrase& words) {
        std::string phones;
        for (const auto& w : words) {
            std::string p = pronunciation(w);
            if (p.empty()) {
                auto spoken = Pronouncer::phonesOf(w);
                if (!spoken) return std::string();
                p = joinPhones(*spoken);
            }
            phones += (phones.empty() ? "" : " ") + p;
        }
        return phones;
    };
    if (isDigits(word)) {
        sayings.push_back(sayAll(numberWords(word)));
        sayings.push_back(sayAll(digitWords(word)));
    } else {
        if (auto parts = splitCompound(
                word, [this](std::string_view w) { return inDictionary(std::string(w)); }))
            sayings.push_back(sayAll(*parts));
        if (auto spoken = Pronouncer::phonesOf(word)) sayings.push_back(joinPhones(*spoken));
    }
    std::set<std::string> seen;
    int added = 0;
    for (const auto& phones : sayings) {
        if (phones.empty() || !seen.insert(phones).second) continue;
        const std::string entry = added == 0 ? word : word + "(" + std::to_string(added + 1) + ")";
        if (ps_add_word(m_ps, entry.c_str(), phones.c_str(), FALSE) >= 0) ++added;
    }
    return added > 0;
}

std::vector<std::string> PhraseDecoder::setNames(const std::vector<std::string>& names) {
    std::vector<std::string> unsayable;
    std::vector<Phrase> phrases;
    std::set<Phrase> seen;
    m_texts.clear();
    for (const auto& name : names) {
        const std::vector<NameWord> spans = splitNameWords(name);
        Phrase words;
        for (const auto& w : spans) words.push_back(w.word);
        bool any = false;
        // The runs of phrasesOf(), with where each starts, for the text it stands for.
        const std::size_t n = words.size();
        for (std::size_t len = n; len >= 1 && (len >= 2 || n == 1); --len)
            for (std::size_t start = 0; start + len <= n; ++start) {
                const Phrase phrase(words.begin() + static_cast<std::ptrdiff_t>(start),
                                    words.begin() + static_cast<std::ptrdiff_t>(start + len));
                bool sayable = true;
                for (const auto& w : phrase) sayable = sayable && addWord(w);
                if (!sayable) continue;
                any = true;
                if (!seen.insert(phrase).second) continue;
                phrases.push_back(phrase);
                // A phrase that several names share stands for its text in the first of them.
                m_texts.emplace(joinWords(phrase), phraseText(name, spans, start, len));
            }
        if (!any) unsayable.push_back(name);
    }
    m_hasGrammar = false;
    if (!phrases.empty()) {
        const std::string grammar = jsgfGrammar(phrases);
        // The live pass only gives partial results and the end of speech: narrower beams keep
        // it cheap; the final pass that decides is built with wide ones.
        setBeams(m_ps, kLiveBeam, kLiveWordBeam);
        const bool live = ps_set_jsgf_string(m_ps, kLiveSearch, grammar.c_str()) >= 0;
        setBeams(m_ps, kWideBeam, kWideWordBeam);
        m_hasGrammar = live && ps_set_jsgf_string(m_ps, kGrammarSearch, grammar.c_str()) >= 0;
    }
    return unsayable;
}

Status PhraseDecoder::begin() {
    if (m_inUtterance) ps_end_utt(m_ps);
    m_inUtterance = false;
    m_utterance.clear();
    m_heardSpeech = false;
    if (ps_set_search(m_ps, m_hasGrammar ? kLiveSearch : kPhoneSearch) < 0 ||
        ps_start_utt(m_ps) < 0)
        return Status::Internal("the speech recogniser could not start");
    m_inUtterance = true;
    return Status::Ok();
}

bool PhraseDecoder::feed(std::span<const int16_t> samples) {
    if (!m_inUtterance || samples.empty()) return false;
    m_utterance.insert(m_utterance.end(), samples.begin(), samples.end());
    ps_process_raw(m_ps, samples.data(), samples.size(), FALSE, FALSE);
    const bool inSpeech = ps_get_in_speech(m_ps) != 0;
    if (inSpeech) m_heardSpeech = true;
    return m_heardSpeech && !inSpeech;
}

std::string PhraseDecoder::partial() {
    if (!m_inUtterance || !m_hasGrammar) return {};
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_ps, &score);
    return hyp ? hyp : "";
}

DecodeResult PhraseDecoder::finish() {
    DecodeResult result;
    if (!m_inUtterance) return result;
    ps_end_utt(m_ps);
    m_inUtterance = false;
    if (!m_hasGrammar) return result;
    if (ps_set_search(m_ps, kGrammarSearch) < 0) return result;
    // The live pass gave the partial results with the cepstral mean of the phrases before;
    // the phrase is decoded once more now that the mean has settled on this speaker and room
    // (the first phrase of a fresh decoder lost its first word without this).
    if (ps_start_utt(m_ps) >= 0) {
        ps_process_raw(m_ps, m_utterance.data(), m_utterance.size(), FALSE, TRUE);
        ps_end_utt(m_ps);
    }
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_ps, &score);
    result.grammarHypothesis = hyp ? hyp : "";
    if (result.grammarHypothesis.empty()) return result;
    const PathScore grammar = pathScore(m_ps);

    // The same audio through the free phone loop: speech that is no command fits it far
    // better than any name, a command about as well as its name.
    std::optional<PathScore> loop;
    if (ps_set_search(m_ps, kPhoneSearch) >= 0 && ps_start_utt(m_ps) >= 0) {
        ps_process_raw(m_ps, m_utterance.data(), m_utterance.size(), FALSE, TRUE);
        ps_end_utt(m_ps);
        loop = pathScore(m_ps);
    }
    result.frames = grammar.speechFrames;
    if (!loop || grammar.speechFrames <= 0) return result;
    result.scoreGap = (loop->acoustic - grammar.acoustic) / grammar.speechFrames;
    if (result.scoreGap <= m_threshold) {
        const auto text = m_texts.find(result.grammarHypothesis);
        result.text = text != m_texts.end() ? text->second : result.grammarHypothesis;
    }
    return result;
}

void PhraseDecoder::cancel() {
    if (m_inUtterance) ps_end_utt(m_ps);
    m_inUtterance = false;
    m_utterance.clear();
}

DecodeResult PhraseDecoder::decode(std::span<const int16_t> samples) {
    if (!begin().ok()) return {};
    // A recording may start and end right on the speech, where a microphone hears some room
    // first: half a second of silence each side lets the speech detection see its start.
    std::vector<int16_t> padded(kSampleRate / 2, 0);
    padded.insert(padded.end(), samples.begin(), samples.end());
    padded.insert(padded.end(), kSampleRate / 2, 0);
    constexpr std::size_t kChunk = 1600;  // 100 ms, as a microphone delivers it
    const std::span<const int16_t> all(padded);
    for (std::size_t i = 0; i < all.size(); i += kChunk)
        feed(all.subspan(i, std::min(kChunk, all.size() - i)));
    return finish();
}

}  // namespace quorin::voice
