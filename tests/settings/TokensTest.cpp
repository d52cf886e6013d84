#include "settings/Tokens.h"
#include "platform/fake/Fakes.h"
#include "settings/Font_.h"
#include "settings/Icons.h"
#include "settings/Ink.h"
#include "settings/Motion.h"

#include <QFontInfo>
#include <QRawFont>
#include <QSignalSpy>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace brixol;

TEST(Tokens, InkFollowsTheColourScheme)
{
    EXPECT_EQ(Ink::card.resolve(true), QColor::fromRgbF(28 / 255.f, 28 / 255.f, 31 / 255.f));
    EXPECT_EQ(Ink::card.resolve(false), QColor(Qt::white));
    EXPECT_EQ(Ink::text.resolve(true).rgb(), 0xFFF4F4F5);
    EXPECT_EQ(Ink::night().rgb(), 0xFF0A0A0B);

    FakeAppearance appearance;
    InkPalette palette(appearance);
    QSignalSpy changed(&palette, &InkPalette::changed);
    EXPECT_EQ(palette.card().rgb(), 0xFFFFFFFF);
    appearance.set(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(palette.card().rgb(), 0xFF1C1C1F);
    EXPECT_EQ(palette.dyn(0xFFFFFF, 0x77777D).rgb(), 0xFF77777D);
}

TEST(Tokens, RawValuesAreExactAndCaseSensitive)
{
    EXPECT_FALSE(fromRawValue<Accent>("Red"));
    EXPECT_EQ(fromRawValue<Accent>("red"), Accent::red);
    EXPECT_EQ(rawValue(Accent::yellow), "yellow");
    EXPECT_EQ(allCases<Accent>(),
              (std::vector{Accent::ink, Accent::white, Accent::red, Accent::blue, Accent::yellow, Accent::green}));
    EXPECT_FALSE(fromRawValue<RingStyle>("Disc"));
    EXPECT_EQ(fromRawValue<MarkStyle>("box"), MarkStyle::box);
    EXPECT_FALSE(toolFromRawValue(4));
    EXPECT_FALSE(toolFromRawValue(-1));
    EXPECT_EQ(rawValue(Tool::rect), 3);
}

TEST(Tokens, AccentColoursAndEdges)
{
    const std::pair<Accent, QRgb> colours[] = {{Accent::ink, 0xFF111111},    {Accent::white, 0xFFFFFFFF},
                                               {Accent::red, 0xFFFF3B30},    {Accent::blue, 0xFF0A84FF},
                                               {Accent::yellow, 0xFFFFCC00}, {Accent::green, 0xFF30D158}};
    for (auto [a, rgb] : colours)
        EXPECT_EQ(color(a).rgb(), rgb) << rawValue(a).toStdString();
    EXPECT_EQ(edge(Accent::white).rgb(), 0xFF111111);
    EXPECT_EQ(edge(Accent::yellow).rgb(), 0xFF111111);
    EXPECT_EQ(edge(Accent::ink).rgb(), 0xFFFFFFFF);
    EXPECT_EQ(edge(Accent::red).rgb(), 0xFFFFFFFF);
}

TEST(Tokens, EveryNamedSymbolHasAnIconThatDraws)
{
    QStringList named;
    for (Tool t : allTools())
        named << icon(t);
    for (MarkStyle m : allCases<MarkStyle>())
        named << icon(m);
    named << Icons::symbols(); // every symbol the views name
    for (const QString& symbol : named) {
        ASSERT_FALSE(Icons::file(symbol).isEmpty()) << symbol.toStdString();
        const QImage img = Icons::render(symbol, QSize(24, 24), QColor(255, 0, 0));
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 128 && qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 60)
                    ++red;
        EXPECT_GT(red, 10) << symbol.toStdString() << " draws in the asked colour";
    }
    EXPECT_TRUE(Icons::file("no.such.symbol").isEmpty());
}

TEST(Tokens, BundledFacesResolveToTheirOwnWeights)
{
    ASSERT_TRUE(Font_::registerBundled().isEmpty());
    const std::pair<const char*, QString> faces[] = {
        {"Regular", "Regular"}, {"Medium", "Medium"}, {"Bold", "Bold"}, {"Black", "Black"}};
    for (const auto& [weight, style] : faces) {
        const QFont f = Font_::body(13, weight);
        const QRawFont raw = QRawFont::fromFont(f, QFontDatabase::Arabic);
        EXPECT_EQ(raw.familyName(), "Noto Sans Arabic") << weight;
        EXPECT_EQ(raw.styleName(), style) << weight << " resolved to " << raw.styleName().toStdString();
        EXPECT_EQ(f.pixelSize(), 13);
    }
    EXPECT_EQ(Font_::head(88, "Black").weight(), QFont::Black);
    EXPECT_EQ(Font_::head(20).weight(), QFont::Bold);
    EXPECT_EQ(Font_::body(20).weight(), QFont::Medium);
    // Latin letters and the modifier symbols fall back to the bundled Latin face.
    for (const QString& text : {QString("Ctrl"), QString("⌃"), QString("⇧"), QString("⌘"), QString("×")}) {
        QTextLayout layout(text, Font_::body(13));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        ASSERT_EQ(runs.size(), 1) << text.toStdString();
        EXPECT_EQ(runs.first().rawFont().familyName(), "DejaVu Sans") << text.toStdString();
    }
}

TEST(Tokens, ValueTextsAreMonospacedUnlessTheyHoldArabicLetters)
{
    struct Case {
        QString text;
        bool mono;
    };
    const Case cases[] = {
        {"120٪", true}, // the Arabic percent sign is no letter
        {"\u200E×1.5", true}, {"240", true}, {"Esc", true}, {"", true}, {"المثبّت يبقى دائماً", false},
        {"3 ساعات", false},
    };
    for (const Case& c : cases) {
        const QFont f = Font_::value(c.text, 11);
        EXPECT_EQ(f, c.mono ? Font_::mono(11) : Font_::body(11)) << c.text.toStdString();
    }
}

TEST(Motion, EachCurveLastsItsSpringsSettleTimeAndFollowsItsStepResponse)
{
    struct Case {
        const char* name;
        MotionCurve curve;
        Spring spring;
    };
    for (const Case& c :
         {Case{"snappy", MotionCurves::snappy(), Motion::snappy}, Case{"quick", MotionCurves::quick(), Motion::quick},
          Case{"smooth", MotionCurves::smooth(), Motion::smooth},
          Case{"bouncy", MotionCurves::bouncy(), Motion::bouncy}}) {
        SCOPED_TRACE(c.name);
        const double settle = c.spring.settleTime();
        EXPECT_EQ(c.curve.duration, int(std::lround(settle * 1000)));
        double maxOvershoot = 0;
        for (int i = 0; i <= 1000; ++i) {
            const double p = i / 1000.0;
            EXPECT_NEAR(c.curve.easing.valueForProgress(p), c.spring.position(p * settle), 2e-3) << "at " << p;
            maxOvershoot = std::max(maxOvershoot, c.curve.easing.valueForProgress(p) - 1);
        }
        EXPECT_EQ(c.curve.easing.valueForProgress(0), 0);
        EXPECT_EQ(c.curve.easing.valueForProgress(1), 1);
        if (c.spring.dampingFraction < 1) {
            EXPECT_GT(maxOvershoot, 0.002) << "overshoots where the spring does";
        }
    }
    // Every read hands out the same curve.
    EXPECT_EQ(MotionCurves::bouncy().easing, MotionCurves::bouncy().easing);
}
