// The shape rasterisers of UiScreen: polygons, circles, ellipses, arcs and
// pie sectors, with their exact pixel rules.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ui/ui_screen.h"

namespace {

// Coordinates are 16-bit: a radius beyond that only costs time.
constexpr int kMaxRadius = 32767;

// Largest h with h * h <= v (v >= 0).
int ISqrt(int64_t v) {
  // The floating-point root is only an estimate. The two loops move it to the exact integer, so
  // the pixel rules don't depend on rounding.
  int64_t h = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (h * h > v) --h;
  while ((h + 1) * (h + 1) <= v) ++h;
  return static_cast<int>(h);
}

// Half-width of the disc of radius r on the row dy from the centre; -1 when
// the row holds no pixel.
int DiscHalfWidth(int r, int dy) {
  // The extra (r - 1) / 2 rounds the disc out a little: for r = 3 the limit is 10, which gives
  // half-widths 3, 3, 2, 1 on rows 0 to 3. The squares are 64-bit because a row can lie up to
  // twice the largest radius away.
  const int64_t rest = static_cast<int64_t>(r) * r + (r - 1) / 2 - static_cast<int64_t>(dy) * dy;
  // -1 keeps an empty row apart from half-width 0, which is the single centre pixel.
  return rest < 0 ? -1 : ISqrt(rest);
}

// On row dy of the disc of radius r, the ring of width w holds the pixels
// with t < |x| <= h (h the row's half-width): those within w 4-connected steps
// of a pixel outside the disc, that is within Manhattan distance w.
// A width of r or more is the whole disc unless onlyEdge asks for the edge.
void RingRow(int r, int w, int dy, int* h, int* t, bool onlyEdge = false) {
  *h = DiscHalfWidth(r, dy);
  if (w >= r && !onlyEdge) {
    *t = -1;  // the whole disc, the centre included
    return;
  }
  int best = *h;
  // A row j away is reached in j steps, so its half-width + j limits how far out a pixel may be.
  // For r = 3 and w = 1, row 2 compares 2, 3 + 1 and 1 + 1 and gets t = 1: just |x| = 2 is ring.
  // On row 3 the empty row beyond gives -1 + 1 = 0, so t = -1 and the whole row is ring.
  for (int j = 1; j <= w; ++j) best = std::min({best, DiscHalfWidth(r, dy - j) + j, DiscHalfWidth(r, dy + j) + j});
  *t = best - w;
}

// Float angle in 0 <= a < 360; NaN and infinities count as 0.
float NormaliseAngle(float a) {
  if (!std::isfinite(a)) return 0.0f;
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // Adding 360 to a tiny negative angle can round to exactly 360 in a float, which would break the
  // half-open range.
  if (a >= 360.0f) a = 0.0f;
  return a;
}

// The value is clamped before the cast, because converting a double outside the range of int is
// undefined.
int Trunc(double v) { return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); }

