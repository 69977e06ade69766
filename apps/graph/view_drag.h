// How a drag over a view ends when the pen does not come up over it: one rule for the graph
// window's Box, Pan and pen sketches (Plot, Line, Text, Circle, Vertical, Horizontal, Distance)
// and the zoom box of the geometry canvas's views (geometry, the spreadsheet's graph, the
// differential-equation graph).
//
// Once the pen leaves the object it pressed, the window system sends that object a leave,
// which carries no point, and no release ever after; a release may also land outside the view
// when a window coming in front ends the pen's hold. A drag that waited for its release over
// the view kept its outline on the screen and its tool waiting. So:
//   - a release ends the drag at the pen held inside the view;
//   - a leave ends it at the last point the pen had inside the view (the outline as the user
//     last saw it);
//   - a press that finds a drag still held (its release went elsewhere) drops that drag and
//     starts a new one.
#pragma once

#include <algorithm>

#include "ui/ui_rect.h"

// The point a drag over a view of width x height pixels (view coordinates) ends at: the
// release point held inside the view, or with no release (the pen left the view) last, the
// last point the pen had inside it.
inline UiPoint ViewDragEnd(const UiPoint* release, UiPoint last, int width, int height) {
  const UiPoint p = release ? *release : last;
  return UiPoint{UiClamp16(std::clamp<int>(p.x, 0, std::max(width - 1, 0))),
                 UiClamp16(std::clamp<int>(p.y, 0, std::max(height - 1, 0)))};
}
