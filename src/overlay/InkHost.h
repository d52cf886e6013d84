#pragma once

#include "core/Geometry.h"
#include "core/Layer.h"

#include <memory>
#include <optional>
#include <vector>

namespace brixol {

class OverlayView;

// What an overlay view asks of the shell for its ink and the region selection: the
// one ordered list of strokes across every screen, and the end of a selection. The shell hands
// itself to every view it builds; a view without a host draws but registers nothing.
class InkHost {
public:
    virtual ~InkHost() = default;

    virtual void pushStroke(const std::shared_ptr<Layer>& stroke) = 0;
    // The replacement takes the old stroke's place in the list (or the end, when the old one is
    // not in it); the caller takes the old one off the screen.
    virtual void swapStroke(const std::shared_ptr<Layer>& old, const std::shared_ptr<Layer>& replacement) = 0;
    virtual void fadeLater(const std::shared_ptr<Layer>& stroke) = 0;
    virtual void undo() = 0;
    virtual void clearInk() = 0;
    // `rect` in `view`'s points; none means cancelled.
    virtual void endSelect(std::optional<Rect> rect, OverlayView& view) = 0;
    // A finished marker stroke, for snapping to the words under it, which may later
    // call `view.replace(...)`. Until that exists the stroke stays as drawn.
    virtual void smartMark(const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Point>& points,
                           OverlayView& view) = 0;
};

} // namespace brixol
