// A region's and a picture's text to the clipboard, and marker strokes snapped to words, through
// the shell with fake capture and a recogniser whose answers the test gives.

#include "text/TextRecognition.h"
#include "core/MarkerSnap.h"
#include "overlay/OverlayWindow.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/fake/Fakes.h"
#include "platform/linux/TesseractRecognizer.h"
#include "settings/Settings.h"
#include "shell/AppDelegate.h"
#include "support/ToolFakes.h"
#include "ui/ViewEngine.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

struct Notice {
    QString symbol, title, subtitle;
    bool operator==(const Notice&) const = default;
};

void PrintTo(const Notice& n, std::ostream* os)
{
    *os << n.symbol.toStdString() << " | " << n.title.toStdString() << " | " << n.subtitle.toStdString();
}

struct Recognition_ : ::testing::Test {
    Recognition_()
    {
        d.values.insert("welcomed", true);
        d.values.insert("hubIntroduced", true);
        // A second screen left of and below the primary.
        const QString name = QGuiApplication::primaryScreen()->name();
        fake.screens->list = {{name, QRectF(0, 0, 1920, 1080), 1}, {name, QRectF(-1280, -300, 1280, 1024), 2}};
        AppDelegate::Tools t;
        t.smartMark = [this](const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Point>& points,
                             OverlayView& view) { text->smartMark(stroke, points, view); };
        delegate = std::make_unique<AppDelegate>(fake.platform, s, t);
        delegate->views = &views;
        delegate->magnifier = &zoom;
        delegate->applicationDidFinishLaunching();
        fake.scheduler->runPending();
        text = std::make_unique<TextRecognition>(*delegate, recognizer, *fake.clipboard,
                                                 [this](const QString& a, const QString& b, const QString& c) {
                                                     notices.push_back({a, b, c});
                                                 });
    }

    OverlayView& view(int i) { return *delegate->overlays.at(std::size_t(i)).view; }

    // A selection dragged on screen `i` from `from` to `to` (view points).
    void select(int i, Point from, Point to)
    {
        text->ocr();
        ASSERT_TRUE(delegate->selectionPending());
        view(i).mouseDown(from);
        view(i).mouseDragged(to);
        view(i).mouseUp(to);
        fake.scheduler->advance(0.1);
    }

    // A marker stroke on screen `i` through `points` (view points).
    std::shared_ptr<ShapeLayer> mark(int i, const std::vector<Point>& points)
    {
        if (!s.drawing()) {
            s.setDrawing(true);
            fake.scheduler->runPending();
        }
        s.setTool(Tool::marker);
        OverlayView& v = view(i);
        v.mouseDown(points.front());
        auto stroke = v.current;
        for (std::size_t k = 1; k < points.size(); ++k)
            v.mouseDragged(points[k]);
        v.mouseUp(points.back());
        return stroke;
    }

    void grabSucceeds(std::size_t i, QSize size = {400, 100})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        fake.capture->grabs.at(i).done(image, std::nullopt);
    }

    FakePlatform fake;
    MemoryDefaults& d = *fake.defaults;
    Settings s{d, *fake.loginItem};
    ViewEngine views{s, *fake.appearance};
    FakeZoomStream zoom;
    FakeTextRecognizer recognizer;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<TextRecognition> text;
    std::vector<Notice> notices;
};

const Notice copied(const QString& subtitle)
{
    return {"doc.on.doc.fill", QString::fromUtf8("نُسخ النص"), subtitle};
}

} // namespace

