// quorin-voice: checks script names against recordings with the app's own recogniser, grammar
// and matching. `quorin-voice --names FILE WAV...` reads one script name per line from FILE and
// prints, for each WAV file, its path, a tab, and the name of the script the phrase runs, or
// "no match". With --verbose, what the grammar heard, its score gap and the real-time factor
// (decode time over the recording's length, by the wall clock and in processor time) go to
// stderr. --threshold sets the largest score gap that still counts as a command (for tuning
// the rejection on a set of recordings).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "voice/matching.h"
#include "src/voice/phrasedecoder.h"
#include "src/voice/wavfile.h"

namespace {

// The processor time this thread has used, in seconds: unlike the wall clock, it does not
// count the time other programs on a busy machine take.
double threadSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int usage() {
    std::fprintf(stderr, "usage: quorin-voice --names FILE [--verbose] [--threshold GAP] WAV...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorin::voice;
    std::string namesFile;
    bool verbose = false;
    std::optional<double> threshold;
    std::vector<std::string> wavs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--names" && i + 1 < argc)
            namesFile = argv[++i];
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--threshold" && i + 1 < argc) {
            char* end = nullptr;
            threshold = std::strtod(argv[++i], &end);
            if (!end || *end) return usage();
        } else if (a == "--help" || a == "-h")
            return usage();
        else if (a.rfind("--", 0) == 0)
            return usage();
        else
            wavs.push_back(a);
    }
    if (namesFile.empty() || wavs.empty()) return usage();

    std::ifstream in(namesFile);
    if (!in) {
        std::fprintf(stderr, "quorin-voice: cannot read %s\n", namesFile.c_str());
        return 1;
    }
    Category scripts{"names", {}};
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        names.push_back(line);
        scripts.scripts.push_back({line, "custom"});
    }

    auto decoder = PhraseDecoder::create();
    if (!decoder.ok()) {
        std::fprintf(stderr, "quorin-voice: %s\n", decoder.status().message().c_str());
        return 1;
    }
    if (threshold) (*decoder)->setRejectionThreshold(*threshold);
    for (const auto& n : (*decoder)->setNames(names))
        std::fprintf(stderr, "quorin-voice: no way to say \"%s\"\n", n.c_str());

    int failures = 0;
    for (const std::string& wav : wavs) {
        auto samples = readWav16k(wav);
        if (!samples.ok()) {
            std::fprintf(stderr, "quorin-voice: %s\n", samples.status().message().c_str());
            ++failures;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        const DecodeResult heard = (*decoder)->decode(*samples);
        const double cpu = threadSeconds() - cpuStart;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double length = static_cast<double>(samples->size()) / kSampleRate;
        const MatchResult found = findMatches(heard.text, {scripts}, {});
        std::printf("%s\t%s\n", wav.c_str(),
                    found.matches.empty() ? "no match" : found.matches[0].script.c_str());
        if (verbose)
            std::fprintf(
                stderr, "%s\theard \"%s\"\tgap %.2f\tframes %d\trtf %.4f\tcpu %.4f%s%s\n",
                wav.c_str(), heard.grammarHypothesis.c_str(), heard.scoreGap, heard.frames,
                seconds / length, cpu / length, heard.redecoded ? "\tdecoded again" : "",
                heard.checked ? ("\tchecked " + std::to_string(heard.checkGap)).c_str() : "");
    }
    return failures ? 1 : 0;
}
