#include "channel/framing.h"

#include <cstdint>
#include <cstring>

namespace quorin {

std::string frameMessage(std::string_view kind, std::string_view text) {
    std::string out;
    out.reserve(kind.size() + kScriptTypeSeparator.size() + text.size() + kEndOfScript.size());
    out.append(kind);
    out.append(kScriptTypeSeparator);
    out.append(text);
    out.append(kEndOfScript);
    return out;
}

std::string frameShortCommand(std::string_view word) {
    return frameMessage(kShortKind, word);
}

namespace {

// Walks the bytes and hands each run of valid UTF-8 to `valid` and each maximal invalid
// subpart to `invalid`; stops early when a callback returns false.
template <typename Valid, typename Invalid>
void scanUtf8(std::string_view bytes, Valid valid, Invalid invalid) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII are the common case: copy them in one go.
        std::size_t run = i;
        for (std::uint64_t word; run + 8 <= n; run += 8) {
            std::memcpy(&word, p + run, 8);
            if (word & 0x8080808080808080ULL) break;
        }
        while (run < n && p[run] < 0x80) ++run;
        if (run > i) {
            if (!valid(bytes.substr(i, run - i))) return;
            i = run;
            continue;
        }
        const std::uint8_t b = p[i];
        std::size_t need = 0;
        std::uint8_t lower = 0x80, upper = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            if (b == 0xE0) lower = 0xA0;  // overlong
            if (b == 0xED) upper = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lower = 0x90;  // overlong
            if (b == 0xF4) upper = 0x8F;  // past U+10FFFF
        } else {
            if (!invalid()) return;
            ++i;
            continue;
        }
        // Only the first continuation byte has the narrowed range; the rest are 80..BF.
        std::size_t seen = 0;
        while (seen < need && i + 1 + seen < n) {
            const std::uint8_t c = p[i + 1 + seen];
            if (c < lower || c > upper) break;
            lower = 0x80;
            upper = 0xBF;
            ++seen;
        }
        if (seen == need) {
            if (!valid(bytes.substr(i, need + 1))) return;
        } else {
            // The lead byte and the continuation bytes that fit form one invalid subpart; the
            // byte that broke the sequence is read again as the start of the next one.
            if (!invalid()) return;
        }
        i += seen + 1;
    }
}

}  // namespace

std::string decodeUtf8Lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    scanUtf8(
        bytes,
        [&out](std::string_view run) {
            out.append(run);
            return true;
        },
        [&out] {
            out.append("\xEF\xBF\xBD");
            return true;
        });
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    bool valid = true;
    scanUtf8(
        bytes, [](std::string_view) { return true; },
        [&valid] {
            valid = false;
            return false;
        });
    return valid;
}

}  // namespace quorin
