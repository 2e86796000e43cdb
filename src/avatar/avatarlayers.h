#pragma once
// The character kit's plan of a figure: which drawn parts an appearance text puts on screen
// for one facing and expression, in drawing order, with their tints. Plain C++ (no Qt); the
// painter (avatarpainter.h) turns a plan into pixels. Pure functions and values, any thread.
//
// A slot's value names a part of the kit's collection as "Collection/Item", optionally
// followed by "#RRGGBBAA", a tint. Parts are drawn as seen from the front, from the side
// (facing left; facing right is the same drawing mirrored) and from the back. A value the kit
// does not know draws nothing and is reported; the text itself is never changed here.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/appearance.h"

namespace quorin::avatar {

// The facings of a displayed character, in the order the turn buttons step through them.
enum class Facing { Front = 0, Left = 1, Back = 2, Right = 3 };
// The drawings of a part.
enum class View { Front, Side, Back };

struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// "RRGGBBAA" (eight hexadecimal digits, either case) as a colour; anything else: none.
std::optional<Rgba8> parseTint(std::string_view hex);
// The colour as "RRGGBBAA", upper case.
std::string tintText(Rgba8 c);

struct ItemRef {
    std::string item;             // "Collection/Item"
    std::optional<Rgba8> tint;    // from a "#RRGGBBAA" suffix
};
// A slot's value as an item: "Collection/Item" with an optional "#RRGGBBAA". A value without
// a collection, with an empty name or a malformed tint is none.
std::optional<ItemRef> parseItem(std::string_view value);

// A member of the text that holds a part, and what the kit draws it with.
struct Slot {
    std::string member;             // "Hair", "Expression.Angry.Eyes"
    std::string part;               // the drawings' folder: "Hair", "Eyes", "Melee"
    std::optional<Rgba8> baseTint;  // the colour of a part drawn in greys, when not tinted
};
// Every slot of the text, the four expressions' faces included.
const std::vector<Slot>& slotTable();
// The expressions a character can show.
const std::vector<std::string>& expressions();
// The values of "WeaponType" the kit draws: Melee1H (the main weapon, the second one in the
// off hand, the shield), Melee2H (the main weapon alone), Bow, Crossbow. Another draws no
// weapon.
const std::vector<std::string>& weaponTypes();

// Which drawings the kit has: part -> "Collection/Item" -> the views drawn.
class Catalog {
public:
    void add(const std::string& part, const std::string& item, View view);
    bool knows(const std::string& part, const std::string& item) const;
    bool has(const std::string& part, const std::string& item, View view) const;
    // The items of a part, in name order.
    std::vector<std::string> items(const std::string& part) const;
    bool empty() const { return m_parts.empty(); }

private:
    std::map<std::string, std::map<std::string, std::set<View>>> m_parts;
};

// One drawn part of a figure.
struct Layer {
    std::string member;            // the slot it fills
    std::string part;              // the drawings' folder
    std::string item;              // "Collection/Item"
    View view = View::Front;
    std::optional<Rgba8> tint;     // applied to the part's grey pixels
    bool mirrored = false;         // drawn mirrored about the figure's middle (an off hand)
    bool cropTop = false;          // hair under a helmet: nothing above the brim
};

struct Figure {
    std::vector<Layer> layers;            // back to front
    bool mirrored = false;                // the whole figure (facing right)
    std::vector<std::string> unknown;     // members whose item the kit does not know
    std::string expression;               // the expression drawn
};

// The figure of `look` facing `facing` with `expression` ("" or an unknown name: the text's
// own "Expression", and Default when that is none of the four).
Figure resolve(const AppearanceText& look, const Catalog& catalog, Facing facing,
               std::string_view expression = {});

// The height of the brim of a helmet in the drawings' units (a figure is 64 by 96): cropped
// hair is drawn only below it.
inline constexpr double kBrimY = 22.0;
inline constexpr double kFigureWidth = 64.0;
inline constexpr double kFigureHeight = 96.0;

}  // namespace quorin::avatar
