#include "src/voice/phrasedecoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/feat.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <type_traits>

#include "voice/phones.h"
#include "src/voice/pronouncer.h"
#include "voice/spokennames.h"
#include "src/voice/wavfile.h"

#ifndef QUORIN_POCKETSPHINX_MODELDIR
#define QUORIN_POCKETSPHINX_MODELDIR "/usr/share/pocketsphinx/model"
#endif

namespace quorin::voice {
namespace {

constexpr const char* kGrammarSearch = "names";
constexpr const char* kPhoneSearch = "phones";
constexpr const char* kCheckSearch = "phones-cd";
constexpr const char* kModelPhones[] = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH",
                                        "EH", "ER", "EY", "F",  "G",  "HH", "IH", "IY", "JH", "K",
                                        "L",  "M",  "N",  "NG", "OW", "OY", "P",  "R",  "S",  "SH",
                                        "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};

// The context-independent loop's gap per frame: at most kSureCommand is a command, more than
// kSureOther is not; in between the phrase is checked against a loop of context-dependent
// phones, which tells the two apart better at several times the cost.
constexpr double kSureCommand = 15.0, kSureOther = 29.0;

// How far the cepstral mean may move during a phrase before the phrase is decoded again with
// the mean it moved to (the distance of the two 13-dimensional means). A fresh decoder's first
// phrase moves it by about 40, the next one or two by about 10, later phrases by 2 to 9.
constexpr double kMeanShift = 12.0;
// Audio kept from before the speech began, for decoding a phrase again.
constexpr std::size_t kPreRoll = kSampleRate;
// A phrase ends after this much audio even if the speech detection still hears speech (a
// loud room may never sound like silence to it): script names take a few seconds to say.
constexpr std::size_t kLongestPhrase = 15 * kSampleRate;

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

static_assert(std::is_same_v<mfcc_t, float>, "the cepstral mean is kept as floats");

// The cepstral mean normalisation's running state; a decode of a whole utterance at once
// overwrites it with that utterance's mean.
CepstralMean meanOf(ps_decoder_t* ps) {
    CepstralMean out;
    feat_t* feat = ps_get_feat(ps);
    if (!feat || !feat->cmn_struct) return out;
    const cmn_t* cmn = feat->cmn_struct;
    out.mean.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
    out.sum.assign(cmn->sum, cmn->sum + cmn->veclen);
    out.frames = cmn->nframe;
    return out;
}

void restoreMean(ps_decoder_t* ps, const CepstralMean& state) {
    feat_t* feat = ps_get_feat(ps);
    if (!feat || !feat->cmn_struct ||
        state.mean.size() != static_cast<std::size_t>(feat->cmn_struct->veclen))
        return;
    cmn_t* cmn = feat->cmn_struct;
    std::copy(state.mean.begin(), state.mean.end(), cmn->cmn_mean);
    std::copy(state.sum.begin(), state.sum.end(), cmn->sum);
    cmn->nframe = state.frames;
}

double distance(const std::vector<float>& a, const std::vector<float>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

struct Segment {
    int first = 0, last = 0;  // frames
    double acoustic = 0;
};

// The best path of the search that just ended, and where its speech (the words that are no
// silence or filler) begins and ends.
struct Path {
    std::vector<Segment> segments;
    int speechBegin = -1, speechEnd = -1;
    int speechFrames = 0;

    // The acoustic score of the frames [a, b], a segment that straddles them counted in part.
    double acousticOver(int a, int b) const {
        double sum = 0;
        for (const Segment& s : segments) {
            const int lo = std::max(a, s.first), hi = std::min(b, s.last);
            if (hi >= lo) sum += s.acoustic * (hi - lo + 1) / (s.last - s.first + 1);
        }
        return sum;
    }
};

// How much better the `loop` path fits the speech of the `grammar` path, per frame: both
// scores over the frames from the first word's start to the last word's end (the silence
// around the speech tells nothing about the name). A decoder numbers frames on from utterance
// to utterance, so `offset` is where the grammar's frame 0 falls in the loop's numbering.
double gapPerFrame(const Path& grammar, const Path& loop, int offset) {
    const int a = grammar.speechBegin, b = grammar.speechEnd;
    return (loop.acousticOver(a + offset, b + offset) - grammar.acousticOver(a, b)) / (b - a + 1);
}

Path bestPath(ps_decoder_t* ps) {
    Path out;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        int32 ascr = 0, lscr = 0, lback = 0;
        ps_seg_prob(seg, &ascr, &lscr, &lback);
        int sf = 0, ef = 0;
        ps_seg_frames(seg, &sf, &ef);
        if (ef < sf) continue;
        out.segments.push_back({sf, ef, static_cast<double>(ascr)});
        const std::string word = ps_seg_word(seg);
        const bool filler = word.empty() || word[0] == '<' || word[0] == '[' || word[0] == '+';
        if (filler) continue;
        if (out.speechBegin < 0) out.speechBegin = sf;
        out.speechEnd = ef;
        out.speechFrames += ef - sf + 1;
    }
    return out;
}

ps_decoder_t* makeDecoder(std::initializer_list<const char*> args) {
    std::vector<const char*> argv(args);
    cmd_ln_t* config = cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()),
                                      const_cast<char**>(argv.data()), TRUE);
    if (!config) return nullptr;
    ps_decoder_t* ps = ps_init(config);
    cmd_ln_free_r(config);
    return ps;
}