// The start and end thresholds and the octant classes of one sweep.
struct ArcOctants {
  int cx, cy, xs, ys, xe, ye;
  // How an octant is tested: 0 not in the sweep, 1 from the start on, 2 whole, 3 up to the end, 4
  // between start and end, 5 all but the gap between end and start.
  int cls[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  ArcOctants(int centreX, int centreY, int r, float start, float end) : cx(centreX), cy(centreY) {
    // The thresholds are the rounded end points of the arc, with y counted upwards from the
    // centre: ys is cy + r * sin, while the screen's y grows downwards. Admits and SectorSpans
    // mirror it with 2 * cy - y.
    xs = Trunc(cx + r * std::cos(start * 0.017453) + 0.49);
    ys = Trunc(cy + r * std::sin(start * 0.017453) + 0.49);
    xe = Trunc(cx + r * std::cos(end * 0.017453) + 0.49);
    ye = Trunc(cy + r * std::sin(end * 0.017453) + 0.49);
    // The factor is 1/45, so each octant is 45 degrees wide: a sweep from 30 to 200 starts in
    // octant 0, ends in octant 4 and holds octants 1 to 3 whole.
    const int so = Trunc(start * 0.022222223f) % 8, eo = Trunc(end * 0.022222223f) % 8;
    if (so == eo) {
      // With both angles in one octant their order decides: 5 to 10 is a short piece inside it, 10
      // to 5 goes all the way round and leaves out just the gap.
      if (start <= end) {
        cls[so] = 4;
      } else {
        for (int& c : cls) c = 2;
        cls[so] = 5;
      }
    } else {
      cls[so] = 1;
      cls[eo] = 3;
      for (int o = (so + 1) % 8; o != eo; o = (o + 1) % 8) cls[o] = 2;
    }
  }

  bool Admits(int px, int py) const {
    // u and my are the pixel's height with y pointing up, to match ys and ye.
    const int dx = px - cx, u = cy - py, my = 2 * cy - py;
    auto test = [&](int octant) {
      bool s, e;
      switch (octant) {
        // Near the horizontal axis y changes fastest along the circle, so the pixel is compared by
        // y; near the vertical axis it is compared by x. The directions flip between opposite
        // sides because the angle runs the other way there.
        case 0: case 7: s = my >= ys, e = my <= ye; break;
        case 3: case 4: s = my <= ys, e = my >= ye; break;
        case 1: case 2: s = px <= xs, e = px >= xe; break;
        default: s = px >= xs, e = px <= xe; break;
      }
      switch (cls[octant]) {
        case 1: return s;
        case 2: return true;
        case 3: return e;
        case 4: return s && e;
        case 5: return s || e;
        default: return false;
      }
    };
    // A pixel on an axis or a diagonal belongs to both octants that meet there.
    if (dx > 0 && u >= 0 && dx >= u && test(0)) return true;
    if (u > 0 && dx >= 0 && u >= dx && test(1)) return true;
    if (u > 0 && dx <= 0 && u >= -dx && test(2)) return true;
    if (dx < 0 && u >= 0 && -dx >= u && test(3)) return true;
    if (dx < 0 && u <= 0 && -dx >= -u && test(4)) return true;
    if (u < 0 && dx <= 0 && -u >= -dx && test(5)) return true;
    if (u < 0 && dx >= 0 && -u >= dx && test(6)) return true;
    if (dx > 0 && u <= 0 && dx >= -u && test(7)) return true;
    // The centre itself, with dx and u both 0, meets none of the conditions and is not admitted.
    return false;
  }
};

// The spans of the ellipse walk of rect, each handed to take(y, x0, x1) as
// produced, before a row keeps only its widest.
template <typename Take>
void EllipseWalk(const UiRect& rect, Take take) {
  // Half axes, rounded down. If either is 1 or less the walk produces no span at all, and
  // EllipseClipped leaves early under the same condition.
  const int64_t b = ((rect.bottom - rect.top + 1) - 1) >> 1, a = ((rect.right - rect.left + 1) - 1) >> 1;
  if (b - 1 <= 0 || a - 1 <= 0) return;
  const int64_t a2 = a * a, b2 = b * b;
  const int cx = (rect.right + rect.left) >> 1, cy = (rect.bottom + rect.top) >> 1;
  // Each step serves the row above and the row below the centre; a row outside rect is dropped.
  auto rows = [&](int64_t dy, int64_t half) {
    const int x0 = static_cast<int>(cx - half), x1 = static_cast<int>(cx + half);
    if (cy - dy >= rect.top) take(static_cast<int>(cy - dy), x0, x1);
    if (cy + dy <= rect.bottom) take(static_cast<int>(cy + dy), x0, x1);
  };
  // The first walk starts at the top and steps sideways, in half-pixel units, hence the shifts by
  // one. s sums the growth of b2 * m * m less the shrinkage of a2 * d * d; when it turns positive
  // the curve has been left and the row moves inwards. It stops where the slope reaches 45
  // degrees.
  int64_t d = 2 * b, l = d * a2, m = 0, o = d + 1, s = 0;
  while (l >= b2 * m) {
    rows(o >> 1, m >> 1);
    s += b2 * (2 * m + 1);
    const int64_t w = a2 * (d - 1);
    ++m;
    if (s > 0) {
      --o, --d;
      s -= l + w;
      l = w;
    }
  }
  // The second walk starts at the side and steps by rows, with the roles of the axes exchanged,
  // and covers the steep part that the first one leaves out.
  int64_t e = 2 * a, t = 0, u = e * b2;
  s = 0;
  while (u >= a2 * t) {
    rows((t + 1) >> 1, e >> 1);
    s += a2 * (2 * t + 1);
    const int64_t dd = b2 * (e - 1);
    if (s > 0) {
      --e;
      s -= u + dd;
      u = dd;
    }
    ++t;
  }
}

bool SpanEmpty(const UiRowSpans::Span& s) { return s.right < s.left; }

}  // namespace

