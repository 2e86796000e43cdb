/*
 * Holds a character appearance as a JSON object together with the exact text it came from. A
 * default-constructed or parsed AppearanceText returns that text unchanged from text(); the first
 * set() discards it, and from then on text() is written from the members. Members and source text
 * therefore have to be replaced together.
 */
#include "game/appearance.h"

namespace quorin {

namespace {

constexpr std::string_view kDefault =
    R"({"Body":"Basic/HumanPants#FFC878FF","Ears":"Basic/Human#FFC878FF",)"
    R"("Hair":"Basic/CasualMessy","Beard":null,"Helmet":null,"Glasses":null,"Mask":null,)"
    R"("Armor":null,"PrimaryMeleeWeapon":null,"SecondaryMeleeWeapon":null,"Cape":null,)"
    R"("Back":null,"Shield":null,"Bow":null,"Crossbow":null,"WeaponType":"Melee1H",)"
    R"("Expression":"Default","HideEars":"False","CropHair":"False",)"
    R"("Expression.Default.Eyebrows":"Basic/Default","Expression.Default.Eyes":"Basic/Boy",)"
    R"("Expression.Default.Mouth":"Basic/Default","Expression.Angry.Eyebrows":null,)"
    R"("Expression.Angry.Eyes":"Emoji/AngryEyes3","Expression.Angry.Mouth":"Emoji/AngryMouth1",)"
    R"("Expression.Dead.Eyebrows":null,"Expression.Dead.Eyes":"Emoji/DeadEyes3",)"
    R"("Expression.Dead.Mouth":"Emoji/DeadMouth1",)"
    R"("Expression.Happy.Eyebrows":"Emoji/DeadEyebrowns1",)"
    R"("Expression.Happy.Eyes":"Emoji/HappyEyes","Expression.Happy.Mouth":"Basic/Smirk"})";

}  // namespace

std::string_view defaultAppearanceText() {
    return kDefault;
}

// Parsing would throw if kDefault were not valid JSON, so an edit there has to keep it well
// formed.
AppearanceText::AppearanceText()
    : m_members(nlohmann::ordered_json::parse(kDefault)), m_source(std::string(kDefault)) {}

Result<AppearanceText> AppearanceText::parse(std::string_view text) {
    nlohmann::ordered_json parsed;
    try {
        parsed = nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        return Status::InvalidArgument(std::string("the appearance text is no JSON: ") + e.what());
    }
    // Arrays, strings, numbers and null are valid JSON too, but the member functions need an
    // object.
    if (!parsed.is_object())
        return Status::InvalidArgument(std::string("the appearance text is no JSON object but ") +
                                       parsed.type_name());
    AppearanceText a;
    a.m_members = std::move(parsed);
    a.m_source = std::string(text);
    return a;
}

std::vector<std::pair<std::string, nlohmann::json>> AppearanceText::members() const {
    std::vector<std::pair<std::string, nlohmann::json>> out;
    out.reserve(m_members.size());
    // The vector keeps the order of iteration; an object nested in a value gets its keys sorted by
    // the conversion to nlohmann::json.
    for (const auto& [k, v] : m_members.items()) out.emplace_back(k, nlohmann::json(v));
    return out;
}

// True for a member that is null as well: in the default text has("Beard") is true while
// item("Beard") is empty.
bool AppearanceText::has(std::string_view member) const {
    return m_members.contains(std::string(member));
}

std::optional<std::string> AppearanceText::item(std::string_view member) const {
    const auto it = m_members.find(std::string(member));
    // Absent, null and non-string members all give the same empty answer; has() tells an absent
    // one apart.
    if (it == m_members.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void AppearanceText::set(std::string_view member, std::optional<std::string> value) {
    // An empty `value` stores null and does not remove the member; a name not yet there is added.
    m_members[std::string(member)] =
        value ? nlohmann::ordered_json(std::move(*value)) : nlohmann::ordered_json(nullptr);
    // Without this text() would go on returning the text from before the change.
    m_source.reset();
}

std::string AppearanceText::text() const {
    if (m_source) return *m_source;
    // Strings that came out of parse() are valid UTF-8; a set() value may not be, and is
    // written with replacement characters rather than failing.
    return m_members.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quorin
