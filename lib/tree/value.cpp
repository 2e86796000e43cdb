// Text form, integer parsing and date texts of values.

#include "tree/value.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorin {

namespace {

// Traced: 12.0 takes the whole-number branch and gives "12", -0.0 gives "0" because the cast drops
// the sign, and 0.1 goes on to to_chars and gives "0.1".
std::string numberText(double d) {
    // NaN and the infinities are caught first because to_chars would spell them "nan" and "inf".
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
    // Whole numbers read as plain digits; 2^53 bounds the range where every whole double is
    // exact as an int64 and digits are what a reader expects.
    if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
        return std::to_string(static_cast<long long>(d));
    }
    std::array<char, 64> buf{};
    // Without a format or precision, to_chars writes the shortest digits that read back to the
    // same double, independent of the locale.
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
    if (ec != std::errc{}) return std::to_string(d);
    return std::string(buf.data(), end);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string textForm(const Value& v) {
    switch (v.type()) {
        case Value::value_t::string:
            // Returned as it is; dump() would add quotes and escapes.
            return v.get_ref<const std::string&>();
        case Value::value_t::number_integer:
            return std::to_string(v.get<std::int64_t>());
        case Value::value_t::number_unsigned:
            return std::to_string(v.get<std::uint64_t>());
        case Value::value_t::number_float:
            return numberText(v.get<double>());
        case Value::value_t::boolean:
            return v.get<bool>() ? "True" : "False";
        case Value::value_t::null:
        case Value::value_t::discarded:
            return "";
        default:
            // Indent -1 gives one compact line. The replace handler turns invalid UTF-8 into
            // U+FFFD, where the default handler would throw.
            return v.dump(-1, ' ', false, Value::error_handler_t::replace);
    }
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    text = text.substr(b, e - b);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Catches blank text as well as a lone sign. A blank between sign and digits, as in "- 5", is
    // refused by the digit test in the loop.
    if (text.empty()) return std::nullopt;
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        // The limit is one above the int32 maximum because the sign is not applied yet:
        // "-2147483648" must get through. Testing after each digit also stops long inputs before n
        // can overflow its 64 bits.
        if (n > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
            return std::nullopt;
        }
    }
    if (negative) n = -n;
    // Settles the value the loop let through for both signs: 2147483648 is refused when positive
    // and accepted when negative.
    if (n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(n);
}

namespace {

// Patterns in the usual .NET-style letters: yyyy year, M/MM month, d/dd day, H/HH 24-hour,
// h/hh 12-hour, mm minutes, ss seconds, tt the AM/PM designator.
struct DateFormat {
    std::string_view tag;
    std::string_view pattern;
    std::string_view am;
    std::string_view pm;
};

// Row order matters: the first row is the fallback for unknown languages, and the first row of a
// language serves its bare or unlisted tags, so "en" and "en-NZ" both read as "en-US".
constexpr DateFormat kFormats[] = {
    {"en-US", "M/d/yyyy h:mm:ss tt", "AM", "PM"},
    {"en-GB", "dd/MM/yyyy HH:mm:ss", "", ""},
    {"en-AU", "d/MM/yyyy h:mm:ss tt", "am", "pm"},
    {"en-CA", "yyyy-MM-dd h:mm:ss tt", "a.m.", "p.m."},
    {"de-DE", "dd.MM.yyyy HH:mm:ss", "", ""},
    {"fr-FR", "dd/MM/yyyy HH:mm:ss", "", ""},
    {"es-ES", "dd/MM/yyyy H:mm:ss", "", ""},
    {"it-IT", "dd/MM/yyyy HH:mm:ss", "", ""},
    {"pt-BR", "dd/MM/yyyy HH:mm:ss", "", ""},
    {"nl-NL", "d-M-yyyy HH:mm:ss", "", ""},
    {"ru-RU", "dd.MM.yyyy H:mm:ss", "", ""},
    {"pl-PL", "dd.MM.yyyy HH:mm:ss", "", ""},
    {"ja-JP", "yyyy/MM/dd H:mm:ss", "", ""},
    {"zh-CN", "yyyy/M/d H:mm:ss", "", ""},
};

// Tries the whole tag first, ignoring case and taking "_" for "-", so "de_de" finds "de-DE". Then
// it tries the two-letter language alone, so "fr-CA" finds "fr-FR".
const DateFormat& formatFor(std::string_view language) {
    for (const auto& f : kFormats) {
        if (f.tag.size() == language.size()) {
            bool same = true;
            for (std::size_t i = 0; i < language.size() && same; ++i) {
                char a = language[i] == '_' ? '-' : language[i];
                same = std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(f.tag[i]));
            }
            if (same) return f;
        }
    }
    // A language without its region takes the first region listed for it.
    std::string_view lang = language.substr(0, language.find_first_of("-_"));
    // The loop below reads lang[0] and lang[1], and the length test also keeps a three-letter
    // language from matching on its first two letters.
    if (lang.size() == 2) {
        for (const auto& f : kFormats) {
            if (std::tolower(static_cast<unsigned char>(lang[0])) == f.tag[0] &&
                std::tolower(static_cast<unsigned char>(lang[1])) == f.tag[1]) {
                return f;
            }
        }
    }
    return kFormats[0];
}

// The width is a minimum and never cuts digits: 7 at width 2 gives "07", while 12 at width 1 gives
// "12".
void appendNumber(std::string& out, long value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
}

}  // namespace

