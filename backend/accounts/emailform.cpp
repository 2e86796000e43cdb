/*
 * Brings an e-mail address into three forms, each function answering nullopt for an address it
 * refuses. canonicalEmail holds the syntax checks; normalisedEmail runs them on the trimmed input
 * and again on its own result, and emailMatchKey folds what normalisedEmail returns. On that path
 * the text is trimmed and checked, split at its single '@', mapped separately on each side and
 * joined again. Nothing is kept between calls.
 */
#include "accounts/emailform.h"

#include <idn2.h>
#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace quorin {

namespace {

constexpr std::string_view kSpace = " \t\r\n";

std::string trimmed(const std::string& s) {
    // For " a@b\n" the first kept index is 1 and the last is 3, so substr takes 3 - 1 + 1 = 3
    // characters. Text of white space alone has no first index and gives an empty string.
    const std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

bool ascii(std::string_view s) {
    // Read as unsigned: where char is signed, the bytes of a multi-byte character would be
    // negative and pass the comparison.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Works without the locale and leaves bytes from 0x80 up alone, so UTF-8 text stays intact.
void lowerAscii(std::string& s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Whether `s` is UTF-8 of code points that may stand in an address: none of the format,
// control, private, surrogate, unassigned or space categories.
bool plainUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        // Malformed UTF-8 gives a negative length; stopping here also keeps the loop from standing
        // still.
        if (n <= 0) return false;
        switch (utf8proc_category(cp)) {
            case UTF8PROC_CATEGORY_CF:
            case UTF8PROC_CATEGORY_CC:
            case UTF8PROC_CATEGORY_CO:
            case UTF8PROC_CATEGORY_CS:
            case UTF8PROC_CATEGORY_CN:
            case UTF8PROC_CATEGORY_ZS:
            case UTF8PROC_CATEGORY_ZL:
            case UTF8PROC_CATEGORY_ZP:
                return false;
            default:
                break;
        }
        p += n;
        left -= n;
    }
    return true;
}

// utf8proc's results are malloc'd, NUL-terminated text.
std::optional<std::string> taken(utf8proc_uint8_t* text) {
    if (!text) return std::nullopt;
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(text, &std::free);
    return std::string(reinterpret_cast<const char*>(text));
}

}  // namespace

std::optional<std::string> canonicalEmail(const std::string& email) {
    std::string e = trimmed(email);
    if (e.empty() || e.size() > 254) return std::nullopt;
    const std::size_t at = e.find('@');
    // The index of '@' is also the byte length of the local part, so 64 bytes pass and 65 do not.
    if (at == 0 || at == std::string::npos || at > 64 || e.find('@', at + 1) != std::string::npos)
        return std::nullopt;
    // Bytes from 0x80 up pass here unexamined; whether they form valid UTF-8 is for plainUtf8 to
    // say.
    for (unsigned char c : e) {
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
        if (std::string_view("()<>,;:\\\"[]").find(static_cast<char>(c)) != std::string_view::npos)
            return std::nullopt;
    }
    const std::string_view domain = std::string_view(e).substr(at + 1);
    if (domain.empty() || domain.front() == '.' || domain.back() == '.' ||
        domain.find("..") != std::string_view::npos)
        return std::nullopt;
    lowerAscii(e);
    return e;
}

std::optional<std::string> normalisedEmail(const std::string& email) {
    const std::string e = trimmed(email);
    // Passing canonicalEmail guarantees exactly one '@' and no NUL byte, which the split and the
    // c_str() calls below rely on.
    if (!canonicalEmail(e) || !plainUtf8(e)) return std::nullopt;
    const std::size_t at = e.find('@');
    auto local = taken(utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(
        e.substr(0, at).c_str())));
    if (!local) return std::nullopt;
    std::string domain = e.substr(at + 1);
    if (!ascii(domain)) {
        char* out = nullptr;
        if (idn2_to_ascii_8z(domain.c_str(), &out, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) !=
                IDN2_OK ||
            !out) {
            idn2_free(out);
            return std::nullopt;
        }
        domain = out;
        idn2_free(out);
    }
    std::string result = *local + "@" + domain;
    // What the mapping made of the domain must still be an address (a full stop may come of a
    // full-width one, and the whole may grow past the bounds).
    if (!canonicalEmail(result)) return std::nullopt;
    return result;
}

std::optional<std::string> emailMatchKey(const std::string& email) {
    const auto normal = normalisedEmail(email);
    if (!normal) return std::nullopt;
    const std::size_t at = normal->find('@');
    auto local = taken(utf8proc_NFKC_Casefold(
        reinterpret_cast<const utf8proc_uint8_t*>(normal->substr(0, at).c_str())));
    if (!local) return std::nullopt;
    std::string domain = normal->substr(at + 1);
    lowerAscii(domain);
    return *local + "@" + domain;
}

}  // namespace quorin
