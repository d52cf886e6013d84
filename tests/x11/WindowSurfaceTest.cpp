// Window surfaces in memory shared with the private X server: what a frame paints is what the
// window holds, also when the next frame paints over pixels the server may still be reading.

#include "platform/linux/XShmSurface.h"
#include "platform/linux/Xcb.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

// Premultiplied ARGB, as the window's pixels hold it.
constexpr QRgb clear = 0x00000000;
constexpr QRgb red = 0xffff0000;
constexpr QRgb blue = 0xff0000ff;
constexpr QRgb halfWhite = 0x80808080;

struct WindowSurfaceX11 : ::testing::Test {
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the private X server (scripts/xsession) and QT_QPA_PLATFORM=xcb";
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        window.setFormat(format);
        window.setSurfaceType(QSurface::RasterSurface);
        window.setFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        window.setGeometry(100, 100, 240, 160);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        surface = surfaces.create(window);
        ASSERT_NE(surface, nullptr) << "the private X server shares memory";
        reader = connectXcb();
        ASSERT_TRUE(reader.root);
    }
    void TearDown() override
    {
        if (reader.connection)
            xcb_disconnect(reader.connection);
    }

    void frame(const QRegion& region, QRgb colour, QSize pixels = {240, 160})
    {
        QImage& image = surface->begin(region, pixels);
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            p.fillRect(r, QColor::fromRgba(qUnpremultiply(colour)));
        p.end();
        surface->present(region);
    }

    // The window's pixels as the server holds them, read on a connection of another client once
    // the server has read every frame (beginning one over the whole window waits for that).
    QImage shown()
    {
        surface->begin(QRect(QPoint(), window.size()), window.size());
        auto image = xcbReply(xcb_get_image_reply(
            reader.connection,
            xcb_get_image(reader.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window.winId()), 0, 0,
                          std::uint16_t(window.width()), std::uint16_t(window.height()), ~0u),
            nullptr));
        if (!image)
            return {};
        return QImage(xcb_get_image_data(image.get()), window.width(), window.height(), window.width() * 4,
                      QImage::Format_ARGB32_Premultiplied)
            .copy();
    }

    QWindow window;
    XShmSurfaces surfaces;
    std::unique_ptr<WindowSurface> surface;
    XcbConnection reader;
};

TEST_F(WindowSurfaceX11, EachFrameShowsWhatItPaintedAndKeepsTheRest)
{
    frame(QRect(0, 0, 240, 160), red);
    // At once, over part of what the server may still be reading; then over part of that.
    frame(QRect(20, 10, 100, 60), blue);
    frame(QRegion(QRect(60, 40, 100, 60)) + QRect(200, 120, 30, 30), halfWhite);
    frame(QRect(0, 150, 10, 10), clear);

    const QImage image = shown();
    ASSERT_FALSE(image.isNull());
    const struct {
        QPoint at;
        QRgb colour;
    } cases[] = {
        {{5, 5}, red},         {{230, 5}, red},      {{25, 15}, blue},      {{119, 39}, blue},
        {{60, 40}, halfWhite}, {{159, 99}, halfWhite}, {{120, 40}, halfWhite}, {{25, 69}, blue},
        {{215, 135}, halfWhite}, {{199, 119}, red},  {{5, 155}, clear},     {{10, 155}, red},
    };
    for (const auto& c : cases)
        EXPECT_EQ(image.pixel(c.at), c.colour) << "at " << c.at.x() << "," << c.at.y();
}

TEST_F(WindowSurfaceX11, ANewSizeStartsClearAndIsPaintedAnew)
{
    frame(QRect(0, 0, 240, 160), red);
    window.resize(300, 200);
    QTRY_COMPARE(window.size(), QSize(300, 200));
    QImage& image = surface->begin(QRect(0, 0, 300, 200), {300, 200});
    EXPECT_EQ(image.size(), QSize(300, 200));
    EXPECT_EQ(image.pixel(10, 10), clear);
    frame(QRect(250, 150, 50, 50), blue, {300, 200});
    const QImage after = shown();
    EXPECT_EQ(after.pixel(260, 160), blue);
    EXPECT_EQ(after.pixel(299, 199), blue);
}

} // namespace