bool UiInDisc(int x, int y, int r) {
  // The same limit as in DiscHalfWidth, so a hit test agrees with the drawn disc; the two must
  // change together. For r = 3 the point (3, 1) gives 10 <= 10 and is inside.
  return static_cast<int64_t>(x) * x + static_cast<int64_t>(y) * y <= static_cast<int64_t>(r) * r + (r - 1) / 2;
}

// ---------------------------------------------------------------------------
// Polygons

void UiScreen::Polygon(UiObject* object, const uint32_t* points, int count, const Brush& brush, int width) {
  if (!points || count < 1) return;
  // A copy, because the outline is closed by repeating the first point and the caller's array is
  // const.
  std::vector<uint32_t> closed(points, points + count);
  if (closed.back() != closed.front()) closed.push_back(closed.front());
  UiRect bounds = UiRect::Of(width_, height_, 0, 0);
  for (uint32_t p : closed) {
    const UiPoint q = UiPoint::FromPacked(p);
    bounds.left = std::min(bounds.left, q.x);
    bounds.top = std::min(bounds.top, q.y);
    bounds.right = std::max(bounds.right, q.x);
    bounds.bottom = std::max(bounds.bottom, q.y);
  }
  const int n = static_cast<int>(closed.size());
  // Four points of a closed list are a triangle, the least that has an area. Two given points
  // become three here and get lines but no fill.
  if (n >= 4 && brush.Fills()) PolygonFill(object, bounds, closed.data(), n, brush.fill);
  // An outline in the fill colour is left out, as is one of width 0 on a filled polygon. An
  // unfilled polygon has its lines drawn whatever the width.
  if (!brush.Fills() || (brush.outline != brush.fill && width != 0)) {
    for (int i = 0; i + 1 < n; ++i) {
      const UiPoint a = UiPoint::FromPacked(closed[static_cast<size_t>(i)]);
      const UiPoint b = UiPoint::FromPacked(closed[static_cast<size_t>(i) + 1]);
      Line(object, a.x, a.y, b.x, b.y, brush, width, kUiReplace);
    }
  }
}

void UiScreen::PolygonFillRaw(const UiRect& clip, const uint32_t* points, int count, uint8_t colour) {
  if (!points || count < 2) return;
  struct Edge {
    // One polygon side on its way down: x on row y, rows still to go, the whole step per row, and
    // the remainder that err collects until it is worth one more pixel in direction dir.
    int x, y, rows, step, dir, rem, err, dy;
  };
  std::vector<Edge> edges;
  for (int i = 0; i < count; ++i) {
    // Each point is joined to the one before it and the first to the last, so the list may be
    // closed or open. A repeated closing point gives a side of height 0, which is skipped with the
    // horizontal ones; that also keeps dy from being 0 in the divisions.
    UiPoint a = UiPoint::FromPacked(points[(i + count - 1) % count]), b = UiPoint::FromPacked(points[i]);
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    Edge e{};
    e.x = a.x, e.y = a.y, e.dy = e.rows = b.y - a.y;
    const int dx = b.x - a.x;
    e.dir = dx < 0 ? -1 : 1;
    e.step = e.dir * (std::abs(dx) / e.dy);
    e.rem = std::abs(dx) % e.dy;
    // The two starting values make both slants round x up. From (0, 0) to (7, 3) the rows get 0,
    // 3, 5; from (7, 0) to (0, 3) they get 7, 5, 3. Sides shared by two polygons therefore meet
    // without a gap.
    e.err = dx < 0 ? 1 - e.dy : 0;
    edges.push_back(e);
  }
  if (edges.empty()) return;
  // Sorted by top row, so that next can simply run along the list as the rows go down.
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.y != q.y ? p.y < q.y : p.x < q.x; });
  std::vector<Edge> active;
  size_t next = 0;
  auto byX = [](const Edge& p, const Edge& q) { return p.x < q.x; };
  // Rows above the clip are walked too, without drawing, because the sides must be stepped through
  // them to arrive at the right x.
  for (int y = edges[0].y; (next < edges.size() || !active.empty()) && y <= clip.bottom; ++y) {
    while (next < edges.size() && edges[next].y == y) active.push_back(edges[next++]);
    // Sorted again on every row, since sides may cross and the filling below takes them in pairs
    // from left to right.
    std::stable_sort(active.begin(), active.end(), byX);
    if (y >= clip.top) {
      for (size_t i = 0; i + 1 < active.size(); i += 2) {
        // The right side's own pixel is left to the neighbour, so two polygons that share a side
        // don't paint it twice.
        const int x0 = std::max<int>(active[i].x, clip.left), x1 = std::min<int>(active[i + 1].x - 1, clip.right);
        FillRows(x0, x1, y, colour, 1, kUiReplace);
      }
    }
    for (Edge& e : active) {
      e.x += e.step;
      e.err += e.rem;
      if (e.err > 0) {
        e.x += e.dir;
        e.err -= e.dy;
      }
      --e.rows;
    }
    // A side is dropped before its bottom row, where the next side of the outline starts, so a
    // corner between them is not counted twice.
    std::erase_if(active, [](const Edge& e) { return e.rows <= 0; });
  }
}