TEST_F(Recognition_, TwoLinesGoToTheClipboardTopFirstAndTheNoticeJoinsThemWithASpace)
{
    select(0, {100, 500}, {500, 300});
    ASSERT_EQ(fake.capture->grabs.size(), 1u);
    EXPECT_EQ(fake.capture->grabs[0].rect, (Rect{100, 300, 400, 200}));
    grabSucceeds(0);
    ASSERT_EQ(recognizer.jobs.size(), 1u);
    // The recogniser gives the lower line first; the text is read top down.
    recognizer.answer(
        0, {{FakeTextRecognizer::line({"second", "line"}, {0.1, 0.1, 0.5, 0.3}),
             FakeTextRecognizer::line({QString::fromUtf8("السطر"), QString::fromUtf8("الأول")}, {0.1, 0.6, 0.5, 0.3})},
            std::nullopt});
    const QString top = QString::fromUtf8("السطر الأول");
    EXPECT_EQ(fake.clipboard->content.text, top + "\nsecond line");
    EXPECT_EQ(notices, std::vector<Notice>{copied(top + " second line")});
}

TEST_F(Recognition_, NothingReadShowsTheNoTextNoticeAndLeavesTheClipboardAlone)
{
    fake.clipboard->offer({{"text/plain"}, QString("kept"), {}, {}});
    select(0, {100, 500}, {500, 300});
    grabSucceeds(0);
    recognizer.answer(0, {});
    select(0, {100, 500}, {500, 300});
    grabSucceeds(1);
    recognizer.answer(1, {{}, QString("the recognition engine is not available")});
    EXPECT_EQ(fake.clipboard->writes, 0);
    EXPECT_EQ(fake.clipboard->content.text, QString("kept"));
    const Notice none{"text.viewfinder", QString::fromUtf8("لم أجد نصاً في هذه المنطقة"), ""};
    EXPECT_EQ(notices, (std::vector<Notice>{none, none}));
}

TEST_F(Recognition_, AFailedGrabAsksWithTheReasonShowsNoNoticeAndNeverSwitchesTheZoomOn)
{
    for (bool askedBefore : {false, true}) {
        d.setValue("askedCapture", askedBefore);
        s.setZoomOn(false);
        const std::size_t i = fake.capture->grabs.size();
        select(0, {100, 500}, {500, 300});
        ASSERT_EQ(fake.capture->grabs.size(), i + 1);
        const CaptureError error{CaptureError::Kind::noCompositor, "test"};
        fake.capture->grabs[i].done({}, error);
        EXPECT_FALSE(s.zoomOn()) << askedBefore;
        EXPECT_TRUE(recognizer.jobs.empty());
        EXPECT_TRUE(notices.empty());
    }
    ASSERT_EQ(fake.alerts->shown.size(), 1u) << "the first time is granted at once on X11";
    EXPECT_EQ(fake.alerts->shown[0].message, QString::fromUtf8("تعذّر التقاط المنطقة لقراءة نصها"))
        << "the text recognition failed, not the zoom";
    EXPECT_TRUE(
        fake.alerts->shown[0].informative.contains(CaptureError{CaptureError::Kind::noCompositor, {}}.reason()));
}

TEST_F(Recognition_, ARegionOnAScreenLeftOfAndBelowThePrimaryIsGrabbedThere)
{
    fake.input->state.pointer = {-600, 100};
    select(1, {100, 500}, {300, 400});
    ASSERT_EQ(fake.capture->grabs.size(), 1u);
    EXPECT_EQ(fake.capture->grabs[0].rect, (Rect{-1180, 100, 200, 100}));
    EXPECT_EQ(fake.capture->grabs[0].screen.frame, QRectF(-1280, -300, 1280, 1024));
}

TEST_F(Recognition_, WhileTheZoomMagnifiesTheRegionIsTheTextBeneathIt)
{
    zoom.start(delegate->overlays[0].screen);
    delegate->zoomCur = 2;
    delegate->zoomAt = {960, 540}; // the middle: the zoom shows the screen's middle half
    select(0, {0, 0}, {960, 540});
    ASSERT_EQ(fake.capture->grabs.size(), 1u);
    EXPECT_EQ(fake.capture->grabs[0].rect, (Rect{480, 270, 480, 270}));
    // A marker stroke is left as drawn: the grab would not show what it was drawn over.
    mark(0, {{100, 100}, {300, 100}});
    EXPECT_EQ(fake.capture->grabs.size(), 1u);
}

