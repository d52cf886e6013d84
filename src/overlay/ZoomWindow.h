#pragma once

#include <QWindow>

#include <cstdint>

namespace brixol {

// The zoom's picture, drawn by the X server itself straight from the capture, beneath the
// overlays: a plain window the program never paints, so full-screen frames never cross to it.
class ZoomWindow : public QWindow {
    Q_OBJECT
public:
    ZoomWindow();

    // Covers `screen` and shows.
    void showOn(QScreen* screen);
    std::uint32_t xid() { return std::uint32_t(winId()); }
};

} // namespace brixol
