// The zoom of a pinched list on its own: the wanted zoom that two fingers and the wheel set,
// its limits, the easing of the scale and the point that keeps its place on screen.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "src/ui/pinchzoom.h"

namespace quorin {
namespace {

// Eases until the scale settles (at most ten seconds of 60 Hz frames); returns the final
// scroll position.
QPointF settle(PinchZoom& zoom, QPointF offset) {
    for (int i = 0; i < 600 && !zoom.settled(); ++i) offset = zoom.advance(1.0 / 60, offset);
    return offset;
}

// Where the content point at scale 1 `content` is on screen.
QPointF onScreen(const PinchZoom& zoom, QPointF content, QPointF offset) {
    return content * zoom.scale() - offset;
}

TEST(PinchZoomTest, SpreadingFingersScalesTheZoomByTheirDistanceWithinItsLimits) {
    struct Case {
        double startZoom;   // reached by the wheel before the pinch
        double spread;      // end distance / start distance
        double expected;
    };
    for (const Case c : {Case{1, 2, 2}, Case{2, 2, 4}, Case{1, 0.5, 0.5}, Case{4, 4, 10},
                         Case{1, 0.01, 0.1}, Case{1, 1, 1}}) {
        PinchZoom zoom;
        if (c.startZoom != 1) zoom.wheel(c.startZoom - 1, {}, {});
        ASSERT_DOUBLE_EQ(zoom.zoom(), c.startZoom);
        zoom.touches({{100, 100}, {140, 100}}, {});
        EXPECT_TRUE(zoom.pinching());
        EXPECT_DOUBLE_EQ(zoom.zoom(), c.startZoom) << "the first touch of two only starts";
        zoom.touches({{120 - 20 * c.spread, 100}, {120 + 20 * c.spread, 100}}, {});
        EXPECT_NEAR(zoom.zoom(), c.expected, 1e-9) << c.startZoom << " x" << c.spread;
    }
}

TEST(PinchZoomTest, TheMidpointOfThePinchKeepsItsPlaceWhileTheScaleEases) {
    PinchZoom zoom;
    const QPointF scrolled(0, 300);
    const QPointF mid(120, 80);
    zoom.touches({mid - QPointF(30, 10), mid + QPointF(30, 10)}, scrolled);
    EXPECT_EQ(zoom.center(), scrolled + mid);
    zoom.touches({mid - QPointF(60, 20), mid + QPointF(60, 20)}, scrolled);
    ASSERT_DOUBLE_EQ(zoom.zoom(), 2);

    // The first frame moves the scale part of the way, and the centre has not moved.
    QPointF offset = zoom.advance(1.0 / 60, scrolled);
    EXPECT_GT(zoom.scale(), 1);
    EXPECT_LT(zoom.scale(), 2);
    EXPECT_NEAR(onScreen(zoom, zoom.center(), offset).x(), mid.x(), 1e-9);
    EXPECT_NEAR(onScreen(zoom, zoom.center(), offset).y(), mid.y(), 1e-9);
    offset = settle(zoom, offset);
    EXPECT_NEAR(offset.x(), (scrolled + mid).x() * zoom.scale() - mid.x(), 1e-9);
    EXPECT_NEAR(offset.y(), (scrolled + mid).y() * zoom.scale() - mid.y(), 1e-9);
}

TEST(PinchZoomTest, AWheelStepZoomsAroundThePointer) {
    PinchZoom zoom;
    const QPointF pointer(50, 40);
    const QPointF scrolled(10, 200);
    zoom.wheel(0.1, pointer, scrolled);
    EXPECT_DOUBLE_EQ(zoom.zoom(), 1.1);
    const QPointF offset = settle(zoom, scrolled);
    const QPointF content = scrolled + pointer;  // the point under the pointer at scale 1
    EXPECT_NEAR(onScreen(zoom, content, offset).x(), pointer.x(), 1e-9);
    EXPECT_NEAR(onScreen(zoom, content, offset).y(), pointer.y(), 1e-9);

    zoom.wheel(-0.1, pointer, offset);
    EXPECT_NEAR(zoom.zoom(), 1.1 * 0.9, 1e-12);
    zoom.wheel(0, pointer, offset);  // a still wheel changes nothing
    EXPECT_NEAR(zoom.zoom(), 1.1 * 0.9, 1e-12);
}

TEST(PinchZoomTest, SensitivityAndLimitsApplyToTheWheel) {
    PinchZoom zoom;
    zoom.setProperty("mouseWheelSensitivity", 2.0);
    zoom.wheel(0.1, {}, {});
    EXPECT_DOUBLE_EQ(zoom.zoom(), 1.2);
    for (int i = 0; i < 100; ++i) zoom.wheel(0.5, {}, {});
    EXPECT_DOUBLE_EQ(zoom.zoom(), 10);
    for (int i = 0; i < 100; ++i) zoom.wheel(-0.45, {}, {});
    EXPECT_DOUBLE_EQ(zoom.zoom(), 0.1);
}

TEST(PinchZoomTest, PanningStaysBlockedUntilEveryFingerIsLifted) {
    PinchZoom zoom;
    zoom.touches({{10, 10}}, {});
    EXPECT_FALSE(zoom.blockPan()) << "one finger alone scrolls";
    zoom.touches({{10, 10}, {60, 10}}, {});
    EXPECT_TRUE(zoom.pinching());
    EXPECT_TRUE(zoom.blockPan());
    zoom.touches({{10, 10}, {60, 10}, {90, 90}}, {});
    EXPECT_FALSE(zoom.pinching()) << "three fingers are no pinch";
    EXPECT_TRUE(zoom.blockPan());
    zoom.touches({{10, 10}}, {});
    EXPECT_FALSE(zoom.pinching());
    EXPECT_TRUE(zoom.blockPan()) << "the finger left behind does not scroll";
    zoom.touches({}, {});
    EXPECT_FALSE(zoom.blockPan());

    // Two fingers again start a new pinch from the zoom reached so far.
    zoom.touches({{0, 0}, {50, 0}}, {});
    zoom.touches({{0, 0}, {150, 0}}, {});
    EXPECT_DOUBLE_EQ(zoom.zoom(), 3);
    zoom.touches({}, {});
    zoom.touches({{0, 0}, {100, 0}}, {});
    zoom.touches({{0, 0}, {50, 0}}, {});
    EXPECT_DOUBLE_EQ(zoom.zoom(), 1.5);
}

TEST(PinchZoomTest, FingersThatStartOnOneSpotLeaveTheZoomAlone) {
    PinchZoom zoom;
    zoom.touches({{40, 40}, {40, 40}}, {});
    zoom.touches({{0, 40}, {80, 40}}, {});
    EXPECT_DOUBLE_EQ(zoom.zoom(), 1);
    EXPECT_TRUE(std::isfinite(zoom.zoom()));
}

TEST(PinchZoomTest, TheScaleConvergesAndThenStopsChanging) {
    PinchZoom zoom;
    zoom.wheel(1, {}, {});  // wanted zoom 2
    QSignalSpy scales(&zoom, &PinchZoom::scaleChanged);
    double last = zoom.scale();
    int frames = 0;
    while (!zoom.settled() && frames < 600) {
        zoom.advance(1.0 / 60, {});
        EXPECT_GT(zoom.scale(), last) << "the scale only moves towards the zoom";
        last = zoom.scale();
        ++frames;
    }
    EXPECT_TRUE(zoom.settled());
    EXPECT_NEAR(zoom.scale(), 2, 0.001);
    EXPECT_GT(frames, 10) << "eased over frames, not jumped";
    const int changed = scales.count();
    const double settledScale = zoom.scale();
    EXPECT_EQ(zoom.advance(1.0 / 60, {3, 4}), QPointF(3, 4));
    EXPECT_EQ(zoom.scale(), settledScale);
    EXPECT_EQ(scales.count(), changed);

    // A long frame reaches the zoom at once and never overshoots it.
    zoom.wheel(-0.5, {}, {});
    zoom.advance(5, {});
    EXPECT_DOUBLE_EQ(zoom.scale(), zoom.zoom());
}

}  // namespace
}  // namespace quorin