// ---------------------------------------------------------------------------
// Circles

void UiScreen::FillCircleClipped(const UiRect& clip, int cx, int cy, int r, uint8_t colour, UiDrawMode mode) {
  if (r < 1) return;
  r = std::min(r, kMaxRadius);
  const int top = std::max(cy - r, static_cast<int>(clip.top)), bottom = std::min(cy + r, static_cast<int>(clip.bottom));
  for (int y = top; y <= bottom; ++y) {
    const int dy = y - cy, h = DiscHalfWidth(r, dy);
    if (h < 0) continue;
    // For radius 1 and 2 the top and bottom rows have half-width 0 and hold just the centre pixel.
    if (r <= 2 && std::abs(dy) == r) {
      if (clip.ContainsPoint(cx, y)) SetPixel(cx, y, colour, mode);
      continue;
    }
    FillRows(std::max(cx - h, static_cast<int>(clip.left)), std::min(cx + h, static_cast<int>(clip.right)), y, colour,
             1, mode);
  }
}

void UiScreen::FillCircle(int cx, int cy, int r, uint8_t colour, UiDrawMode mode) {
  // Nothing lies outside the screen to draw: the screen is the clip.
  FillCircleClipped(screenRect_, cx, cy, r, colour, mode);
}

void UiScreen::OutlineCircleClipped(const UiRect& clip, int cx, int cy, int r, uint8_t colour, int width,
                                    UiDrawMode mode) {
  if (r < 1 || width < 1) return;
  r = std::min(r, kMaxRadius);
  const int top = std::max(cy - r, static_cast<int>(clip.top)), bottom = std::min(cy + r, static_cast<int>(clip.bottom));
  for (int y = top; y <= bottom; ++y) {
    int h, t;
    // A width of r or more makes t = -1 on each row, and the outline becomes the full disc.
    RingRow(r, width, y - cy, &h, &t);
    for (int x = std::max(cx - h, static_cast<int>(clip.left)); x <= std::min(cx + h, static_cast<int>(clip.right)); ++x)
      if (std::abs(x - cx) > t) SetPixel(x, y, colour, mode);
  }
}

void UiScreen::OutlineCircle(int cx, int cy, int r, uint8_t colour, int width, UiDrawMode mode) {
  OutlineCircleClipped(screenRect_, cx, cy, r, colour, width, mode);
}

void UiScreen::FillCircleInsideClipped(const UiRect& clip, int cx, int cy, int r, const Brush& brush, int width,
                                       UiDrawMode mode) {
  // With a width of r or more the remaining radius is below 1 and nothing is filled; the ring then
  // covers the disc by itself.
  FillCircleClipped(clip, cx, cy, r - width, brush.fill, mode);
}

void UiScreen::FillCircleInside(int cx, int cy, int r, const Brush& brush, int width, UiDrawMode mode) {
  FillCircle(cx, cy, r - width, brush.fill, mode);
}

