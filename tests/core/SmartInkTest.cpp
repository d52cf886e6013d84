#include "core/SmartInk.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

namespace brixol {

// Reaches the private simplification, whose exact result decides which corners a loop has.
class SmartInkTest : public ::testing::Test {
protected:
    static std::vector<Point> simplify(const std::vector<Point>& points, double eps)
    {
        return SmartInk::simplify(points, eps);
    }
};

namespace {

constexpr double pi = std::numbers::pi;

std::string describe(Point p)
{
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ")";
    return s.str();
}

std::string describe(const std::optional<SmartShape>& shape)
{
    if (!shape)
        return "no shape";
    std::ostringstream s;
    if (auto* l = std::get_if<SmartShape::Line>(&shape->shape))
        s << "line " << describe(l->from) << " -> " << describe(l->to);
    else if (auto* e = std::get_if<SmartShape::Ellipse>(&shape->shape))
        s << "ellipse in " << describe(e->rect.origin()) << " size " << e->rect.width << " x " << e->rect.height;
    else if (auto* p = std::get_if<SmartShape::Polygon>(&shape->shape)) {
        s << "polygon";
        for (const Point& q : p->points)
            s << " " << describe(q);
    }
    return s.str();
}

bool near(Point a, Point b, double tol)
{
    return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol;
}

bool near(const SmartShape& a, const SmartShape& b, double tol)
{
    if (a.shape.index() != b.shape.index())
        return false;
    if (auto* l = std::get_if<SmartShape::Line>(&a.shape)) {
        const auto& m = std::get<SmartShape::Line>(b.shape);
        return near(l->from, m.from, tol) && near(l->to, m.to, tol);
    }
    if (auto* e = std::get_if<SmartShape::Ellipse>(&a.shape)) {
        const Rect& r = std::get<SmartShape::Ellipse>(b.shape).rect;
        return near(e->rect.origin(), r.origin(), tol) && std::abs(e->rect.width - r.width) <= tol &&
               std::abs(e->rect.height - r.height) <= tol;
    }
    const auto& p = std::get<SmartShape::Polygon>(a.shape).points;
    const auto& q = std::get<SmartShape::Polygon>(b.shape).points;
    if (p.size() != q.size())
        return false;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (!near(p[i], q[i], tol))
            return false;
    return true;
}

// --- Synthetic strokes -------------------------------------------------------------------------

std::vector<Point> boxCorners(const Rect& r)
{
    return {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
}

// `n` points from `from` to `to`, pushed sideways by a sine of amplitude `wave` (zero at the ends).
std::vector<Point> line(Point from, Point to, int n, double wave = 0, double waves = 3)
{
    const Point d = to - from;
    const double len = std::hypot(d.x, d.y);
    const Point normal{-d.y / len, d.x / len};
    std::vector<Point> out;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / (n - 1);
        out.push_back(from + d * t + normal * (wave * std::sin(waves * 2 * pi * t)));
    }
    return out;
}

// A loop round the ellipse inscribed in `box`, `n` steps from `startDeg` over `sweepDeg`. The
// radius is pulled inwards by up to `wobble` (a share of it) between the axes only, so the loop
// still touches all four sides of `box` when the steps land on the axes.
std::vector<Point> loop(const Rect& box, int n, double wobble = 0, double startDeg = 0, double sweepDeg = 360)
{
    std::vector<Point> out;
    for (int i = 0; i <= n; ++i) {
        const double a = (startDeg + sweepDeg * i / n) * pi / 180;
        const double s = std::sin(2 * a);
        const double f = 1 - wobble * s * s;
        out.push_back({box.midX() + box.width / 2 * f * std::cos(a), box.midY() + box.height / 2 * f * std::sin(a)});
    }
    return out;
}

// The closed outline through `vertices`, `perSide` points to a side, ending back on the first
// vertex. `jitter` wobbles the sides sideways (never the vertices themselves); `bow` bulges every
// side by that much at its middle, outwards when the outline runs counter-clockwise (y up).
std::vector<Point> outline(const std::vector<Point>& vertices, int perSide, double jitter = 0, double bow = 0)
{
    std::vector<Point> out;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Point a = vertices[i];
        const Point b = vertices[(i + 1) % vertices.size()];
        const Point d = b - a;
        const double len = std::hypot(d.x, d.y);
        const Point normal{-d.y / len, d.x / len};
        for (int j = 0; j < perSide; ++j) {
            const double t = double(j) / perSide;
            out.push_back(a + d * t + normal * (jitter * std::sin(5 * pi * t) - bow * 4 * t * (1 - t)));
        }
    }
    out.push_back(vertices.front());
    return out;
}

// The same outline, begun halfway along its first side.
std::vector<Point> outlineFromMidSide(const std::vector<Point>& vertices, int perSide, double jitter = 0)
{
    std::vector<Point> v;
    v.push_back((vertices[0] + vertices[1]) * 0.5);
    v.insert(v.end(), vertices.begin() + 1, vertices.end());
    v.push_back(vertices[0]);
    return outline(v, perSide, jitter);
}

std::vector<Point> rotated(std::vector<Point> points, Point about, double degrees)
{
    const double a = degrees * pi / 180;
    for (Point& p : points) {
        const Point d = p - about;
        p = about + Point{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
    }
    return points;
}

// Two straight halves meeting at an angle whose cosine is `straightness`, so that the end gap is
// exactly that share of the path length.
std::vector<Point> vee(double straightness)
{
    const double rise = 150 * std::sqrt(1 - straightness * straightness) / straightness;
    auto out = line({0, 0}, {150, rise}, 20);
    const auto down = line({150, rise}, {300, 0}, 20);
    out.insert(out.end(), down.begin() + 1, down.end());
    return out;
}

std::vector<Point> regular(int corners, double radius, double startDeg, Point c = {300, 300})
{
    std::vector<Point> out;
    for (int i = 0; i < corners; ++i) {
        const double a = (startDeg + 360.0 * i / corners) * pi / 180;
        out.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
    return out;
}

std::vector<Point> star(int spikes, double outer, double inner, Point c = {300, 300})
{
    std::vector<Point> out;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = (90 + 180.0 * i / spikes) * pi / 180;
        const double r = i % 2 ? inner : outer;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

SmartShape lineShape(Point a, Point b)
{
    return {SmartShape::Line{a, b}};
}
SmartShape ellipseShape(Rect r)
{
    return {SmartShape::Ellipse{r}};
}
SmartShape polygonShape(std::vector<Point> p)
{
    return {SmartShape::Polygon{std::move(p)}};
}
SmartShape circleShape(Point c, double diameter)
{
    return ellipseShape({c.x - diameter / 2, c.y - diameter / 2, diameter, diameter});
}

// --- Recognition: one table --------------------------------------------------------------------

struct Case {
    std::string name;
    std::vector<Point> stroke;
    std::optional<SmartShape> want;
    double tol = 1e-9;
};

std::vector<Case> cases()
{
    std::vector<Case> c;

    // Too few points or too small.
    c.push_back({"seven points, however straight", line({0, 0}, {300, 0}, 7), std::nullopt});
    c.push_back({"eight points can be a line", line({0, 0}, {300, 40}, 8), lineShape({0, 0}, {300, 40})});
    c.push_back({"a straight stroke exactly 24 long", line({10, 10}, {34, 10}, 20), std::nullopt});
    c.push_back(
        {"a straight stroke just over 24 long", line({10, 10}, {34.5, 10}, 20), lineShape({10, 10}, {34.5, 10})});
    c.push_back({"a tick mark",
                 [] {
                     auto a = line({0, 10}, {8, 0}, 6);
                     auto b = line({8, 0}, {22, 22}, 10);
                     a.insert(a.end(), b.begin() + 1, b.end());
                     return a;
                 }(),
                 std::nullopt});
    c.push_back({"a small closed loop (a dot)", loop({100, 100, 20, 20}, 40), std::nullopt});

    // Degenerate input.
    c.push_back({"no points", {}, std::nullopt});
    c.push_back({"two points", {{0, 0}, {300, 300}}, std::nullopt});
    c.push_back({"one point repeated", std::vector<Point>(50, Point{40, 40}), std::nullopt});
    c.push_back({"a line with every point doubled",
                 [] {
                     std::vector<Point> out;
                     for (const Point& p : line({0, 0}, {200, 100}, 30))
                         out.insert(out.end(), {p, p});
                     return out;
                 }(),
                 lineShape({0, 0}, {200, 100})});
    c.push_back({"a loop with a point that is not a number",
                 [] {
                     auto s = loop({0, 0, 200, 200}, 64);
                     s[10].x = std::numeric_limits<double>::quiet_NaN();
                     return s;
                 }(),
                 std::nullopt});
    c.push_back({"a line with an infinite point",
                 [] {
                     auto s = line({0, 0}, {200, 0}, 20);
                     s[5].y = std::numeric_limits<double>::infinity();
                     return s;
                 }(),
                 std::nullopt});

    // Lines and open curves.
    c.push_back({"a slightly wavy stroke is its end points", line({12, 30}, {320, 75}, 120, 4),
                 lineShape({12, 30}, {320, 75})});
    c.push_back({"a bent stroke with its ends 94 % of its length apart", vee(0.94), lineShape({0, 0}, {300, 0})});
    c.push_back({"a bent stroke with its ends 92 % of its length apart", vee(0.92), std::nullopt});
    c.push_back({"a strongly wavy stroke", line({0, 0}, {300, 0}, 120, 30), std::nullopt});
    c.push_back({"a half circle", loop({0, 0, 200, 200}, 60, 0, 0, 180), std::nullopt});
    c.push_back(
        {"a three-quarter circle (gap too wide to close)", loop({0, 0, 200, 200}, 90, 0, 0, 270), std::nullopt});
    c.push_back({"an open zigzag scribble",
                 [] {
                     std::vector<Point> out;
                     for (int i = 0; i < 12; ++i)
                         for (int j = 0; j < 10; ++j) {
                             const double t = j / 10.0;
                             out.push_back({i * 20 + 20 * t, i % 2 ? 100 - 100 * t : 100 * t});
                         }
                     return out;
                 }(),
                 std::nullopt});

    // Loops.
    // The end gap of an arc of a circle of diameter 200 is 0.284 of that size when 33 degrees are
    // missing and 0.342 when 40 are.
    c.push_back(
        {"a circle with a narrow gap closes", loop({0, 0, 200, 200}, 109, 0, 0, 327), circleShape({100, 100}, 200)});
    c.push_back({"a circle with a wide gap stays open", loop({0, 0, 200, 200}, 64, 0, 0, 320), std::nullopt});
    c.push_back({"a loop round a 100 x 110 box becomes a circle of 105", loop({50, 60, 100, 110}, 64, 0.08),
                 circleShape({100, 115}, 105)});
    c.push_back({"a loop round a 200 x 100 box becomes its ellipse", loop({0, 0, 200, 100}, 64, 0.08),
                 ellipseShape({0, 0, 200, 100})});
    {
        // Past the start and off the axes, so the box is wherever the points reached.
        auto s = loop({0, 0, 160, 120}, 70, 0.05, 10, 380);
        c.push_back({"a loop drawn past its start", s, ellipseShape(boundingRect(s))});
    }
    c.push_back({"a loop with a half-axis of exactly 6", loop({0, 0, 30, 12}, 64), std::nullopt});
    c.push_back({"a loop with a half-axis just over 6", loop({0, 0, 30, 12.5}, 64), ellipseShape({0, 0, 30, 12.5})});
    c.push_back({"a closed scribble",
                 [] {
                     std::vector<Point> out;
                     for (int i = 0; i <= 300; ++i) {
                         const double t = i * 0.04;
                         out.push_back({100 + 90 * std::sin(1.3 * t), 60 + 50 * std::sin(2.9 * t + 0.5)});
                     }
                     out.push_back(out.front());
                     return out;
                 }(),
                 std::nullopt});

    // Rectangles and quadrilaterals.
    // A square with bowed sides is a circle only while it is close enough to one (mean error 0.081
    // with a bow of 15, 0.089 with 13); otherwise its four upright corners make it a rectangle.
    c.push_back({"a square with sides bowed by 15 is a circle", outline(boxCorners({0, 0, 200, 200}), 20, 0, 15),
                 circleShape({100, 100}, 230)});
    c.push_back({"a square with sides bowed by 13 is a rectangle", outline(boxCorners({0, 0, 200, 200}), 20, 0, 13),
                 polygonShape(boxCorners({-13, -13, 226, 226}))});
    {
        auto s = outline(boxCorners({40, 60, 240, 150}), 25, 3);
        c.push_back({"a rough rectangle becomes its bounding box", s, polygonShape(boxCorners(boundingRect(s)))});
    }
    {
        auto s = outlineFromMidSide(boxCorners({0, 0, 180, 180}), 20, 4);
        c.push_back(
            {"a rough square begun mid-side becomes its bounding box", s, polygonShape(boxCorners(boundingRect(s)))});
    }
    for (double lean : {10.0, 15.0}) {
        auto s = rotated(outline(boxCorners({80, 130, 240, 140}), 20), {200, 200}, lean);
        c.push_back({"a rectangle leaning " + std::to_string(int(lean)) + " degrees becomes its bounding box", s,
                     polygonShape(boxCorners(boundingRect(s)))});
    }
    for (double lean : {17.0, 30.0}) {
        const auto v = rotated(boxCorners({80, 130, 240, 140}), {200, 200}, lean);
        c.push_back({"a rectangle leaning " + std::to_string(int(lean)) + " degrees keeps its corners", outline(v, 20),
                     polygonShape(v)});
    }
    {
        const auto v = regular(4, 120, 0);
        c.push_back({"a diamond keeps its four corners", outline(v, 20), polygonShape(v)});
    }
    {
        const std::vector<Point> v{{0, 0}, {260, 0}, {200, 150}, {70, 150}};
        c.push_back({"a trapezoid with slanted sides keeps its corners", outline(v, 20), polygonShape(v)});
        c.push_back({"a rough trapezoid keeps corners near the drawn ones", outline(v, 20, 2), polygonShape(v), 2.5});
    }

    // Triangles.
    {
        const std::vector<Point> v{{50, 50}, {250, 70}, {140, 230}};
        c.push_back({"a triangle", outline(v, 25), polygonShape(v)});
        // A closed stroke needs a path longer than 2.2 x its size: 2.25 here, 2.17 for the flatter one.
        c.push_back({"a flat triangle", outline({{0, 0}, {200, 0}, {100, 75}}, 25),
                     polygonShape({{0, 0}, {200, 0}, {100, 75}})});
        c.push_back(
            {"a flatter triangle is too short to close", outline({{0, 0}, {200, 0}, {100, 60}}, 25), std::nullopt});
        c.push_back({"a triangle begun mid-side starts at the next corner", outlineFromMidSide(v, 25),
                     polygonShape({v[1], v[2], v[0]})});
        c.push_back({"a rough triangle", outline(v, 25, 2), polygonShape(v), 2.5});
    }

    // Five or more corners: an ellipse when it is close enough to one.
    c.push_back({"a pentagon is near enough to a circle", outline(regular(5, 100, 90), 20),
                 circleShape({300, 300 + (100 - 100 * std::cos(pi / 5)) / 2},
                             (2 * 100 * std::sin(2 * pi / 5) + 100 * (1 + std::cos(pi / 5))) / 2),
                 1e-6});
    // A house outline has five corners; its walls decide how far it is from the circle of its
    // 200 x 200 box (mean error 0.138 with walls of 120, 0.145 with walls of 115).
    c.push_back({"a house with walls of 120 is still a circle",
                 outline({{0, 0}, {200, 0}, {200, 120}, {100, 200}, {0, 120}}, 20), circleShape({100, 100}, 200)});
    c.push_back({"a house with walls of 115 stays as drawn",
                 outline({{0, 0}, {200, 0}, {200, 115}, {100, 200}, {0, 115}}, 20), std::nullopt});
    c.push_back({"a five-pointed star stays as drawn", outline(star(5, 120, 45), 12), std::nullopt});

    return c;
}

void PrintTo(const Case& k, std::ostream* os)
{
    *os << k.name;
}

class Recognize : public ::testing::TestWithParam<Case> {};

TEST_P(Recognize, GivesTheExpectedShape)
{
    const Case& k = GetParam();
    const auto got = SmartInk::recognize(k.stroke);
    ASSERT_EQ(got.has_value(), k.want.has_value()) << "got " << describe(got) << ", want " << describe(k.want);
    if (got) {
        EXPECT_TRUE(near(*got, *k.want, k.tol)) << "got " << describe(got) << ", want " << describe(k.want);
    }
}

INSTANTIATE_TEST_SUITE_P(SmartInk, Recognize, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name;
                             for (char ch : param.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// --- Shapes ------------------------------------------------------------------------------------

TEST(SmartShape, PathsAndCentres)
{
    using Kind = SmartShape::PathElement::Kind;

    const SmartShape l = lineShape({10, 20}, {110, 60});
    EXPECT_EQ(l.path(), (SmartShape::Path{{Kind::MoveTo, {10, 20}, {}}, {Kind::LineTo, {110, 60}, {}}}));
    EXPECT_EQ(l.center(), (Point{60, 40}));

    const SmartShape e = ellipseShape({10, 20, 100, 50});
    EXPECT_EQ(e.path(), (SmartShape::Path{{Kind::AddEllipse, {}, {10, 20, 100, 50}}}));
    EXPECT_EQ(e.center(), (Point{60, 45}));

    const SmartShape t = polygonShape({{0, 0}, {90, 0}, {30, 60}});
    EXPECT_EQ(t.path(), (SmartShape::Path{{Kind::MoveTo, {0, 0}, {}},
                                          {Kind::LineTo, {90, 0}, {}},
                                          {Kind::LineTo, {30, 60}, {}},
                                          {Kind::CloseSubpath, {}, {}}}));
    EXPECT_EQ(t.center(), (Point{40, 20}));
}

TEST(SmartShape, CentreOfARecognisedRectangleIsItsBoxCentreAndOfATriangleItsCornersMean)
{
    const auto rect = outline(boxCorners({40, 60, 240, 150}), 25, 3);
    const auto r = SmartInk::recognize(rect);
    ASSERT_TRUE(r) << "rough rectangle not recognised";
    EXPECT_TRUE(near(r->center(), boundingRect(rect).center(), 1e-9)) << describe(r->center());

    // Off-centre in its box, so the mean of the corners and the box centre differ.
    const std::vector<Point> v{{0, 0}, {300, 0}, {20, 200}};
    const auto t = SmartInk::recognize(outline(v, 25));
    ASSERT_TRUE(t) << "triangle not recognised";
    EXPECT_TRUE(near(t->center(), {320.0 / 3, 200.0 / 3}, 1e-9)) << describe(t->center());
}

// --- Corners and simplification ----------------------------------------------------------------

TEST(SmartInkCorners, FindsTheCornersOfClosedOutlines)
{
    const std::vector<Point> square{{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    const double eps = 0.08 * std::hypot(200, 200);
    EXPECT_EQ(SmartInk::cornersOf(outline(square, 30), eps), square);
    // The closing side is implied: a stroke that stops one side short still has four corners.
    auto open = outline(square, 30);
    open.resize(open.size() - 30);
    EXPECT_EQ(SmartInk::cornersOf(open, eps), square);
    // A gentle bend along a side is not a corner.
    const std::vector<Point> bent{{0, 0}, {100, 15}, {200, 0}, {200, 200}, {0, 200}};
    EXPECT_EQ(SmartInk::cornersOf(outline(bent, 30), 10), square);
}

TEST(SmartInkCorners, ThreeOrFewerSimplifiedPointsComeBackAsTheyAre)
{
    EXPECT_TRUE(SmartInk::cornersOf({}, 10).empty());
    EXPECT_EQ(SmartInk::cornersOf(std::vector<Point>{{5, 5}}, 10), (std::vector<Point>{{5, 5}}));
    EXPECT_EQ(SmartInk::cornersOf(std::vector<Point>(20, Point{5, 5}), 10), (std::vector<Point>{{5, 5}}));
    // A thin out-and-back loop: only its start and its far end survive.
    const std::vector<Point> thin{{0, 0}, {40, 3}, {100, 0}, {60, -3}};
    EXPECT_EQ(SmartInk::cornersOf(thin, 10), (std::vector<Point>{{0, 0}, {100, 0}}));
}

TEST_F(SmartInkTest, SimplifyKeepsOnlyWhatLiesFartherThanTheTolerance)
{
    EXPECT_EQ(simplify(line({0, 0}, {300, 100}, 50), 1), (std::vector<Point>{{0, 0}, {300, 100}}));
    EXPECT_EQ(simplify({{0, 0}, {9, 9}}, 1), (std::vector<Point>{{0, 0}, {9, 9}}));

    auto elbow = line({0, 0}, {100, 0}, 21);
    const auto up = line({100, 0}, {100, 80}, 17);
    elbow.insert(elbow.end(), up.begin() + 1, up.end());
    // The elbow lies 62.5 from the line through the ends.
    EXPECT_EQ(simplify(elbow, 10), (std::vector<Point>{{0, 0}, {100, 0}, {100, 80}}));
    EXPECT_EQ(simplify(elbow, 70), (std::vector<Point>{{0, 0}, {100, 80}}));
}

TEST_F(SmartInkTest, SimplifySplitsAtTheEarlierOfTwoEquallyFarPoints)
{
    // Both inner points lie 2 from the chord. Splitting at (1, 2) keeps it and drops (2, 2);
    // splitting at (2, 2) would do the opposite.
    EXPECT_EQ(simplify({{0, 0}, {1, 2}, {2, 2}, {3, 0}}, 1.5), (std::vector<Point>{{0, 0}, {1, 2}, {3, 0}}));
}

TEST_F(SmartInkTest, SimplifySplitsAClosedListAtThePointFarthestFromItsStart)
{
    // The first and last points coincide, so there is no chord to measure from.
    EXPECT_EQ(simplify({{0, 0}, {40, 3}, {100, 0}, {60, -3}, {0, 0}}, 10),
              (std::vector<Point>{{0, 0}, {100, 0}, {0, 0}}));
    // Nearly coinciding ends (under 0.001 apart) count as closed too.
    EXPECT_EQ(simplify({{0, 0}, {40, 3}, {100, 0}, {60, -3}, {0.0005, 0}}, 10),
              (std::vector<Point>{{0, 0}, {100, 0}, {0.0005, 0}}));
    auto square = outline({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, 10);
    EXPECT_EQ(simplify(square, 1), (std::vector<Point>{{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}));
}

// The textbook recursive form, to hold the stack-based one to the same result.
std::vector<Point> simplifyRecursively(const std::vector<Point>& p, double eps)
{
    if (p.size() < 3)
        return p;
    const Point a = p.front(), z = p.back();
    const double chord = std::hypot(z.x - a.x, z.y - a.y);
    double far = 0;
    std::size_t k = 1;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        const double d = chord < 0.001 ? std::hypot(p[i].x - a.x, p[i].y - a.y)
                                       : std::abs((a.y - p[i].y) * (z.x - a.x) - (a.x - p[i].x) * (z.y - a.y)) / chord;
        if (d > far) {
            far = d;
            k = i;
        }
    }
    if (far <= eps)
        return {a, z};
    auto left = simplifyRecursively({p.begin(), p.begin() + static_cast<std::ptrdiff_t>(k) + 1}, eps);
    const auto right = simplifyRecursively({p.begin() + static_cast<std::ptrdiff_t>(k), p.end()}, eps);
    left.pop_back();
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

TEST_F(SmartInkTest, SimplifyMatchesTheRecursiveDefinitionOnRandomPolylines)
{
    std::mt19937 rng(2105);
    for (int round = 0; round < 300; ++round) {
        const int n = 2 + static_cast<int>(rng() % 60);
        std::vector<Point> p;
        for (int i = 0; i < n; ++i) {
            // Small integer grid: plenty of ties, repeats and collinear runs.
            p.push_back({double(rng() % 12), double(rng() % 12)});
            if (rng() % 5 == 0)
                p.push_back(p.back());
        }
        if (round % 3 == 0)
            p.push_back(p.front());
        const double eps = double(rng() % 40) / 10;
        ASSERT_EQ(simplify(p, eps), simplifyRecursively(p, eps)) << "round " << round << ", eps " << eps;
    }
}

// --- Long strokes ------------------------------------------------------------------------------

TEST(SmartInkLongStrokes, TwentyThousandPointStrokesAreRecognised)
{
    const auto circle = loop({100, 100, 300, 300}, 19'999, 0.05);
    ASSERT_EQ(circle.size(), 20'000u);
    const auto c = SmartInk::recognize(circle);
    ASSERT_TRUE(c);
    const Rect box = boundingRect(circle);
    EXPECT_NEAR(box.width, 300, 0.01);
    EXPECT_TRUE(near(*c, circleShape(box.center(), (box.width + box.height) / 2), 1e-9)) << describe(c);

    const auto rect = outline(boxCorners({0, 0, 400, 250}), 5'000, 3);
    ASSERT_EQ(rect.size(), 20'001u);
    const auto r = SmartInk::recognize(rect);
    ASSERT_TRUE(r);
    EXPECT_TRUE(near(*r, polygonShape(boxCorners(boundingRect(rect))), 1e-9)) << describe(r);

    const auto straight = line({0, 0}, {900, 300}, 20'000, 3, 10);
    EXPECT_TRUE(near(*SmartInk::recognize(straight), lineShape({0, 0}, {900, 300}), 1e-9));
}

TEST_F(SmartInkTest, SimplifyHandlesASpiralOfTwentyThousandPoints)
{
    // Every turn of a tight spiral is kept, so the work splits very unevenly.
    std::vector<Point> spiral;
    for (int i = 0; i < 20'000; ++i) {
        const double a = i * 0.05;
        spiral.push_back({500 + (10 + i * 0.02) * std::cos(a), 500 + (10 + i * 0.02) * std::sin(a)});
    }
    const auto out = simplify(spiral, 0.5);
    EXPECT_GT(out.size(), 1000u);
    EXPECT_EQ(out.front(), spiral.front());
    EXPECT_EQ(out.back(), spiral.back());
    EXPECT_EQ(out, simplifyRecursively(spiral, 0.5));
}

} // namespace
} // namespace brixol
