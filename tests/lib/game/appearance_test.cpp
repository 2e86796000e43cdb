/*
 * Checks AppearanceText, a JSON object held together with its own wording. The default text is
 * compared with a table written out by hand, then a kit's text is parsed, read member by member,
 * changed on a copy and parsed again. Text that has only been read comes back byte for byte, while
 * a change makes the object be written anew in compact form. Texts that are not exactly one valid
 * object must fail with InvalidArgument.
 */
#include "game/appearance.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(AppearanceText, DefaultTextIsTheTableWrittenWithoutWhiteSpace) {
    // The order of the rows is part of the check, since the expected text is built from them in
    // turn. A null pointer stands for a JSON null, not for a missing member.
    const std::pair<const char*, const char*> table[] = {
        {"Body", "Basic/HumanPants#FFC878FF"},
        {"Ears", "Basic/Human#FFC878FF"},
        {"Hair", "Basic/CasualMessy"},
        {"Beard", nullptr},
        {"Helmet", nullptr},
        {"Glasses", nullptr},
        {"Mask", nullptr},
        {"Armor", nullptr},
        {"PrimaryMeleeWeapon", nullptr},
        {"SecondaryMeleeWeapon", nullptr},
        {"Cape", nullptr},
        {"Back", nullptr},
        {"Shield", nullptr},
        {"Bow", nullptr},
        {"Crossbow", nullptr},
        {"WeaponType", "Melee1H"},
        {"Expression", "Default"},
        {"HideEars", "False"},
        {"CropHair", "False"},
        {"Expression.Default.Eyebrows", "Basic/Default"},
        {"Expression.Default.Eyes", "Basic/Boy"},
        {"Expression.Default.Mouth", "Basic/Default"},
        {"Expression.Angry.Eyebrows", nullptr},
        {"Expression.Angry.Eyes", "Emoji/AngryEyes3"},
        {"Expression.Angry.Mouth", "Emoji/AngryMouth1"},
        {"Expression.Dead.Eyebrows", nullptr},
        {"Expression.Dead.Eyes", "Emoji/DeadEyes3"},
        {"Expression.Dead.Mouth", "Emoji/DeadMouth1"},
        {"Expression.Happy.Eyebrows", "Emoji/DeadEyebrowns1"},
        {"Expression.Happy.Eyes", "Emoji/HappyEyes"},
        {"Expression.Happy.Mouth", "Basic/Smirk"},
    };
    std::string expected = "{";
    for (const auto& [member, value] : table) {
        // A size of 1 means that only the opening brace is there, so the first member gets no
        // comma.
        if (expected.size() > 1) expected += ",";
        expected += "\"" + std::string(member) + "\":";
        expected += value ? "\"" + std::string(value) + "\"" : "null";
    }
    expected += "}";
    EXPECT_EQ(defaultAppearanceText(), expected);
    EXPECT_EQ(AppearanceText().text(), expected);

    const auto members = AppearanceText().members();
    EXPECT_EQ(members.size(), 31u);
    EXPECT_EQ(AppearanceText().item("HideEars"), "False");  // a string, not a boolean
    // Members are counted from 0 in table order, so 17 is HideEars. Moving or adding a row before
    // it changes this index as well as the count of 31.
    EXPECT_TRUE(members[17].second.is_string());
    // Cape is present but null, and item() gives nullopt for that.
    EXPECT_EQ(AppearanceText().item("Cape"), std::nullopt);
}

TEST(AppearanceText, KitTextRoundTripsByteForByteWithUnknownMembersAndOrder) {
    // As a kit might write it: another member order, white space, members the default does
    // not set, a member of its own, escapes and non-ASCII text.
    const std::string kit =
        "{ \"Hair\": \"Basic/Mohawk#FF0000FF\", \"Body\":\"Basic/HumanPants#FFC878FF\",\n"
        "  \"Cape\": \"Epic/Röd\\u00e9\", \"KitVersion\": 3, \"Beard\": null,"
        " \"Back\": \"A\\/B\" }";
    Result<AppearanceText> read = AppearanceText::parse(kit);
    ASSERT_TRUE(read.ok()) << read.status().toString();
    EXPECT_EQ(read->text(), kit);

    std::string order;
    for (const auto& [name, value] : read->members()) order += name + " ";
    EXPECT_EQ(order, "Hair Body Cape KitVersion Beard Back ");
    EXPECT_EQ(read->item("Cape"), "Epic/Rödé");
    // item() also gives nullopt for a value that is not a string, here the number 3; has() is what
    // tells such a member from an absent one.
    EXPECT_EQ(read->item("KitVersion"), std::nullopt);
    EXPECT_TRUE(read->has("KitVersion"));

    // A change keeps every member in its place and adds new ones at the end.
    AppearanceText edited = *read;
    // Beard exists as null and gets its value in place, before Back. Shield is new, so even with a
    // null value it is added after Back.
    edited.set("Beard", "Basic/Full");
    edited.set("Shield", std::nullopt);
    EXPECT_EQ(edited.text(),
              R"({"Hair":"Basic/Mohawk#FF0000FF","Body":"Basic/HumanPants#FFC878FF",)"
              R"("Cape":"Epic/Rödé","KitVersion":3,"Beard":"Basic/Full","Back":"A/B",)"
              R"("Shield":null})");
    Result<AppearanceText> again = AppearanceText::parse(edited.text());
    ASSERT_TRUE(again.ok());
    // The compact form is a fixed point: parsing and writing it again changes nothing.
    EXPECT_EQ(again->text(), edited.text());
}

TEST(AppearanceText, RefusesTextsThatAreNoObject) {
    // Text after the object is an error here, whereas ScriptData::CreateFromJSON ignores it.
    for (const char* bad :
         {"", "[]", "{", "\"Body\"", "null", "{\"Body\":\"x\"} trailing", "{\"Body\":\"\xff\"}"}) {
        Result<AppearanceText> r = AppearanceText::parse(bad);
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.status().code(), Status::Code::InvalidArgument) << bad;
        EXPECT_NE(r.status().message().find("appearance text"), std::string::npos);
    }
}

}  // namespace
}  // namespace quorin
