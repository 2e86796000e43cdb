/*
 * Checks what applyFirstRunDefaults leaves in a preference store, and that the key table agrees
 * with the values it supplies. An empty store must receive the full set of defaults in a fixed
 * order, while a store that already has a theme may gain only a missing columns. Write order is
 * read from a recording subclass, and final contents from the saved map rendered as one string.
 */
#include "src/core/preferences.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/core/memorypreferences.h"

namespace quorin {
namespace {

// Records the order of writes, the way a device store would receive them.
class RecordingPreferences : public MemoryPreferences {
public:
    using MemoryPreferences::MemoryPreferences;
    // Logs the write, then forwards it so that later reads and the saved map still work. Numbers
    // are logged bare and strings quoted, so 1 and "1" stay distinguishable.
    void setInt(std::string_view key, int value) override {
        m_writes += std::string(key) + "=" + std::to_string(value) + " ";
        MemoryPreferences::setInt(key, value);
    }
    void setString(std::string_view key, std::string_view value) override {
        m_writes += std::string(key) + "=\"" + std::string(value) + "\" ";
        MemoryPreferences::setString(key, value);
    }
    std::string m_writes;
};

// Entries follow the map's own iteration order, not write order. The expected strings therefore
// list capitals before lowercase, with TrophiesTutorial ahead of columns.
std::string render(const MemoryPreferences::Map& map) {
    std::ostringstream out;
    for (const auto& [k, v] : map) {
        out << k << "=";
        if (const int* i = std::get_if<int>(&v))
            out << *i;
        else
            out << '"' << std::get<std::string>(v) << '"';
        out << " ";
    }
    return out.str();
}

TEST(FirstRunDefaults, FreshDeviceGetsEveryDefaultInOrderAndSaved) {
    RecordingPreferences prefs;
    Result<bool> wrote = applyFirstRunDefaults(prefs);
    ASSERT_TRUE(wrote.ok());
    EXPECT_TRUE(*wrote);
    EXPECT_EQ(prefs.m_writes,
              "currentTheme=\"Yellow\" currentSound=1 columns=1 IP=\"\" Port=\"8888\" "
              "BasicTutorial=0 SettingsTutorial=0 SettingsInfoTutorial=0 MessagesTutorial=0 "
              "JobsTutorial=0 TrophiesTutorial=0 SocialTutorial=0 ProfileTutorial=0 "
              "ConnectTutorial=0 ");
    // The sign-in keys stay absent until the user signs in or uses the toggle.
    EXPECT_EQ(render(prefs.saved()),
              "BasicTutorial=0 ConnectTutorial=0 IP=\"\" JobsTutorial=0 MessagesTutorial=0 "
              "Port=\"8888\" ProfileTutorial=0 SettingsInfoTutorial=0 SettingsTutorial=0 "
              "SocialTutorial=0 TrophiesTutorial=0 columns=1 currentSound=1 "
              "currentTheme=\"Yellow\" ");
    // An absent key reads as 0 or an empty string, so the getters alone cannot tell absent from
    // stored.
    EXPECT_FALSE(prefs.hasKey(PrefKey::REMEMBER_ME));
    EXPECT_EQ(prefs.getInt(PrefKey::LOGGED), 0);
    EXPECT_EQ(prefs.getString(PrefKey::Email), "");
}

TEST(FirstRunDefaults, LaterStartsRewriteNothingButAMissingColumns) {
    struct Case {
        const char* name;
        MemoryPreferences::Map before;
        // Expected return value and also the expected saves: true means exactly one, false none.
        bool writes;
        std::string after;
    };
    // Both maps lack currentSound, IP and Port, and these must stay absent.
    const Case cases[] = {
        {"second start keeps shown tutorials",
         {{"currentTheme", std::string("Red")}, {"columns", 3}, {"ConnectTutorial", 1}},
         false,
         "ConnectTutorial=1 columns=3 currentTheme=\"Red\" "},
        {"missing columns alone comes back",
         {{"currentTheme", std::string("Blue")}, {"BasicTutorial", 4}},
         true,
         "BasicTutorial=4 columns=1 currentTheme=\"Blue\" "},
    };
    for (const Case& c : cases) {
        MemoryPreferences prefs(c.before);
        Result<bool> wrote = applyFirstRunDefaults(prefs);
        ASSERT_TRUE(wrote.ok()) << c.name;
        EXPECT_EQ(*wrote, c.writes) << c.name;
        EXPECT_EQ(prefs.saveCount(), c.writes ? 1 : 0) << c.name;
        EXPECT_EQ(render(prefs.saved()), c.after) << c.name;
    }
}

TEST(PreferenceKeys, TableTypesMatchTheFirstRunValues) {
    for (const PrefKeyInfo& k : preferenceKeys()) {
        // Keys without a first-run value hold an empty optional, which must not be dereferenced
        // below.
        if (!k.firstRun) continue;
        const bool isInt = std::holds_alternative<int>(*k.firstRun);
        EXPECT_EQ(isInt, k.type == PrefKeyInfo::Type::Int) << k.key;
    }
    // Must be fatal, since the next line dereferences the pointer.
    ASSERT_NE(findPreferenceKey("REMEMBER_ME"), nullptr);
    EXPECT_FALSE(findPreferenceKey("REMEMBER_ME")->firstRun.has_value());
    EXPECT_EQ(findPreferenceKey("Pwd"), nullptr);
}

}  // namespace
}  // namespace quorin