TEST_F(Recognition_, APictureFileItsTextOrNothing)
{
    text->copyText("/nowhere/not-a-picture.txt");
    text->copyText("/box/blank.png");
    text->copyText("/box/slide.png");
    ASSERT_EQ(recognizer.jobs.size(), 3u);
    EXPECT_EQ(recognizer.jobs[2].path, QString("/box/slide.png"));
    recognizer.answer(0, {{}, QString("not an image"), true});
    EXPECT_TRUE(notices.empty()) << "a file that is not a picture shows nothing";
    recognizer.answer(1, {});
    recognizer.answer(2, {{FakeTextRecognizer::line({"Hello"}, {0, 0, 1, 1})}, std::nullopt});
    EXPECT_EQ(fake.clipboard->content.text, QString("Hello"));
    EXPECT_EQ(notices, (std::vector<Notice>{{"text.viewfinder", QString::fromUtf8("لم أجد نصاً في الصورة"), ""},
                                            copied("Hello")}));
}

TEST_F(Recognition_, AResultAfterTheToolIsGoneIsDropped)
{
    text->copyText("/box/slide.png");
    text.reset();
    recognizer.answer(0, {{FakeTextRecognizer::line({"Hello"}, {0, 0, 1, 1})}, std::nullopt});
    EXPECT_EQ(fake.clipboard->writes, 0);
    EXPECT_TRUE(notices.empty());
}

TEST_F(Recognition_, AMarkerStrokeBecomesMarksOverTheWordsItCrossed)
{
    // Drawn right to left along y 500 on the second screen.
    const auto stroke = mark(1, {{400, 500}, {300, 502}, {200, 499}});
    ASSERT_EQ(fake.capture->grabs.size(), 1u);
    // The area: the stroke's box grown by 60 and 36, moved to the screen's place.
    const Rect area{140, 463, 320, 75};
    EXPECT_EQ(fake.capture->grabs[0].rect, (Rect{area.x - 1280, area.y - 300, area.width, area.height}));
    grabSucceeds(0, {640, 150});
    ASSERT_EQ(recognizer.jobs.size(), 1u);
    // One line through the middle of the area: four words, each a quarter wide.
    recognizer.answer(0, {{FakeTextRecognizer::line({"a", "b", "c", "d"}, {0, 0.3, 1, 0.4})}, std::nullopt});
    EXPECT_FALSE(stroke->hasSuperlayer() && stroke->opacity() > 0) << "the stroke fades away";
    ASSERT_EQ(delegate->strokes.size(), 1u);
    EXPECT_NE(delegate->strokes[0], stroke) << "the marks take the stroke's place";
    // The words whose middles lie within 194..406: the second and third (b: 220-292, c: 300-372).
    const auto& marks = delegate->strokes[0]->sublayers();
    ASSERT_EQ(marks.size(), 1u);
    // The fill mark: the words' span at the line's height (y 485.5, 30 high), widened by 3 and 2.
    const Rect f = marks[0]->frame();
    EXPECT_NEAR(f.x, 217, 1e-6);
    EXPECT_NEAR(f.width, 158, 1e-6);
    EXPECT_NEAR(f.y, 483.5, 1e-6);
    EXPECT_NEAR(f.height, 34, 1e-6);
    EXPECT_EQ(marks[0]->anchorPoint(), (Point{1, 0.5})) << "drawn right to left: grows from the right";
}