double totalAcoustic(const Path& path) {
    double sum = 0;
    for (const Segment& s : path.segments) sum += s.acoustic;
    return sum;
}

// A phrase the context-independent loop leaves in doubt, checked as a whole: the grammar and a
// loop of context-dependent phones over the phrase's audio at once, both with the cepstral
// mean of this phrase alone (which tells commands from other speech far better than a running
// mean, at several times the cost). Answers the loop's gap per frame of speech, or none. The
// running mean that live decoding goes on with is kept aside meanwhile.
std::optional<double> checkAgainstPhones(ps_decoder_t* ps, std::span<const int16_t> audio) {
    const CepstralMean kept = meanOf(ps);
    auto decodeWith = [&](const char* search) -> std::optional<Path> {
        if (ps_set_search(ps, search) < 0 || ps_start_utt(ps) < 0) return std::nullopt;
        ps_process_raw(ps, audio.data(), audio.size(), FALSE, TRUE);
        ps_end_utt(ps);
        return bestPath(ps);
    };
    const std::optional<Path> grammar = decodeWith(kGrammarSearch);
    int32 score = 0;
    const char* hyp = ps_get_hyp(ps, &score);
    const bool heard = hyp && *hyp;
    const std::optional<Path> loop = decodeWith(kCheckSearch);
    restoreMean(ps, kept);
    if (!grammar || !loop || !heard || grammar->speechFrames <= 0) return std::nullopt;
    return (totalAcoustic(*loop) - totalAcoustic(*grammar)) / grammar->speechFrames;
}

}  // namespace

namespace {

std::string modelFolder(const std::string& modelDir) {
    if (!modelDir.empty()) return modelDir;
    const char* env = std::getenv("QUORIN_VOICE_MODEL");
    return env && *env ? env : QUORIN_POCKETSPHINX_MODELDIR;
}

}  // namespace

Status PhraseDecoder::findModel(const std::string& modelDir) {
    const std::string dir = modelFolder(modelDir);
    for (const auto& path : {dir + "/en-us/en-us", dir + "/en-us/cmudict-en-us.dict"})
        if (!exists(path)) return Status::Unavailable("the speech model is missing: " + path);
    return Status::Ok();
}

Result<std::unique_ptr<PhraseDecoder>> PhraseDecoder::create(const std::string& modelDir) {
    if (Status found = findModel(modelDir); !found.ok()) return found;
    const std::string dir = modelFolder(modelDir);
    const std::string hmm = dir + "/en-us/en-us";
    const std::string dict = dir + "/en-us/cmudict-en-us.dict";
    // Wide beams: a small grammar costs little to search, and narrow beams drop the right
    // name early on short or fast phrases. Dither keeps the log energy of digital silence
    // finite.
    ps_decoder_t* names =
        makeDecoder({"-hmm", hmm.c_str(), "-dict", dict.c_str(), "-beam", "1e-80", "-pbeam",
                     "1e-80", "-wbeam", "1e-60", "-logfn", "/dev/null", "-dither", "yes"});
    if (!names) return Status::Unavailable("the speech model could not be loaded from " + dir);
    // The check of a phrase left in doubt: a grammar of any sequence of the model's phones, each a
    // word of its own ("phone_AA"; names split into words hold no "_"), with narrower beams.
    std::string checkGrammar = "#JSGF V1.0;\ngrammar phones;\npublic <phones> = (";
    for (const char* phone : kModelPhones) {
        const std::string word = std::string("phone_") + phone;
        if (ps_add_word(names, word.c_str(), phone, FALSE) < 0) {
            ps_free(names);
            return Status::Unavailable("the speech model lacks the phone " + std::string(phone));
        }
        checkGrammar += (checkGrammar.back() == '(' ? " " : " | ") + word;
    }
    checkGrammar += " )+;\n";
    cmd_ln_t* config = ps_get_config(names);
    cmd_ln_set_float_r(config, "-beam", 1e-40);
    cmd_ln_set_float_r(config, "-pbeam", 1e-40);
    cmd_ln_set_float_r(config, "-wbeam", 1e-30);
    const bool checkBuilt = ps_set_jsgf_string(names, kCheckSearch, checkGrammar.c_str()) >= 0;
    cmd_ln_set_float_r(config, "-beam", 1e-80);
    cmd_ln_set_float_r(config, "-pbeam", 1e-80);
    cmd_ln_set_float_r(config, "-wbeam", 1e-60);
    if (!checkBuilt) {
        ps_free(names);
        return Status::Unavailable("the phone loop could not be built from " + dir);
    }
    // The live phone loop needs no words (an empty dictionary), only the model's
    // context-independent phones; it ranks all its Gaussians only every third frame (-ds 3),
    // which keeps it at a fraction of the grammar pass's cost.
    ps_decoder_t* loop = makeDecoder(
        {"-hmm", hmm.c_str(), "-dict", "/dev/null", "-beam", "1e-40", "-pbeam", "1e-40", "-wbeam",
         "1e-30", "-ds", "3", "-allphone_ci", "yes", "-logfn", "/dev/null", "-dither", "yes"});
    if (!loop || ps_set_allphone(loop, kPhoneSearch, nullptr) < 0 ||
        ps_set_search(loop, kPhoneSearch) < 0) {
        if (loop) ps_free(loop);
        ps_free(names);
        return Status::Unavailable("the phone loop could not be built from " + dir);
    }
    return std::unique_ptr<PhraseDecoder>(new PhraseDecoder(names, loop));
}

