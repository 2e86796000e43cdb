#pragma once
// The avatar appearance text: one flat JSON object that the character kit reads and writes,
// kept whole under avatars/<uid>. The app writes the default text for a new account, stores
// what the avatar editor produces and hands stored texts to the kit; it never depends on
// single members. An AppearanceText keeps the members in their order, members it does not
// know and their values as they were, and gives back the very text it was read from until a
// member is changed. Plain values, safe to copy between threads.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/status.h"

namespace quorin {

// The appearance every new account receives, byte for byte: the 31 members in their order,
// no white space, empty slots as null.
std::string_view defaultAppearanceText();

class AppearanceText {
public:
    // The default appearance.
    AppearanceText();

    // Reads a stored or kit-produced text. It must be one JSON object; members of any kind are
    // kept. Anything else fails with InvalidArgument naming what is wrong.
    static Result<AppearanceText> parse(std::string_view text);

    // The members in text order with their values as JSON.
    std::vector<std::pair<std::string, nlohmann::json>> members() const;
    bool has(std::string_view member) const;
    // The item of a slot: its text, or none for null, a missing member or one that holds no
    // string.
    std::optional<std::string> item(std::string_view member) const;
    // Sets a member, keeping its place; a new member goes last. None writes null.
    void set(std::string_view member, std::optional<std::string> value);

    // The text: unchanged from parse() as long as nothing was set, otherwise the compact JSON
    // of the members in order.
    std::string text() const;

private:
    nlohmann::ordered_json m_members;
    std::optional<std::string> m_source;  // the text read, while it still says the same
};

}  // namespace quorin