void UiScreen::FillOutlineCircleClipped(const UiRect& clip, int cx, int cy, int r, const Brush& brush, int width,
                                        UiDrawMode mode) {
  FillCircleInsideClipped(clip, cx, cy, r, brush, width, mode);
  OutlineCircleClipped(clip, cx, cy, r, brush.outline, width, mode);
}

void UiScreen::FillOutlineCircle(int cx, int cy, int r, const Brush& brush, int width, UiDrawMode mode) {
  // Here the full radius is filled, not r - width as in the clipped form, so the ring has to come
  // second to lie on top.
  FillCircle(cx, cy, r, brush.fill, mode);
  OutlineCircle(cx, cy, r, brush.outline, width, mode);
}

void UiScreen::CircleClipped(const UiRect& clip, int cx, int cy, int r, const Brush& brush, int width,
                             UiDrawMode mode) {
  // Three cases: no fill gives the ring alone, a fill with an outline of another colour gives
  // both, and equal colours or width 0 give a plain disc. Circle decides the same way and must
  // stay in step.
  if (!brush.Fills()) {
    OutlineCircleClipped(clip, cx, cy, r, brush.outline, width, mode);
  } else if (width != 0 && brush.outline != brush.fill) {
    FillOutlineCircleClipped(clip, cx, cy, r, brush, width, mode);
  } else {
    FillCircleClipped(clip, cx, cy, r, brush.fill, mode);
  }
}

void UiScreen::Circle(int cx, int cy, int r, const Brush& brush, int width, UiDrawMode mode) {
  if (!brush.Fills()) {
    OutlineCircle(cx, cy, r, brush.outline, width, mode);
  } else if (width != 0 && brush.outline != brush.fill) {
    FillOutlineCircle(cx, cy, r, brush, width, mode);
  } else {
    FillCircle(cx, cy, r, brush.fill, mode);
  }
}

void UiScreen::DrawCircle(UiObject* object, int cx, int cy, int r, const Brush& brush, int width, UiDrawMode mode) {
  if (r < 1) return;
  UiRect box;
  box.SetNormalizedClamped(cx - r, cy - r, cx + r, cy + r);
  ForEachPiece(object, box, [&](const UiRect& piece) {
    // A piece equal to the whole box means that nothing covers the circle, so the form clipped
    // only to the screen will do.
    if (piece == box) {
      Circle(cx, cy, r, brush, width, mode);
    } else {
      CircleClipped(piece, cx, cy, r, brush, width, mode);
    }
  });
}

// ---------------------------------------------------------------------------
// Ellipses

void UiScreen::EllipseRows(const UiRect& rect, UiRowSpans* spans) const {
  EllipseWalk(rect, [&](int y, int x0, int x1) { spans->Widen(y, x0, x1); });
}

void UiScreen::SpanFill(int x0, int x1, int y, const UiRect& clip, uint8_t colour, UiDrawMode mode) {
  // An empty span, with x0 > x1, draws nothing. EllipseClipped relies on this when the inner span
  // reaches the outer one.
  if (y < clip.top || y > clip.bottom) return;
  x0 = std::max(x0, static_cast<int>(clip.left));
  x1 = std::min(x1, static_cast<int>(clip.right));
  if (x0 <= x1) FillRows(x0, x1, y, colour, 1, mode);
}