PhraseDecoder::PhraseDecoder(ps_decoder_t* names, ps_decoder_t* loop) : m_ps(names), m_loop(loop) {}

PhraseDecoder::~PhraseDecoder() {
    endUtterance();
    ps_free(m_loop);
    ps_free(m_ps);
}

void PhraseDecoder::endUtterance() {
    if (!m_inUtterance) return;
    if (m_hasGrammar) ps_end_utt(m_ps);
    ps_end_utt(m_loop);
    m_inUtterance = false;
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
    m_hasGrammar = !phrases.empty() &&
                   ps_set_jsgf_string(m_ps, kGrammarSearch, jsgfGrammar(phrases).c_str()) >= 0;
    return unsayable;
}

Status PhraseDecoder::begin() {
    endUtterance();
    m_utterance.clear();
    m_heardSpeech = false;
    // Without names only the phone loop listens, for the end of speech: the phrase ends as
    // no match.
    if (m_hasGrammar && (ps_set_search(m_ps, kGrammarSearch) < 0 || ps_start_utt(m_ps) < 0))
        return Status::Internal("the speech recogniser could not start");
    if (ps_start_utt(m_loop) < 0) {
        if (m_hasGrammar) ps_end_utt(m_ps);
        return Status::Internal("the speech recogniser could not start");
    }
    m_inUtterance = true;
    m_meanBefore = meanOf(m_ps);
    return Status::Ok();
}

bool PhraseDecoder::feed(std::span<const int16_t> samples) {
    if (!m_inUtterance || samples.empty()) return false;
    m_utterance.insert(m_utterance.end(), samples.begin(), samples.end());
    if (m_hasGrammar) ps_process_raw(m_ps, samples.data(), samples.size(), FALSE, FALSE);
    ps_process_raw(m_loop, samples.data(), samples.size(), FALSE, FALSE);
    const bool inSpeech = ps_get_in_speech(m_loop) != 0;
    if (inSpeech) m_heardSpeech = true;
    // Before the speech only the last moments are worth keeping.
    if (!m_heardSpeech && m_utterance.size() > kPreRoll)
        m_utterance.erase(m_utterance.begin(),
                          m_utterance.end() - static_cast<std::ptrdiff_t>(kPreRoll));
    return m_heardSpeech && (!inSpeech || m_utterance.size() >= kLongestPhrase);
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
    endUtterance();
    if (!m_hasGrammar) return result;
    const CepstralMean after = meanOf(m_ps);
    // The phrase was heard with the mean of the phrases before; where that was far from the
    // one it settled on, the phrase is decoded once more with the new mean (the first phrase
    // of a fresh decoder lost its first word without this).
    if (distance(m_meanBefore.mean, after.mean) > kMeanShift) {
        result.redecoded = true;
        for (ps_decoder_t* ps : {m_ps, m_loop})
            if (ps_start_utt(ps) >= 0) {
                ps_process_raw(ps, m_utterance.data(), m_utterance.size(), FALSE, FALSE);
                ps_end_utt(ps);
            }
    }
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_ps, &score);
    result.grammarHypothesis = hyp ? hyp : "";
    if (!result.grammarHypothesis.empty()) {
        const Path grammar = bestPath(m_ps);
        const Path loop = bestPath(m_loop);
        result.frames = grammar.speechFrames;
        if (grammar.speechBegin >= 0 && !loop.segments.empty()) {
            // Both decoders heard the same audio from the phrase's start.
            result.scoreGap = gapPerFrame(
                grammar, loop, loop.segments.front().first - grammar.segments.front().first);
            bool command = result.scoreGap <= kSureCommand;
            if (!command && result.scoreGap <= kSureOther) {
                const std::optional<double> gap = checkAgainstPhones(m_ps, m_utterance);
                result.checked = gap.has_value();
                result.checkGap = gap.value_or(0);
                command = gap && *gap <= m_threshold;
            }
            if (command) {
                const auto text = m_texts.find(result.grammarHypothesis);
                result.text = text != m_texts.end() ? text->second : result.grammarHypothesis;
            }
        }
    }
    m_utterance.clear();
    return result;
}

void PhraseDecoder::cancel() {
    endUtterance();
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
