// Which words a marker stroke covers, over made-up lines in a made-up area.

#include "core/MarkerSnap.h"

#include <gtest/gtest.h>

using namespace brixol;
using namespace brixol::markerSnap;

namespace {

// The area read around the stroke, in view points; the lines below are normalised to it.
const Rect area{100, 200, 400, 100};

// Five words of 0.14 with gaps of 0.02 from 0.1: in view points 140-196, 204-260, 268-324,
// 332-388, 396-452 (middles 168, 232, 296, 360, 424).
TextLineBoxes line(double y, double h, bool withWords = true, double x0 = 0.1, double x1 = 0.9)
{
    TextLineBoxes l{{x0, y, x1 - x0, h}, {}};
    if (withWords)
        for (int i = 0; i < 5; ++i)
            l.words.push_back({0.1 + i * 0.16, y, 0.14, h});
    return l;
}

const TextLineBoxes middle = line(0.4, 0.2); // y 240-260 in view points
const TextLineBoxes upper = line(0.6, 0.2);  // y 260-280
const TextLineBoxes lower = line(0.2, 0.2);  // y 220-240

struct Case {
    const char* name;
    std::vector<Point> points;
    std::vector<TextLineBoxes> lines;
    std::vector<Rect> rects;
    bool fromRight;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class Snapping : public ::testing::TestWithParam<Case> {};

TEST_P(Snapping, marksTheWordsCrossed)
{
    const Case& c = GetParam();
    const MarkerSnap s = snap(c.points, area, c.lines);
    ASSERT_EQ(s.rects.size(), c.rects.size());
    for (std::size_t i = 0; i < c.rects.size(); ++i) {
        EXPECT_NEAR(s.rects[i].x, c.rects[i].x, 1e-9) << i;
        EXPECT_NEAR(s.rects[i].y, c.rects[i].y, 1e-9) << i;
        EXPECT_NEAR(s.rects[i].width, c.rects[i].width, 1e-9) << i;
        EXPECT_NEAR(s.rects[i].height, c.rects[i].height, 1e-9) << i;
    }
    if (!c.rects.empty()) {
        EXPECT_EQ(s.fromRight, c.fromRight);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Snapping,
    ::testing::Values(
        Case{"rightToLeftOverTheMiddleThree",
             {{380, 250}, {300, 251}, {212, 249}},
             {middle},
             {{204, 240, 184, 20}},
             true},
        Case{"leftToRight", {{212, 249}, {300, 251}, {380, 250}}, {middle}, {{204, 240, 184, 20}}, false},
        Case{"acrossTwoLines",
             {{150, 275}, {200, 265}, {250, 240}, {300, 225}},
             {upper, lower},
             {{140, 260, 56, 20}, {268, 220, 56, 20}},
             false},
        // The second word's middle is 232: a stroke ending at 226 reaches it with the slack of 6.
        Case{"halfCoveredWordWithinTheSlack", {{150, 250}, {226, 250}}, {middle}, {{140, 240, 120, 20}}, false},
        Case{"halfCoveredWordBeyondTheSlack", {{150, 250}, {225, 250}}, {middle}, {{140, 240, 56, 20}}, false},
        Case{
            "bandReachesAThirdOfTheLineAboveAndBelow", {{150, 233}, {225, 267}}, {middle}, {{140, 240, 56, 20}}, false},
        Case{"noWordBoxesTakesTheStrokeClippedToTheLine",
             {{300, 250}, {150, 250}},
             {line(0.4, 0.2, false)},
             {{150, 240, 150, 20}},
             true},
        Case{"strokePastTheLineEnd", {{490, 250}, {420, 250}}, {line(0.4, 0.2, false)}, {{420, 240, 40, 20}}, true},
        Case{"lineWhollyBesideTheStroke", {{400, 250}, {300, 250}}, {line(0.4, 0.2, false, 0.1, 0.3)}, {}, true},
        Case{"onePointOnTheLine", {{300, 250}, {300, 290}}, {middle}, {}, false},
        Case{"spanOfSixIsTooShort", {{300, 250}, {306, 250}}, {middle}, {}, false},
        Case{"singlePoint", {{300, 250}}, {middle}, {}, false},
        Case{"strokeAboveEveryLine", {{150, 290}, {300, 290}}, {middle}, {}, false}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(MarkerSearchArea, growsTheStrokeBoxWithinTheView)
{
    const Rect view{0, 0, 1000, 800};
    const auto a = searchArea({{100, 100}, {200, 120}}, view);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (Rect{40, 64, 220, 92}));
    // At the view's corner the area is cut to the view.
    const auto edge = searchArea({{10, 10}, {50, 20}}, view);
    ASSERT_TRUE(edge);
    EXPECT_EQ(*edge, (Rect{0, 0, 110, 56}));
}

TEST(MarkerSearchArea, nothingForOnePointOrAnAreaOfTenOrLess)
{
    EXPECT_FALSE(searchArea({{100, 100}}, {0, 0, 1000, 800}));
    EXPECT_FALSE(searchArea({}, {0, 0, 1000, 800}));
    // The view itself is 10 points wide.
    EXPECT_FALSE(searchArea({{2, 100}, {8, 300}}, {0, 0, 10, 800}));
    EXPECT_TRUE(searchArea({{2, 100}, {8, 300}}, {0, 0, 11, 800}));
}

TEST(MarkerSearchArea, normalisedBoxesMapIntoTheArea)
{
    EXPECT_EQ(mapped({0.25, 0.5, 0.5, 0.25}, {100, 200, 400, 100}), (Rect{200, 250, 200, 25}));
}

} // namespace
