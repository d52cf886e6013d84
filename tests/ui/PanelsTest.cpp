#include "ui/Panels.h"
#include "platform/WindowStack.h"
#include "platform/fake/Fakes.h"
#include "settings/Motion.h"
#include "shell/AppDelegate.h"
#include "shell/StatusIcon.h"
#include "ui/ViewEngine.h"

#include <QPainter>
#include <QQmlComponent>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace brixol;

TEST(Panels, NeitherPanelActivatesTheProgramOrJoinsTheWindowList)
{
    std::vector<QWindow*> raised;
    WindowStack stack([&](QWindow* w) { raised.push_back(w); });
    FloatingPanel toolbar(stack);
    KeyPanel box(stack);
    for (ToolPanel* p : {static_cast<ToolPanel*>(&toolbar), static_cast<ToolPanel*>(&box)}) {
        const Qt::WindowFlags f = p->flags();
        EXPECT_TRUE(f.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(f.testFlag(Qt::X11BypassWindowManagerHint));
        EXPECT_TRUE(f.testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_EQ(p->color(), QColor(Qt::transparent));
    }
    EXPECT_FALSE(toolbar.canBecomeKey());
    EXPECT_TRUE(box.canBecomeKey());
}

TEST(Panels, ToolPanelsStayAboveTheOverlays)
{
    std::vector<QWindow*> raised;
    WindowStack stack([&](QWindow* w) { raised.push_back(w); });
    QWindow overlay;
    overlay.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    stack.add(&overlay, AppDelegate::overlayLevel);
    overlay.show();

    KeyPanel hub(stack);
    hub.setSource(QUrl("data:text/plain,")); // no content needed
    hub.orderFront();
    EXPECT_EQ(raised, (std::vector<QWindow*>{&overlay, &hub}));

    raised.clear();
    stack.raise(&overlay); // an overlay re-raised later must not cover the panel
    EXPECT_EQ(raised, (std::vector<QWindow*>{&overlay, &hub}));

    hub.makeKey();
    hub.orderOut();
    EXPECT_FALSE(hub.isKey()) << "the keyboard is let go when the panel hides";
}

TEST(Panels, HostQmlContent)
{
    std::vector<QWindow*> raised;
    WindowStack stack([&](QWindow* w) { raised.push_back(w); });
    FloatingPanel panel(stack);
    QQmlComponent component(panel.engine());
    component.setData("import QtQuick\nRectangle { width: 120; height: 40; color: 'red' }", QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    panel.setContent(QUrl(), &component, root);
    panel.resize(120, 40);
    panel.orderFront();
    EXPECT_TRUE(panel.isVisible());
    const QImage img = panel.grabWindow();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(QColor(img.pixel(60, 20)), QColor(Qt::red));
}

TEST(StatusIcon, SolidRingWithDotWhenEnabledDashedRingWhenPaused)
{
    const QImage on = drawStatusIcon(true, Qt::black);
    const QImage off = drawStatusIcon(false, Qt::black);
    ASSERT_EQ(on.size(), QSize(18, 18));
    EXPECT_GT(qAlpha(on.pixel(9, 9)), 200) << "centre dot";
    EXPECT_EQ(qAlpha(off.pixel(9, 9)), 0);

    // Walk the ring (radius 6.5 around the centre): solid when on, broken into dashes when off.
    auto gaps = [](const QImage& img) {
        int gapsFound = 0;
        for (int i = 0; i < 72; ++i) {
            const double a = i * M_PI / 36;
            const int x = int(std::lround(9 + 6.5 * std::cos(a) - 0.5));
            const int y = int(std::lround(9 + 6.5 * std::sin(a) - 0.5));
            if (qAlpha(img.pixel(x, y)) < 60)
                ++gapsFound;
        }
        return gapsFound;
    };
    EXPECT_EQ(gaps(on), 0);
    EXPECT_GT(gaps(off), 10);
    EXPECT_EQ(drawStatusIcon(true, Qt::white, 2.0).size(), QSize(36, 36));
}

TEST(StatusIcon, StandsOutOnALightAndOnADarkTrayInEitherScheme)
{
    // Both schemes' glyph colours on light, mid and dark panels: somewhere on the ring the
    // composited icon differs clearly from the panel.
    for (const QColor glyph : {QColor(0x1d, 0x1d, 0x1f), QColor(0xf5, 0xf5, 0xf7)}) {
        for (const QColor panel : {QColor(Qt::white), QColor(0xf0, 0xf0, 0xf0), QColor(0x30, 0x30, 0x30),
                                   QColor(Qt::black), QColor(0x3c, 0x3f, 0x41)}) {
            for (bool enabled : {true, false}) {
                QImage shown(18, 18, QImage::Format_ARGB32_Premultiplied);
                shown.fill(panel);
                QPainter(&shown).drawImage(0, 0, drawStatusIcon(enabled, glyph));
                int best = 0;
                for (int y = 0; y < 18; ++y)
                    for (int x = 0; x < 18; ++x)
                        best = std::max(best, std::abs(qGray(shown.pixel(x, y)) - qGray(panel.rgb())));
                EXPECT_GT(best, 150) << glyph.name().toStdString() << " on " << panel.name().toStdString()
                                     << (enabled ? " on" : " paused");
            }
        }
    }
}

TEST(ViewEngine, ViewsReachTheSettingsTokensSpringsAndIcons)
{
    FakePlatform fake;
    Settings s(*fake.defaults, *fake.loginItem);
    ViewEngine engine(s, *fake.appearance);
    FloatingPanel panel(*fake.platform.windows, &engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Brixol
        import "qrc:/qml/shell"
        Item {
            width: 100; height: 50
            property real zoom: Settings.zoom
            property color card: Ink.card
            property int bouncy: Motion.bouncy.duration
            property string family: Font_.head(20).family
            property alias glassColor: glass.color
            Glass { id: glass; anchors.fill: parent; radius: 12 }
            Image { id: icon; source: "image://icon/pencil.tip?color=%23ff0000"; width: 24; height: 24 }
            property int iconStatus: icon.status
            NumberAnimation on opacity { from: 0; to: 1; duration: Motion.snappy.duration; easing: Motion.snappy.easing }
            function toggleDrawing() { Settings.drawing = !Settings.drawing }
        })",
                      QUrl("qrc:/test.qml"));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_EQ(root->property("zoom").toDouble(), 2.0);
    EXPECT_EQ(root->property("card").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(root->property("bouncy").toInt(), MotionCurves::bouncy().duration);
    EXPECT_EQ(root->property("family").toString(), "Noto Sans Arabic");
    EXPECT_EQ(root->property("iconStatus").toInt(), 1) << "Image.Ready";

    s.setZoom(3);
    EXPECT_EQ(root->property("zoom").toDouble(), 3.0) << "bindings follow every assignment";
    fake.appearance->set(true);
    EXPECT_EQ(root->property("card").value<QColor>().rgb(), 0xFF1C1C1F);
    QMetaObject::invokeMethod(root.get(), "toggleDrawing");
    EXPECT_TRUE(s.drawing()) << "views write the store through its properties";
}
