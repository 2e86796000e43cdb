#pragma once
// The one JSON value type of the app, the store and the server, and the conventions for
// reading values: the text form, 32-bit integer parsing and the date text. Pure functions,
// callable from any thread.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorin {

using Value = nlohmann::json;

// A multi-path update: absolute paths to values, in the order the caller built them. The
// order is kept (tests and logs compare whole maps) but does not change what is written.
using UpdateMap = std::vector<std::pair<std::string, Value>>;

// The text form of a value as readers use it: a string as itself; a whole number as decimal
// digits without fraction (12.0 reads "12", -3 reads "-3"); another number in the shortest
// form that reads back the same; true/false as "True"/"False"; null as ""; an object or
// array as its compact JSON.
std::string textForm(const Value& v);

// Parses a 32-bit signed decimal integer: optional sign, digits, surrounding blanks allowed.
// Refuses fractions, exponents, other characters, empty texts and values out of range.
std::optional<std::int32_t> parseInt32(std::string_view text);

// The date-and-time text written into `date` and `joined`: the general format of a language
// (short date, a blank, long time). `language` is a BCP 47 tag such as "en-US" or "de-DE";
// US English gives "12/23/2026 3:05:41 AM". Unknown languages fall back to US English.
std::string generalDateText(std::chrono::system_clock::time_point when, std::string_view language,
                            std::chrono::minutes utcOffset = std::chrono::minutes{0});

// Server values, resolved by the store inside the write.
Value serverTimestamp();             // {".sv":"timestamp"}
Value serverIncrement(double step);  // {".sv":{"increment":step}}

}  // namespace quorin
