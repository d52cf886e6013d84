#pragma once

#include "platform/WindowSurface.h"

#include <memory>

namespace brixol {

// Window surfaces in memory shared with the X server (MIT-SHM 1.2), on a connection of their own.
// A frame is one ShmPutImage per rectangle, the last one asking for a completion event; the next
// frame waits only when it paints where the server may still be reading, and the completion has
// almost always arrived by then, so a frame costs no round trip. None is made where the server
// is remote, lacks the extension or takes pixels in another byte order.
class XShmSurfaces final : public WindowSurfaces {
public:
    XShmSurfaces();
    ~XShmSurfaces() override;

    std::unique_ptr<WindowSurface> create(QWindow& window) override;

    struct Link;

private:
    std::shared_ptr<Link> link_;
};

} // namespace brixol
