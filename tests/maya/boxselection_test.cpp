// Box selection on plain screen points: clicks, the modifier, drags that grow and shrink,
// a press that does not move, no rectangle in the layout, points the camera cannot show.
#include "src/maya/boxselection.h"

#include <gtest/gtest.h>

#include <string>

namespace quorin {
namespace {

using Points = std::vector<std::optional<ScreenPoint>>;

// Five objects in a row at x = 10, 20, ..., 50, y = 10; the fifth is behind the camera.
const Points kPoints = {ScreenPoint{10, 10}, ScreenPoint{20, 10}, ScreenPoint{30, 10},
                        ScreenPoint{40, 10}, std::nullopt};

std::string state(const BoxSelection& s) {
    std::string out;
    for (std::size_t i = 0; i < s.count(); ++i) out += s.isSelected(i) ? 'x' : '.';
    return out;
}

TEST(BoxSelectionTest, AClickSelectsAloneAndTheModifierTogglesOne) {
    BoxSelection s;
    s.reset({true, false, true, false, false});
    EXPECT_TRUE(s.press({10, 10}, 1, false, kPoints));
    s.release();
    EXPECT_EQ(state(s), ".x...");
    EXPECT_TRUE(s.press({30, 10}, 3, true, kPoints));
    EXPECT_EQ(state(s), ".x.x.");
    EXPECT_TRUE(s.press({30, 10}, 3, true, kPoints));
    EXPECT_EQ(state(s), ".x...");
    EXPECT_FALSE(s.selecting());  // a click on an object starts no rectangle
    EXPECT_FALSE(s.press({10, 10}, 1, false, kPoints));  // nothing changes
}

TEST(BoxSelectionTest, ADragSelectsWhatItsRectangleHoldsAndDeselectsWhatLeavesIt) {
    BoxSelection s;
    s.reset({false, false, false, true, false});
    EXPECT_TRUE(s.press({5, 0}, std::nullopt, true, kPoints));  // the modifier plays no part
    EXPECT_TRUE(s.selecting());
    EXPECT_EQ(state(s), ".....");
    s.move({35, 20}, kPoints);
    EXPECT_EQ(state(s), "xxx..");
    EXPECT_EQ(s.box().x, 5);
    EXPECT_EQ(s.box().width, 30);
    EXPECT_EQ(s.box().height, 20);
    s.move({15, 20}, kPoints);  // shrunk in the same drag
    EXPECT_EQ(state(s), "x....");
    s.move({60, 20}, kPoints);  // the object behind the camera is never inside
    EXPECT_EQ(state(s), "xxxx.");
    s.release();
    EXPECT_FALSE(s.selecting());
    EXPECT_EQ(state(s), "xxxx.");  // the last step's selection stays
    // and a dragged rectangle works in any direction, its edges included
    s.press({40, 10}, std::nullopt, false, kPoints);
    s.move({20, 0}, kPoints);
    EXPECT_EQ(state(s), ".xxx.");
}

TEST(BoxSelectionTest, APressOnEmptySpaceKeepsOnlyWhatIsExactlyUnderIt) {
    BoxSelection s;
    s.reset({true, true, true, true, true});
    s.press({20, 10}, std::nullopt, false, kPoints);
    s.release();
    EXPECT_EQ(state(s), ".x...");
    s.press({22, 10}, std::nullopt, false, kPoints);
    s.release();
    EXPECT_EQ(state(s), ".....");
    EXPECT_EQ(s.selected(), std::vector<std::size_t>{});
}

TEST(BoxSelectionTest, WithoutARectangleOnlyClicksSelect) {
    BoxSelection s(false);
    s.reset({true, false, false, false, false});
    EXPECT_FALSE(s.press({0, 0}, std::nullopt, false, kPoints));
    EXPECT_FALSE(s.selecting());
    EXPECT_FALSE(s.move({50, 50}, kPoints));
    EXPECT_EQ(state(s), "x....");
    EXPECT_TRUE(s.press({20, 10}, 1, false, kPoints));
    EXPECT_EQ(state(s), ".x...");
    EXPECT_EQ(s.selected(), std::vector<std::size_t>{1});
}

}  // namespace
}  // namespace quorin
