// The character kit: items and tints read from slot values, the plan of a figure (the default
// appearance resolved in every slot, hidden ears, cropped hair, weapon types, unknown items
// kept out of the picture), and the pictures themselves drawn from the real part drawings:
// tinted skin, a face only from the front, right as left mirrored, an unreadable text shown as
// the default with one log line. With QUORIN_SCREENSHOTS set, writes a sheet of every part.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "app/debugcapture.h"
#include "src/avatar/avatarlayers.h"
#include "src/avatar/avatarpainter.h"

namespace quorin {
namespace {

using avatar::Facing;

AvatarPainter& kit() {
    return AvatarPainter::instance();
}

std::string members(const avatar::Figure& f) {
    std::string s;
    for (const avatar::Layer& l : f.layers) s += (s.empty() ? "" : ",") + l.member;
    return s;
}

AppearanceText with(std::initializer_list<std::pair<const char*, const char*>> changes) {
    AppearanceText a;
    for (const auto& [m, v] : changes)
        a.set(m, v ? std::optional<std::string>(v) : std::nullopt);
    return a;
}

TEST(AvatarKit, ReadsItemsAndTints) {
    struct Case {
        const char* value;
        const char* item;  // null: not an item
        const char* tint;
    } cases[] = {
        {"Basic/HumanPants#FFC878FF", "Basic/HumanPants", "FFC878FF"},
        {"Basic/Boy", "Basic/Boy", nullptr},
        {"Emoji/AngryEyes3#00ff0080", "Emoji/AngryEyes3", "00FF0080"},
        {"Basic/Boy#FFC878", nullptr, nullptr},     // six digits
        {"Basic/Boy#GGC878FF", nullptr, nullptr},   // not hexadecimal
        {"Boy", nullptr, nullptr},                  // no collection
        {"/Boy", nullptr, nullptr},
        {"Basic/", nullptr, nullptr},
        {"Basic/Boy/Extra", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<avatar::ItemRef> ref = avatar::parseItem(c.value);
        ASSERT_EQ(ref.has_value(), c.item != nullptr) << c.value;
        if (!ref) continue;
        EXPECT_EQ(ref->item, c.item) << c.value;
        EXPECT_EQ(ref->tint ? avatar::tintText(*ref->tint) : "", c.tint ? c.tint : "") << c.value;
    }
}

TEST(AvatarKit, DefaultAppearanceResolvesEverySlotItNames) {
    const avatar::Catalog& catalog = kit().catalog();
    const AppearanceText look;
    // Every item the default text names is drawn by the kit, in every expression.
    for (const std::string& e : avatar::expressions()) {
        const avatar::Figure front = avatar::resolve(look, catalog, Facing::Front, e);
        EXPECT_TRUE(front.unknown.empty()) << e << ": " << front.unknown.front();
        EXPECT_EQ(front.expression, e);
    }
    EXPECT_EQ(members(avatar::resolve(look, catalog, Facing::Front)),
              "Body,Ears,Expression.Default.Eyes,Expression.Default.Eyebrows,"
              "Expression.Default.Mouth,Hair");
    // The Angry and Dead faces have no eyebrows.
    EXPECT_EQ(members(avatar::resolve(look, catalog, Facing::Left, "Dead")),
              "Body,Ears,Expression.Dead.Eyes,Expression.Dead.Mouth,Hair");
    // From the back: no face.
    EXPECT_EQ(members(avatar::resolve(look, catalog, Facing::Back, "Happy")), "Body,Ears,Hair");
    // The body and ears carry their tint; hair drawn in greys gets its own brown.
    const avatar::Figure f = avatar::resolve(look, catalog, Facing::Front);
    EXPECT_EQ(avatar::tintText(*f.layers[0].tint), "FFC878FF");
    EXPECT_EQ(avatar::tintText(*f.layers.back().tint), "7A4B2AFF");
    EXPECT_FALSE(f.layers[2].tint.has_value());  // eyes
    EXPECT_TRUE(avatar::resolve(look, catalog, Facing::Right).mirrored);
    EXPECT_FALSE(avatar::resolve(look, catalog, Facing::Left).mirrored);
}

TEST(AvatarKit, TextExpressionFlagsWeaponsAndUnknownItems) {
    const avatar::Catalog& catalog = kit().catalog();
    // The text's own expression unless one is asked for; an unknown one falls back.
    EXPECT_EQ(avatar::resolve(with({{"Expression", "Angry"}}), catalog, Facing::Front).expression, "Angry");
    EXPECT_EQ(avatar::resolve(with({{"Expression", "Sleepy"}}), catalog, Facing::Front).expression, "Default");
    EXPECT_EQ(avatar::resolve(with({{"Expression", "Angry"}}), catalog, Facing::Front, "Sleepy").expression, "Angry");

    const AppearanceText flags = with({{"HideEars", "True"}, {"CropHair", "True"}, {"Helmet", "Basic/IronHelm"}});
    const avatar::Figure f = avatar::resolve(flags, catalog, Facing::Front);
    EXPECT_EQ(members(f).find("Ears"), std::string::npos);
    for (const avatar::Layer& l : f.layers) EXPECT_EQ(l.cropTop, l.member == "Hair") << l.member;

    // The weapon type picks which weapon slots are drawn.
    const AppearanceText armed = with({{"PrimaryMeleeWeapon", "Basic/Sword"},
                                       {"SecondaryMeleeWeapon", "Basic/Axe"},
                                       {"Shield", "Basic/Round"},
                                       {"Bow", "Basic/Long"},
                                       {"Crossbow", "Basic/Light"}});
    struct Case {
        const char* type;
        const char* drawn;
    } cases[] = {{"Melee1H", "Shield,SecondaryMeleeWeapon,PrimaryMeleeWeapon"},
                 {"Melee2H", "PrimaryMeleeWeapon"},
                 {"Bow", "Bow"},
                 {"Crossbow", "Crossbow"},
                 {"Laser", ""}};
    for (const Case& c : cases) {
        AppearanceText a = armed;
        a.set("WeaponType", c.type);
        std::string weapons;
        for (const avatar::Layer& l : avatar::resolve(a, catalog, Facing::Front).layers)
            if (l.part == "Melee" || l.part == "Shield" || l.part == "Bow" || l.part == "Crossbow")
                weapons += (weapons.empty() ? "" : ",") + l.member;
        EXPECT_EQ(weapons, c.drawn) << c.type;
    }
    // The off hand's weapon is the main hand's drawing mirrored.
    for (const avatar::Layer& l : avatar::resolve(armed, catalog, Facing::Front).layers)
        EXPECT_EQ(l.mirrored, l.member == "SecondaryMeleeWeapon") << l.member;

    // Items the kit does not know, and values that name no item, draw nothing and are named.
    const AppearanceText odd = with({{"Hair", "Alien/Tentacles"}, {"Helmet", "NoSlash"},
                                     {"Expression.Default.Eyes", "Basic/Boy#XYZ"}});
    const avatar::Figure o = avatar::resolve(odd, catalog, Facing::Front);
    EXPECT_EQ(members(o), "Body,Ears,Expression.Default.Eyebrows,Expression.Default.Mouth");
    EXPECT_EQ(o.unknown, (std::vector<std::string>{"Hair", "Helmet", "Expression.Default.Eyes"}));
}

// Every slot the text has offers drawings, hair in at least eight styles, and every drawing
// of the collection puts pixels on the picture.
TEST(AvatarKit, EveryPartIsDrawn) {
    const avatar::Catalog& catalog = kit().catalog();
    for (const avatar::Slot& slot : avatar::slotTable())
        EXPECT_FALSE(catalog.items(slot.part).empty()) << slot.member;
    EXPECT_GE(catalog.items("Hair").size(), 8u);
    for (const char* part : {"Eyes", "Eyebrows", "Mouth", "Melee", "Shield", "Helmet"})
        for (const std::string& item : catalog.items(part))
            for (avatar::View v : {avatar::View::Front, avatar::View::Side, avatar::View::Back}) {
                if (!catalog.has(part, item, v)) continue;
                avatar::Figure f;
                f.layers.push_back({part, part, item, v, {}, false, false});
                const QImage img = kit().draw(f, QSize(64, 96));
                int opaque = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 0;
                EXPECT_GT(opaque, 10) << part << " " << item << " " << int(v);
            }
}

int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

TEST(AvatarKit, DrawsTheDefaultAppearance) {
    const QSize size(128, 192);  // twice the drawings' units
    const QImage front = kit().draw(QString(), 0, QString(), size);
    const QImage left = kit().draw(QString(), 1, QString(), size);
    const QImage back = kit().draw(QString(), 2, QString(), size);
    const QImage right = kit().draw(QString(), 3, QString(), size);
    // The cheek (43, 36 in units) is the skin tint; the pupil of an eye is dark.
    EXPECT_LT(distance(front.pixel(86, 72), qRgb(0xFF, 0xC8, 0x78)), 12);
    EXPECT_LT(qGray(front.pixel(51, 61)), 80);
    // The same spot from the back is hair or skin, not an eye.
    EXPECT_GT(qGray(back.pixel(51, 61)), 80);
    // Facing right is facing left mirrored, and differs from it.
    EXPECT_EQ(right, left.mirrored(true, false));
    EXPECT_NE(right, left);
    // Around the figure the picture is clear.
    EXPECT_EQ(qAlpha(front.pixel(2, 2)), 0);

    // Another skin tint colours the same spot.
    const QString green = QString::fromStdString(
        with({{"Body", "Basic/HumanPants#40C040FF"}}).text());
    EXPECT_LT(distance(kit().draw(green, 0, QString(), size).pixel(86, 72), qRgb(0x40, 0xC0, 0x40)), 12);

    // A text that is no appearance draws the default and says so once.
    testing::DebugCapture log;
    EXPECT_EQ(kit().draw(QStringLiteral("{not json"), 0, QString(), size), front);
    EXPECT_EQ(kit().draw(QStringLiteral("{not json"), 1, QString(), size), left);
    EXPECT_EQ(log.count(QStringLiteral("shows the default appearance")), 1);
}

// With QUORIN_SCREENSHOTS set: every drawing of the collection on one sheet, a row per part.
TEST(AvatarKit, SheetOfParts) {
    const QString folder = qEnvironmentVariable("QUORIN_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "no QUORIN_SCREENSHOTS";
    const avatar::Catalog& catalog = kit().catalog();
    std::vector<std::pair<std::string, std::string>> entries;
    for (const avatar::Slot& slot : avatar::slotTable())
        if (slot.member.rfind("Expression.", 0) != 0 && slot.member != "SecondaryMeleeWeapon")
            for (const std::string& item : catalog.items(slot.part)) entries.emplace_back(slot.member, item);
    for (const char* face : {"Eyebrows", "Eyes", "Mouth"})
        for (const std::string& item : catalog.items(face))
            entries.emplace_back(std::string("Expression.Default.") + face, item);
    // Pages of six rows, three parts a row, each part in its four facings.
    const int w = 96, h = 144, per = 4, rows = 6;
    const std::size_t perPage = 3 * rows;
    for (std::size_t page = 0; page * perPage < entries.size(); ++page) {
        QImage sheet(w * per * 3, h * rows, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (std::size_t i = page * perPage; i < std::min(entries.size(), (page + 1) * perPage); ++i) {
            AppearanceText a;
            a.set(entries[i].first, entries[i].second);
            if (entries[i].first == "Bow" || entries[i].first == "Crossbow") a.set("WeaponType", entries[i].first);
            const std::size_t k = i - page * perPage;
            for (int f = 0; f < per; ++f)
                p.drawImage(int(k % 3) * w * per + f * w, int(k / 3) * h,
                            kit().draw(QString::fromStdString(a.text()), f, QString(), QSize(w, h)));
        }
        p.end();
        sheet.save(folder + QStringLiteral("/avatar-parts-%1.png").arg(page + 1));
    }
}

}  // namespace
}  // namespace quorin