TEST_F(Recognition_, MarkerJobsRunInOrderAndAStrokeGoneBeforeItsTurnIsDropped)
{
    const auto first = mark(0, {{100, 500}, {300, 500}});
    const auto second = mark(0, {{100, 400}, {300, 400}});
    const auto third = mark(0, {{100, 300}, {300, 300}});
    ASSERT_EQ(fake.capture->grabs.size(), 1u) << "one job at a time";
    EXPECT_EQ(text->pendingMarks(), 3u);
    delegate->undo(); // the third
    delegate->undo(); // the second
    grabSucceeds(0);
    recognizer.answer(0, {});
    EXPECT_EQ(fake.capture->grabs.size(), 1u) << "the undone strokes are never read";
    EXPECT_EQ(text->pendingMarks(), 0u);
    EXPECT_TRUE(first->hasSuperlayer()) << "no text: the stroke stays as drawn";
    const auto fourth = mark(0, {{100, 200}, {300, 200}});
    ASSERT_EQ(fake.capture->grabs.size(), 2u);
    // A failed grab leaves the stroke as drawn, asks nothing and goes on with the next.
    const auto fifth = mark(0, {{100, 100}, {300, 100}});
    fake.capture->grabs[1].done({}, CaptureError{});
    EXPECT_TRUE(fourth->hasSuperlayer());
    EXPECT_TRUE(fake.alerts->shown.empty());
    EXPECT_EQ(fake.capture->grabs.size(), 3u);
    // Undone while being read: the result is not drawn.
    grabSucceeds(2);
    delegate->undo();
    recognizer.answer(1, {{FakeTextRecognizer::line({"a", "b"}, {0, 0.3, 1, 0.4})}, std::nullopt});
    EXPECT_FALSE(fifth->hasSuperlayer());
    EXPECT_EQ(delegate->strokes.size(), 2u);
    (void)second;
    (void)third;
}

TEST_F(Recognition_, AClickOrATinyAreaIsNotRead)
{
    mark(0, {{100, 100}});
    EXPECT_TRUE(fake.capture->grabs.empty());
}

TEST(RecognitionLines, TopLineFirstAndEqualHeightsKeepTheRecognisersOrder)
{
    std::vector<RecognizedLine> lines{{"low", {0, 0.1, 1, 0.2}, {}},
                                      {"b", {0.5, 0.5, 0.5, 0.2}, {}},
                                      {"a", {0, 0.5, 0.5, 0.2}, {}},
                                      {"", {0, 0.9, 1, 0.1}, {}},
                                      {"top", {0, 0.8, 1, 0.1}, {}}};
    EXPECT_EQ(TextRecognition::lines(lines), (QStringList{"top", "b", "a", "low"}));
}

TEST(RecognitionBoxes, EnginePixelsToNormalisedToViewAndScreenPoints)
{
    // A word box the engine gives in pixels of the picture it read (the capture, maybe scaled up),
    // back in the view's points; the capture's scale never shows. (A screen left of and below the
    // primary: AMarkerStrokeBecomesMarksOverTheWordsItCrossed.)
    struct Case {
        const char* name;
        QRect px;      // in the engine's picture, y down
        QSize picture; // the engine's picture
        Rect area;     // the view points captured
        Rect view;     // expected, in view points
    };
    const Case cases[] = {
        {"onePixelAPoint", QRect(40, 10, 100, 20), QSize(400, 100), {100, 200, 400, 100}, {140, 270, 100, 20}},
        {"backingScaleTwo", QRect(80, 20, 200, 40), QSize(800, 200), {100, 200, 400, 100}, {140, 270, 100, 20}},
        {"upscaledThreeTimesOnScaleTwo",
         QRect(240, 60, 600, 120),
         QSize(2400, 600),
         {100, 200, 400, 100},
         {140, 270, 100, 20}},
        {"aLineAtTheAreasBottomEdge", QRect(0, 80, 400, 20), QSize(400, 100), {-50, 10, 400, 100}, {-50, 10, 400, 20}},
    };
    for (const Case& c : cases) {
        const Rect v = markerSnap::mapped(TesseractRecognizer::normalised(c.px, c.picture), c.area);
        EXPECT_NEAR(v.x, c.view.x, 1e-9) << c.name;
        EXPECT_NEAR(v.y, c.view.y, 1e-9) << c.name;
        EXPECT_NEAR(v.width, c.view.width, 1e-9) << c.name;
        EXPECT_NEAR(v.height, c.view.height, 1e-9) << c.name;
    }
}