std::string generalDateText(std::chrono::system_clock::time_point when, std::string_view language,
                            std::chrono::minutes utcOffset) {
    using namespace std::chrono;
    // The offset is added before the day is split off, so the date moves with it: 23:30 at an
    // offset of 60 minutes becomes 00:30 on the next day.
    const auto local = floor<seconds>(when) + utcOffset;
    // floor rounds towards the past, also before 1970, so local - day stays from zero to under 24
    // hours.
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{local - day};
    const long hour = hms.hours().count();

    const DateFormat& f = formatFor(language);
    std::string out;
    std::string_view p = f.pattern;
    // Each round consumes one run of equal letters, whose length is the minimum width. "M/d/yyyy
    // h:mm:ss tt" at 00:05:09 on 3 July 2026 gives "7/3/2026 12:05:09 AM".
    for (std::size_t i = 0; i < p.size();) {
        char c = p[i];
        std::size_t run = 1;
        while (i + run < p.size() && p[i + run] == c) ++run;
        switch (c) {
            case 'y':
                appendNumber(out, static_cast<int>(ymd.year()), run);
                break;
            case 'M':
                appendNumber(out, static_cast<unsigned>(ymd.month()), run);
                break;
            case 'd':
                appendNumber(out, static_cast<unsigned>(ymd.day()), run);
                break;
            case 'H':
                appendNumber(out, hour, run);
                break;
            case 'h':
                // On the 12-hour clock, hours 0 and 12 both read 12, and 13 reads 1.
                appendNumber(out, hour % 12 == 0 ? 12 : hour % 12, run);
                break;
            case 'm':
                appendNumber(out, hms.minutes().count(), run);
                break;
            case 's':
                appendNumber(out, static_cast<long>(hms.seconds().count()), run);
                break;
            case 't':
                // The designator is written once whatever the run length, so "tt" does not double
                // it.
                out += hour < 12 ? f.am : f.pm;
                break;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

Value serverTimestamp() {
    // The inner pair starts with a string, so the JSON library builds an object with one member
    // rather than a nested array.
    return Value{{".sv", "timestamp"}};
}

Value serverIncrement(double step) {
    // A whole step stays an integer so that integer counters stay integers.
    if (step == std::floor(step) && std::fabs(step) < 9007199254740992.0) {
        // The range test above keeps this cast defined. A step of 2.0 is stored as the integer 2;
        // 0.5 goes to the floating-point form below.
        return Value{{".sv", {{"increment", static_cast<std::int64_t>(step)}}}};
    }
    return Value{{".sv", {{"increment", step}}}};
}

}  // namespace quorin