void UiScreen::EllipseClipped(const UiRect& clip, const UiRect& rect, const Brush& brush, int width,
                              UiDrawMode mode) {
  const int a = (rect.Width() - 1) >> 1, b = (rect.Height() - 1) >> 1;
  if (a <= 1 || b <= 1) return;
  // The thin outline sets both ends of every span as the walk yields them. Keeping one span per
  // row would lose pixels in the flat parts, where a row has several.
  if (width <= 1 && brush.flags == 0) {
    EllipseWalk(rect, [&](int y, int x0, int x1) {
      if (clip.ContainsPoint(x0, y)) SetPixel(x0, y, brush.outline, mode);
      if (clip.ContainsPoint(x1, y)) SetPixel(x1, y, brush.outline, mode);
    });
    return;
  }
  UiRowSpans outer(height_, width_), inner(height_, width_);
  EllipseRows(rect, &outer);
  UiRect deflated = rect;
  deflated.Deflate(width);
  EllipseRows(deflated, &inner);
  // The rows are also held within the screen, because y indexes the span tables, which have
  // height_ entries.
  const int top = std::max<int>(rect.top, std::max<int>(clip.top, 0));
  const int bottom = std::min<int>(rect.bottom, std::min(static_cast<int>(clip.bottom), height_ - 1));
  for (int y = top; y <= bottom; ++y) {
    const UiRowSpans::Span o = outer.rows[static_cast<size_t>(y)];
    // The top and bottom width rows are outline all across: with top 10 and width 3, rows 10 to
    // 12.
    if (y < rect.top + width || y > rect.bottom - width) {
      if (!SpanEmpty(o)) SpanFill(o.left, o.right, y, clip, brush.outline, mode);
      continue;
    }
    UiRowSpans::Span i = inner.rows[static_cast<size_t>(y)];
    if (SpanEmpty(i)) {
      if (SpanEmpty(o)) continue;
      // Where the inner ellipse has no span, the border is measured from the outer one. For 10 to
      // 14 and width 3 this gives 13 to 11: the two border parts overlap and cover the row, and
      // the fill between them is empty.
      i = {static_cast<int16_t>(o.left + width), static_cast<int16_t>(o.right - width)};
    }
    SpanFill(o.left, i.left - 1, y, clip, brush.outline, mode);
    SpanFill(i.right + 1, o.right, y, clip, brush.outline, mode);
    if (brush.Fills()) SpanFill(i.left, i.right, y, clip, brush.fill, mode);
  }
}

void UiScreen::Ellipse(UiObject* object, const UiRect& rect, const Brush& brush, int width, UiDrawMode mode) {
  if (!object || width < 1) return;
  const int w = rect.Width(), h = rect.Height();
  // Too small for a border and an inside, so it becomes a rectangle. The next two cases are just
  // large enough for a rectangle with one pixel set at the middle of two opposite sides.
  if (w < width + 2 || h < width + 2) {
    Rectangle(object, rect, brush, width, mode);
    return;
  }
  const Brush dot{brush.outline, brush.outline, Brush::kFill};
  if (w <= width + 3) {
    const int my = (rect.top + rect.bottom) >> 1;
    Rectangle(object, UiRect::Of(rect.left, my, rect.left, my), dot, 0, mode);
    Rectangle(object, UiRect::Of(rect.right, my, rect.right, my), dot, 0, mode);
    Rectangle(object, UiRect::Of(rect.left + 1, rect.top, rect.right - 1, rect.bottom), brush, width, mode);
    return;
  }
  if (h <= width + 3) {
    const int mx = (rect.left + rect.right) >> 1;
    Rectangle(object, UiRect::Of(mx, rect.top, mx, rect.top), dot, 0, mode);
    Rectangle(object, UiRect::Of(mx, rect.bottom, mx, rect.bottom), dot, 0, mode);
    Rectangle(object, UiRect::Of(rect.left, rect.top + 1, rect.right, rect.bottom - 1), brush, width, mode);
    return;
  }
  ForEachArcClip(object, [&](const UiRect& clip) {
    // A clip that holds the whole rect finishes the ellipse at once and returns false. A partial
    // clip returns true, as the rest may lie in another.
    if (clip.ContainsRect(rect)) {
      EllipseClipped(rect, rect, brush, width, mode);
      return false;
    }
    EllipseClipped(clip, rect, brush, width, mode);
    return true;
  });
}

// ---------------------------------------------------------------------------
// Arcs and sectors

