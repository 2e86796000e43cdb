/*
 * Works out which drawings make up a figure and in what order they are painted. resolve() first
 * goes through slotTable(), parsing each value with parseItem() and looking it up in the Catalog,
 * then walks the drawing order of the view and keeps what the weapon type, the ear flag and the
 * drawn views allow. The tables are function-local statics, built at first use and handed out by
 * reference, so a pointer to one of their entries stays good. The Catalog has to be filled
 * beforehand: with an empty one, each slot that holds a value ends up in the unknown list.
 */
#include "src/avatar/avatarlayers.h"

#include <array>

namespace quorin::avatar {

namespace {

// What Body and Ears are drawn with when their value carries no tint of its own.
constexpr Rgba8 kSkin{0xFF, 0xC8, 0x78, 0xFF};
constexpr Rgba8 kHairBrown{0x7A, 0x4B, 0x2A, 0xFF};

// Gives -1 for a character that is no digit, which parseTint() tests before it joins two digits;
// 'c' and 'C' both give 12.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The members each view draws, back to front. Weapons are filtered by the weapon type.
const std::vector<std::string_view>& order(View v) {
    // A later name covers an earlier one, so the cape hangs behind the body here and the weapons
    // lie over it.
    static const std::vector<std::string_view> front{
        "Back", "Cape", "Body", "Armor", "Ears", "Eyes", "Eyebrows", "Mouth", "Beard", "Mask",
        "Hair", "Glasses", "Helmet", "Crossbow", "Shield", "SecondaryMeleeWeapon",
        "PrimaryMeleeWeapon", "Bow"};
    static const std::vector<std::string_view> side{
        "SecondaryMeleeWeapon", "Back", "Cape", "Body", "Armor", "Ears", "Eyes", "Eyebrows",
        "Mouth", "Beard", "Mask", "Hair", "Glasses", "Helmet", "Shield", "Bow", "Crossbow",
        "PrimaryMeleeWeapon"};
    // No eyes, eyebrows or mouth, since the face is turned away. The weapons come first, so the
    // body covers them, and the cape and back piece come last, over everything else.
    static const std::vector<std::string_view> back{
        "PrimaryMeleeWeapon", "SecondaryMeleeWeapon", "Shield", "Bow", "Crossbow", "Body",
        "Armor", "Ears", "Beard", "Mask", "Hair", "Glasses", "Helmet", "Cape", "Back"};
    return v == View::Front ? front : v == View::Side ? side : back;
}

// Whether the weapon type draws a weapon slot; a type the kit does not know draws none.
bool weaponDrawn(std::string_view member, std::string_view type) {
    // The shield counts as melee: Melee1H draws it and Melee2H does not. Members that are no
    // weapon return true before the type is looked at, so an empty type hides weapons and nothing
    // else.
    const bool melee = member == "PrimaryMeleeWeapon" || member == "SecondaryMeleeWeapon" ||
                       member == "Shield";
    const bool ranged = member == "Bow" || member == "Crossbow";
    if (!melee && !ranged) return true;
    if (type == "Melee1H") return melee;
    if (type == "Melee2H") return member == "PrimaryMeleeWeapon";
    if (type == "Bow") return member == "Bow";
    if (type == "Crossbow") return member == "Crossbow";
    return false;
}

// Only these two spellings count; a missing value, "TRUE" or "1" is false.
bool isTrue(const std::optional<std::string>& v) {
    return v && (*v == "True" || *v == "true");
}

}  // namespace

std::optional<Rgba8> parseTint(std::string_view hex) {
    // The length is checked first because the loop reads up to index 7 without looking. In
    // "FFC878FF" the second pair is 12 * 16 + 8 = 200.
    if (hex.size() != 8) return std::nullopt;
    std::array<std::uint8_t, 4> c{};
    for (std::size_t i = 0; i < 4; ++i) {
        const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[i] = std::uint8_t(hi * 16 + lo);
    }
    return Rgba8{c[0], c[1], c[2], c[3]};
}

// The high half of each byte is written first, so 200 gives "C8" and parseTint() reads the same
// colour back.
std::string tintText(Rgba8 c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t v : {c.r, c.g, c.b, c.a}) {
        out += kHex[v >> 4];
        out += kHex[v & 15];
    }
    return out;
}

// The tint is cut off at the first '#', so the slash test sees the item alone. "A/B#FF0000FF"
// gives "A/B" and opaque red, while "A/B#" is refused as a whole because an empty tint does not
// parse.
std::optional<ItemRef> parseItem(std::string_view value) {
    ItemRef ref;
    const std::size_t hash = value.find('#');
    if (hash != std::string_view::npos) {
        ref.tint = parseTint(value.substr(hash + 1));
        if (!ref.tint) return std::nullopt;
        value = value.substr(0, hash);
    }
    const std::size_t slash = value.find('/');
    // Exactly one slash, with text on both sides: "B", "/B", "A/" and "A/B/C" are all refused.
    if (slash == 0 || slash == std::string_view::npos || slash + 1 == value.size() ||
        value.find('/', slash + 1) != std::string_view::npos)
        return std::nullopt;
    ref.item = std::string(value);
    return ref;
}