void UiScreen::SectorSpans(int cx, int cy, int r, float start, float end, const UiRect& clip,
                           UiRowSpans* spans) const {
  float sweep = end - start;
  // A sweep across 0 comes out negative: 300 to 30 gives -270, that is 90 degrees.
  if (sweep < 0) sweep += 360.0f;
  float halves[2][2] = {{start, end}, {0, 0}};
  int count = 1;
  // More than half a turn is done as two sweeps that meet opposite the start: 30 to 300 becomes 30
  // to 210 and 210 to 300. Both widen the same spans.
  if (sweep > 180.0f) {
    const float middle = NormaliseAngle(start + 180.0f);
    halves[0][1] = middle;
    halves[1][0] = middle;
    halves[1][1] = end;
    count = 2;
  }
  for (int h = 0; h < count; ++h) {
    const ArcOctants arc(cx, cy, r, halves[h][0], halves[h][1]);
    auto offer = [&](int ox, int oy) {
      const int px = cx + ox, py = cy + oy;
      if (py >= 0 && py < height_ && arc.Admits(px, py)) spans->Widen(py, px, px);
    };
    // The circle is walked at double scale, and even steps give pixels. For r = 3 they are (0, 3),
    // (1, 3) and (2, 2), each mirrored into all eight octants. d grows with i * i, and n shrinks
    // by one whenever d turns positive.
    for (int n = 2 * r, d = -n, i = 0; i <= n;) {
      if ((i & 1) == 0) {
        const int p = i >> 1, q = n >> 1;
        for (int sx : {-1, 1})
          for (int sy : {-1, 1}) offer(sx * p, sy * q), offer(sx * q, sy * p);
      }
      d += 2 * i + 1;
      ++i;
      if (d > 0) {
        d -= 2 * n - 1;
        --n;
      }
    }
    // The two radii widen the rows they cross.
    auto take = [&](int x, int y) {
      if (y >= clip.top && y <= clip.bottom) spans->Widen(y, x, x);
    };
    // ys and ye count upwards, so they are mirrored back to screen rows. Together with the arc's
    // pixels, the lines from the centre to both ends bound the sector on every row.
    for (const auto& [ex, ey] : {std::pair{arc.xs, 2 * cy - arc.ys}, std::pair{arc.xe, 2 * cy - arc.ye}}) {
      int x0 = cx, y0 = cy, x1 = ex, y1 = ey;
      if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
      const int s = y1 >= y0 ? 1 : -1, dx = x1 - x0, dy = std::abs(y1 - y0);
      int e = 0, x = x0, y = y0;
      // A line walk with a running error: the flat case goes column by column, the steep one row
      // by row, so no row of the radius is skipped.
      if (dy < dx) {
        for (; x <= x1; ++x) {
          if (e >= dx) y += s;
          take(x, y);
          e += e >= dx ? dy - dx : dy;
        }
      } else {
        for (;;) {
          if (e >= dy) ++x;
          if (y == y1) break;
          take(x, y);
          e += e >= dy ? dx - dy : dx;
          y += s;
        }
        take(x, y1);
      }
    }
  }
  // The arc's pixels were tested against the screen only, so the row range is cut to the clip
  // here; the columns are left for the caller to clip.
  spans->first = std::max(spans->first, static_cast<int>(clip.top));
  spans->last = std::min(spans->last, static_cast<int>(clip.bottom));
}

void UiScreen::ThinArc(const UiRect& clip, int cx, int cy, int r, float start, float end, const Brush& brush,
                       UiDrawMode mode) {
  const ArcOctants arc(cx, cy, r, start, end);
  const int top = std::max(cy - r, static_cast<int>(clip.top)), bottom = std::min(cy + r, static_cast<int>(clip.bottom));
  for (int y = top; y <= bottom; ++y) {
    int h, t;
    // onlyEdge matters for radius 1, where a width of 1 would otherwise give the whole disc.
    RingRow(r, 1, y - cy, &h, &t, true);
    for (int x = std::max(cx - h, static_cast<int>(clip.left)); x <= std::min(cx + h, static_cast<int>(clip.right)); ++x)
      if (std::abs(x - cx) > t && arc.Admits(x, y)) SetPixel(x, y, brush.outline, mode);
  }
}

void UiScreen::WideArc(const UiRect& clip, int cx, int cy, int r, float start, float end, const Brush& brush,
                       int width, UiDrawMode mode) {
  const int outerR = std::max(r, 1), innerR = std::max(outerR - width, 1);
  UiRowSpans outer(height_, width_), inner(height_, width_);
  SectorSpans(cx, cy, outerR, start, end, clip, &outer);
  SectorSpans(cx, cy, innerR, start, end, clip, &inner);
  // The square of the inner radius. A run is drawn only if both its ends are at least that far
  // from the centre, which keeps border colour out of the inside: radius 10 and width 3 give 49,
  // so a run may start 7 pixels from the centre on the middle row but not 6.
  const int64_t q = static_cast<int64_t>(outerR - width) * (outerR - width);
  auto ring = [&](int y, int x0, int x1) {
    const int64_t yy = static_cast<int64_t>(y - cy) * (y - cy);
    return yy + static_cast<int64_t>(x0 - cx) * (x0 - cx) >= q && yy + static_cast<int64_t>(x1 - cx) * (x1 - cx) >= q;
  };
  auto part = [&](int x0, int x1, int y) {
    x0 = std::max(x0, static_cast<int>(clip.left));
    x1 = std::min(x1, static_cast<int>(clip.right));
    if (x0 <= x1 && ring(y, x0, x1)) FillRows(x0, x1, y, brush.outline, 1, mode);
  };
  for (int y = outer.first; y <= outer.last; ++y) {
    const UiRowSpans::Span o = outer.rows[static_cast<size_t>(y)];
    if (SpanEmpty(o)) continue;
    const UiRowSpans::Span i = inner.rows[static_cast<size_t>(y)];
    // Rows that the inner sector does not reach are border from end to end, subject to the same
    // distance test.
    if (y < inner.first || y > inner.last || SpanEmpty(i)) {
      part(o.left, o.right, y);
      continue;
    }
    part(i.right + 1, o.right, y);
    part(o.left, i.left - 1, y);
  }
  if (!brush.Fills()) return;
  const UiBitmap* pattern = FillPattern(brush.fill);
  for (int y = inner.first; y <= inner.last; ++y) {
    const UiRowSpans::Span i = inner.rows[static_cast<size_t>(y)];
    if (SpanEmpty(i)) continue;
    const int x0 = std::max<int>(i.left, clip.left), x1 = std::min<int>(i.right, clip.right);
    if (x0 > x1) continue;
    // The tiles are aligned to multiples of 8 on the screen, not to the sector, so the pattern
    // runs on unbroken between rows and clips. Row 21 uses the tile at 16; a span from 13 starts
    // with the tile at 8 and takes 13 to 15 from it. The double remainder keeps this right for
    // negative coordinates.
    const int ty = y - ((y % 8) + 8) % 8;
    for (int tx = x0 - ((x0 % 8) + 8) % 8; tx <= x1; tx += 8) {
      const UiRect piece = UiRect::Of(std::max(tx, x0), y, std::min(tx + 7, x1), y);
      RenderBitmap(UiPoint{static_cast<int16_t>(tx), static_cast<int16_t>(ty)}, pattern, piece, kUiReplace);
    }
  }
}

void UiScreen::Arc(UiObject* object, int cx, int cy, int r, float start, float end, const Brush& brush, int width,
                   UiDrawMode mode) {
  if (!object || r < 1) return;
  r = std::min(r, kMaxRadius);
  // A pair such as 30 and -30 is read as the short way through 0: swapped and normalised it runs
  // from 330 to 30. Unswapped it would run from 30 to 330.
  if (start >= 0 && end < 0) std::swap(start, end);
  start = NormaliseAngle(start);
  end = NormaliseAngle(end);
  // A border so wide that half of it reaches the radius shrinks the arc to radius 1 and width 1:
  // radius 5 does so from width 10 on.
  if ((width >> 1) >= r) r = width = 1;
  const bool thin = width <= 1 && brush.flags == 0;
  ForEachArcClip(object, [&](const UiRect& clip) {
    if (thin) {
      ThinArc(clip, cx, cy, r, start, end, brush, mode);
    } else {
      WideArc(clip, cx, cy, r, start, end, brush, width, mode);
    }
    return true;
  });
}

const UiBitmap* UiScreen::FillPattern(int index) {
  static const uint8_t kRows[9][8] = {
      {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC}, {0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77},
      {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}, {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
      {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE}, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
      {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
  };
  static UiBitmap patterns[9];
  // The initialiser of a static runs once, before the first return, so later calls find the
  // bitmaps filled in.
  static const bool ready = [] {
    for (int i = 0; i < 9; ++i) patterns[i].Borrow(kRows[i], 8, 8);
    return true;
  }();
  (void)ready;
  // Any index is wrapped into the table: 9 gives 0 and -1 gives 8.
  return &patterns[((index % 9) + 9) % 9];
}