const std::vector<Slot>& slotTable() {
    static const std::vector<Slot> all = [] {
        std::vector<Slot> s{{"Body", "Body", kSkin},
                            {"Ears", "Ears", kSkin},
                            {"Hair", "Hair", kHairBrown},
                            {"Beard", "Beard", kHairBrown},
                            {"Helmet", "Helmet", {}},
                            {"Glasses", "Glasses", {}},
                            {"Mask", "Mask", {}},
                            {"Armor", "Armor", {}},
                            {"PrimaryMeleeWeapon", "Melee", {}},
                            {"SecondaryMeleeWeapon", "Melee", {}},
                            {"Cape", "Cape", {}},
                            {"Back", "Back", {}},
                            {"Shield", "Shield", {}},
                            {"Bow", "Bow", {}},
                            {"Crossbow", "Crossbow", {}}};
        // Adds twelve slots to the fifteen above. The part leaves the expression out, so the four
        // expressions choose from the same drawings.
        for (const std::string& e : expressions())
            for (const char* face : {"Eyebrows", "Eyes", "Mouth"})
                s.push_back({"Expression." + e + "." + face, face, {}});
        return s;
    }();
    return all;
}

const std::vector<std::string>& expressions() {
    static const std::vector<std::string> all{"Default", "Angry", "Dead", "Happy"};
    return all;
}

const std::vector<std::string>& weaponTypes() {
    static const std::vector<std::string> all{"Melee1H", "Melee2H", "Bow", "Crossbow"};
    return all;
}

void Catalog::add(const std::string& part, const std::string& item, View view) {
    m_parts[part][item].insert(view);
}

bool Catalog::knows(const std::string& part, const std::string& item) const {
    const auto p = m_parts.find(part);
    return p != m_parts.end() && p->second.count(item) > 0;
}

// Stricter than knows(): an item drawn only from the front is known, yet has() is false for its
// back. resolve() reports the first kind of miss and passes over the second in silence.
bool Catalog::has(const std::string& part, const std::string& item, View view) const {
    const auto p = m_parts.find(part);
    if (p == m_parts.end()) return false;
    const auto i = p->second.find(item);
    return i != p->second.end() && i->second.count(view) > 0;
}

std::vector<std::string> Catalog::items(const std::string& part) const {
    std::vector<std::string> out;
    const auto p = m_parts.find(part);
    if (p != m_parts.end())
        for (const auto& [item, views] : p->second) out.push_back(item);
    return out;
}

Figure resolve(const AppearanceText& look, const Catalog& catalog, Facing facing,
               std::string_view expression) {
    Figure fig;
    const auto known = [](std::string_view e) {
        for (const std::string& x : expressions())
            if (x == e) return true;
        return false;
    };
    // The argument wins, then the text's own expression, then Default, so the name is always one
    // that slotTable() has face slots for.
    if (known(expression)) {
        fig.expression = std::string(expression);
    } else {
        const std::optional<std::string> own = look.item("Expression");
        fig.expression = own && known(*own) ? *own : "Default";
    }
    const View view = facing == Facing::Front  ? View::Front
                      : facing == Facing::Back ? View::Back
                                               : View::Side;
    fig.mirrored = facing == Facing::Right;
    const std::string weaponType = look.item("WeaponType").value_or("");
    const bool hideEars = isTrue(look.item("HideEars"));
    const bool cropHair = isTrue(look.item("CropHair"));

    // Every slot is checked, so that an unknown item is reported whichever way it faces.
    std::map<std::string, std::pair<const Slot*, ItemRef>> drawn;
    for (const Slot& slot : slotTable()) {
        const std::optional<std::string> value = look.item(slot.member);
        if (!value) continue;
        std::optional<ItemRef> ref = parseItem(*value);
        // A value that does not parse and an item without drawings are reported alike, by the
        // slot's name.
        if (!ref || !catalog.knows(slot.part, ref->item)) {
            fig.unknown.push_back(slot.member);
            continue;
        }
        drawn.emplace(slot.member, std::make_pair(&slot, std::move(*ref)));
    }
    const std::string facePrefix = "Expression." + fig.expression + ".";
    for (std::string_view entry : order(view)) {
        const bool face = entry == "Eyes" || entry == "Eyebrows" || entry == "Mouth";
        const std::string member = face ? facePrefix + std::string(entry) : std::string(entry);
        if (!weaponDrawn(member, weaponType)) continue;
        if (hideEars && member == "Ears") continue;
        const auto it = drawn.find(member);
        if (it == drawn.end()) continue;
        const auto& [slot, ref] = it->second;
        if (!catalog.has(slot->part, ref.item, view)) continue;  // not seen from this side
        Layer layer;
        layer.member = member;
        layer.part = slot->part;
        layer.item = ref.item;
        layer.view = view;
        // The text's tint comes before the base colour. Untinted hair gets the brown, and an
        // untinted helmet gets no tint and keeps the colours of its drawing.
        layer.tint = ref.tint ? ref.tint : slot->baseTint;
        // Both melee slots use the same drawings, so from the front and back the second weapon is
        // mirrored to the other hand. From the side it stays as drawn, and the order puts it
        // behind the body.
        layer.mirrored = member == "SecondaryMeleeWeapon" && view != View::Side;
        layer.cropTop = cropHair && member == "Hair";
        fig.layers.push_back(std::move(layer));
    }
    return fig;
}

}  // namespace quorin::avatar
