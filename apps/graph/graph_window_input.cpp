// The graph window's pen and keys while an operation runs (pan and box by dragging, the
// sketches by pen, the trace and the choice of a graph), and the commands that start them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_program.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/view_drag.h"
#include "apps/graph/value_dialogs.h"
#include "numtext/decimal_builtin.h"
#include "storage/mcs_image.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/drag_edit_field.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
// Distance in pixels that one press of keys 606 to 609 pans the view while the window is idle.
constexpr int kPanStep = 12;
constexpr int kMarkerHalf = 6;
constexpr int kCrossHalf = 2;
constexpr int kTextFont = 18;
constexpr int kTextBytes = 100;
// The buffer is larger than kTextBytes, the limit handed to SysInputText, and the two must keep
// that order.
constexpr int kTextBuffer = 204;
constexpr uint16_t kLinkCommand = 3120;

// Operation states.
constexpr int kIdle = 0;
// The numbering is part of the logic: each state that waits for the pen is followed directly by
// its dragging state. HandlePointer moves between the two with ++ and --, and DragFeedback tests
// state - 1, so a new state must keep the pairs adjacent.
constexpr int kPanWaiting = 1;
constexpr int kPanDragging = 2;
constexpr int kBoxWaiting = 3;
constexpr int kBoxDragging = 4;
constexpr int kTracing = 5;
constexpr int kChoosing = 6;
constexpr int kLineFirst = 9;
constexpr int kLineFirstDrag = 10;
constexpr int kLineSecond = 11;
constexpr int kLineSecondDrag = 12;
constexpr int kPlotWaiting = 14;
constexpr int kPlotDragging = 15;
constexpr int kTextWaiting = 16;
constexpr int kTextDragging = 17;
constexpr int kCircleCentre = 18;
constexpr int kCircleCentreDrag = 19;
constexpr int kCircleRadius = 20;
constexpr int kCircleRadiusDrag = 21;
constexpr int kVerticalWaiting = 23;
constexpr int kVerticalDragging = 24;
constexpr int kHorizontalWaiting = 26;
constexpr int kHorizontalDragging = 27;
constexpr int kDistanceFirst = 32;
constexpr int kDistanceFirstDrag = 33;
constexpr int kDistanceSecond = 34;
constexpr int kDistanceSecondDrag = 35;
constexpr int kBusy = 37;

constexpr int kInverse = 3024;

// Holds the list of waiting states in which a pen press begins a drag. DragFeedback derives the
// dragging states from it, so a new pen operation has to be entered here once only.
bool PressAdvances(int state) {
  switch (state) {
    case kPanWaiting:
    case kBoxWaiting:
    case kLineFirst:
    case kLineSecond:
    case kPlotWaiting:
    case kTextWaiting:
    case kCircleCentre:
    case kCircleRadius:
    case kVerticalWaiting:
    case kHorizontalWaiting:
    case kDistanceFirst:
    case kDistanceSecond: return true;
    default: return false;
  }
}

// A state is a drag when the one before it waits for a press: kBoxDragging (4) gives 3,
// kBoxWaiting, hence true; kTracing (5) gives 4, which waits for nothing, hence false.
bool DragFeedback(int state) { return PressAdvances(state - 1); }

// The typed-value command of a sketch waiting for its first point.
uint16_t ValueCommandOf(int state) {
  // Only first points have a typed form. The states waiting for a second point are absent, and 0
  // stands for no command; HandleKey calls this just for the six states listed.
  switch (state) {
    case kLineFirst: return 3030;
    case kPlotWaiting: return 3029;
    case kCircleCentre: return 3031;
    case kVerticalWaiting: return 3032;
    case kHorizontalWaiting: return 3033;
    case kDistanceFirst: return 3034;
    default: return 0;
  }
}

UiPoint Pt(int x, int y) { return UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// Reads back the key that PostCommandWithKey stored at the start of the payload. The memcpy avoids
// any alignment demand on the payload bytes.
uint16_t PayloadKey(const UiMessage& m) {
  uint16_t key = 0;
  std::memcpy(&key, m.payload, sizeof key);
  return key;
}

// Queues a command instead of running it on the spot, so the key handler can return before the
// command ends the operation and opens its dialog. With no message queue the key is dropped.
void PostCommandWithKey(UiObject* target, uint16_t command, uint16_t key) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  // The message type is built from the command: 3030 gives 3030 * 16 + 136 = 48616. The result
  // must fit 16 bits, which holds for commands up to 4087. HandleKey recognises the link command
  // by the same formula.
  m.type = static_cast<uint16_t>(command * 16 + 136);
  m.data = command;
  m.target = target;
  std::memcpy(m.payload, &key, sizeof key);
  q->Push(m);
}

// Compares the stored bytes, not the numeric values, so two encodings of one number count as a
// change. The callers use it to skip a redraw when a pan or zoom left the window as it was.
bool SameView(const ViewWindowRecord& a, const ViewWindowRecord& b) {
  return std::memcmp(a.values, b.values, sizeof a.values) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The pen

int GraphWindow::HandlePointer(UiMessage& m) {
  // A press turns a waiting state into its drag, each move redraws the feedback, and a release or
  // leave carries the operation out or steps to its second point. The result is 0 on every path.
  if (!plotter || !canvas) return 0;
  const UiPoint pen = m.Point();
  const UiPoint o = canvas->Origin();
  const int width = canvas->clientRect.Width(), height = canvas->clientRect.Height();
  // The pen on the canvas: its columns and rows are the plot's.
  const int column = pen.x - o.x;
  const int row = pen.y - o.y;
  const bool inside = pen.x >= o.x && pen.x < o.x + width && pen.y >= o.y && pen.y < o.y + height;
  UiScreen* s = UiGetScreen();
  AppStatusBar* bar = StatusBar();
  // Puts back the pixels under the idle marker. It must run before the next SaveArea, or the old
  // marker would be saved as if it were part of the picture.
  const auto takeMarker = [&] {
    if (savedMarkerArea && markerShown && s) {
      s->Invalidate(savedMarkerArea->rect);
      s->BeginDraw(canvas);
      s->RestoreArea(canvas, savedMarkerArea, false);
      s->EndDraw();
    }
    markerShown = 0;
  };
  // HandleKey sets kBusy while it pans by key; pen messages arriving in that span are ignored so
  // they cannot start an operation halfway through.
  if (operationState == kBusy) return 0;
  // Pan, Box and the pen's sketches drag over the canvas: they end by the rule of view_drag.h
  // wherever the pen comes up, or where it left the canvas.
  const bool dragging = DragFeedback(operationState);
  if (m.type == kUiMsgPenDown) {
    if (dragging) {
      // The drag's release went elsewhere: the drag is dropped, the canvas drawn at rest
      // without its outline, and this press starts the drag again.
      --operationState;
      GraphRedrawObject(canvas);
    }
    // Pan and Box are anchored where the pen goes down, while the sketches take their first point
    // from the release. Setting firstPoint for every state would lose the stored first end when
    // the second point of a line is pressed.
    if (operationState == kPanWaiting || operationState == kBoxWaiting) firstPoint = secondPoint = Pt(column, row);
    // The step to the dragging state relies on the numbering, for example kLineFirst (9) to
    // kLineFirstDrag (10). A press while idle switches the bar to text mode instead, which enables
    // the coordinates and the marker below.
    if (PressAdvances(operationState)) ++operationState;
    else if (operationState == kIdle && bar) bar->EnterTextMode();
  }
  // A press comes through here too, after the state has advanced, so the feedback appears at once
  // and secondPoint is set even if the pen never moves.
  if (m.type == kUiMsgPenMove || m.type == kUiMsgPenDown) {
    if (operationState == kPanDragging && s) {
      // The view follows the pen: the canvas draws its layers moved by the pen's way from the
      // first point, as every later redraw does until the release pans the view itself.
      secondPoint = Pt(std::clamp(column, 0, width - 1), std::clamp(row, 0, height - 1));
      s->Invalidate(canvas->realRect);
      canvas->Draw();
    } else if (DragFeedback(operationState) && s) {
      // Repainting the canvas first wipes the outline of the previous move; without it the
      // outlines would pile up on the screen.
      canvas->Repaint();
      // The feedback goes onto the screen only, never into the layers.
      const int cx = std::clamp(column, 0, width - 1), cy = std::clamp(pen.y - o.y, 0, height - 1);
      const int fx = firstPoint.x, fy = firstPoint.y;
      const Brush ink{1, 1, 0};
      // The feedback's point is where the drag ends when the pen leaves the canvas.
      secondPoint = Pt(cx, cy);
      s->BeginDraw(canvas);
      switch (operationState) {
        case kBoxDragging:
          // The pen may move in any direction from the first corner, so min and max put the
          // corners in order before the rectangle is built.
          s->Rectangle(canvas, UiRect::Of(o.x + std::min(fx, cx), o.y + std::min(fy, cy), o.x + std::max(fx, cx),
                                          o.y + std::max(fy, cy)),
                       ink, 1, kUiReplace);
          break;
        case kLineSecondDrag:
          s->Line(canvas, o.x + fx, o.y + fy, o.x + cx, o.y + cy, ink, 1, kUiReplace);
          break;
        case kTextDragging:
          if (textPointer) {
            const UiFont* font = UiGetFont(kTextFont);
            const int h = s->TextHeight(textPointer, font);
            // The text is raised by its own height so that its lower edge, not its top, lies at
            // the pen.
            s->DrawText(canvas, Pt(o.x + cx, o.y + cy - h), textPointer, UiTextColours{1, 0, UiTextColours::kPaper},
                        font, -1);
          }
          break;
        case kCircleRadiusDrag: {
          const DecimalNumber* v = plotter->view.values;
          // A circle in view units is an ellipse in pixels when the two axes have different dot
          // sizes. With dots of 0.1 and 0.2 and the pen 30 columns and 20 rows away, rx is 3, ry
          // is 4 and the radius 5, so the half axes are 50 columns and 25 rows.
          const double rx = std::abs(cx - fx) * BcdToDouble(&v[kVwXDot]);
          const double ry = std::abs(cy - fy) * BcdToDouble(&v[kVwYDot]);
          const double radius = std::sqrt(rx * rx + ry * ry);
          const double ax = radius / BcdToDouble(&v[kVwXDot]), ay = radius / BcdToDouble(&v[kVwYDot]);
          // A dot size of zero makes the half axes infinite or NaN, and a huge value would not
          // convert to int. Such outlines, and those of four times the canvas size or more, are
          // not drawn; the drag itself goes on.
          if (std::isfinite(ax) && std::isfinite(ay) && ax < 4 * width && ay < 4 * height) {
            const int a = static_cast<int>(ax), b = static_cast<int>(ay);
            s->Ellipse(canvas, UiRect::Of(o.x + fx - a, o.y + fy - b, o.x + fx + a, o.y + fy + b), ink, 1, kUiReplace);
          }
          break;
        }
        case kVerticalDragging:
          s->Line(canvas, o.x + cx, o.y, o.x + cx, o.y + height - 1, ink, 1, kUiReplace);
          break;
        case kHorizontalDragging:
          s->Line(canvas, o.x, o.y + cy, o.x + width - 1, o.y + cy, ink, 1, kUiReplace);
          break;
        // The remaining drags place a single point, so they show a small cross reaching kCrossHalf
        // pixels each way from the pen.
        default:
          s->Line(canvas, o.x + cx - kCrossHalf, o.y + cy, o.x + cx + kCrossHalf, o.y + cy, ink, 1, kUiReplace);
          s->Line(canvas, o.x + cx, o.y + cy - kCrossHalf, o.x + cx, o.y + cy + kCrossHalf, ink, 1, kUiReplace);
          break;
      }
      s->EndDraw();
    }
    const bool penShown = bar && bar->InTextMode();
    if (penShown) bar->ShowPointerCoordinates(pen, this);
    takeMarker();
    bool changePending = false;
    {
      // The block ends the guard before any drawing starts. The bit is read and cleared on each
      // move or press, whether or not a marker follows, and a set bit holds back the marker for
      // this one message.
      McsChangeBitsGuard guard;
      changePending = McsTestAndClearAppChangeBit(kNumber) == 1;
    }
    if (operationState == kIdle && penShown && !changePending && inside && s) {
      // The saved area is allocated on first use and then reused for later markers.
      if (!savedMarkerArea) savedMarkerArea = new UiSavedArea;
      UiRect r = UiRect::Of(pen.x - kMarkerHalf, pen.y - kMarkerHalf, pen.x + kMarkerHalf, pen.y + kMarkerHalf);
      // The pixels are saved before the inverted rectangle is drawn, so takeMarker can restore the
      // clean picture.
      s->SaveArea(savedMarkerArea, &r);
      s->BeginDraw(canvas);
      s->Rectangle(canvas,
                   UiRect::Of(pen.x - kMarkerHalf, pen.y - kMarkerHalf, pen.x + kMarkerHalf, pen.y + kMarkerHalf),
                   Brush{1, 1, 0}, 1, kUiInvert);
      s->EndDraw();
      markerShown = 1;
    }
    return 0;
  }
  // A release, or the pen leaving the canvas: a leave carries no point and no release follows it.
  takeMarker();
  const bool leave = m.type == kUiMsgPenLeave;
  // At rest the bar shows the pen's position only while the pen is down on the canvas.
  if (!dragging && operationState != kIdle && (leave || !inside)) return 0;
  const UiPoint release = Pt(column, row);
  // A drag's end comes from ViewDragEnd, which gets a null release when the pen left the canvas
  // and secondPoint, the last clamped feedback point, to go by.
  const UiPoint at = dragging ? ViewDragEnd(leave ? nullptr : &release, secondPoint, width, height) : release;
  switch (operationState) {
    case kIdle:
      if (bar) bar->LeaveTextMode();
      break;
    case kPanDragging: {
      if (bar) bar->LeaveTextMode();
      // The state leaves kPanDragging before the view is panned, because the canvas draws its
      // layers shifted while that drag lasts and the new picture would be shifted as well.
      operationState = kIdle;
      ViewWindowRecord before = plotter->view;
      bool redrawn = false;
      // The view moves against the pen, and rows count downward while y grows upward. A drag from
      // (100, 50) to (130, 60) passes -30 and 10.
      if (plotter->PanByPixels(firstPoint.x - at.x, at.y - firstPoint.y, 0) == 0) {
        plotter->LoadViewWindow(nullptr, 0);
        // The plot is drawn again only if the reloaded window differs from the copy taken before
        // the pan. If Redraw reports a failure, RefreshView takes its place.
        if (!SameView(before, plotter->view)) {
          currentCommand = 0;
          redrawn = true;
          if (plotter->Redraw(1) != 0) plotter->RefreshView();
        }
      }
      // A pan that moved nothing puts the dragged picture back at rest.
      if (!redrawn) GraphRedrawObject(canvas);
      EndOperation(1);
      break;
    }
    case kBoxDragging: {
      if (bar) bar->LeaveTextMode();
      const ViewWindowRecord before = plotter->view;
      // A failed zoom, or one that leaves the window unchanged, skips the redraw; the operation
      // ends in either case.
      if (plotter->ZoomBox(firstPoint.x, firstPoint.y, at.x, at.y) == 0 && !SameView(before, plotter->view)) {
        currentCommand = 0;
        if (plotter->Redraw(1) != 0) plotter->RefreshView();
      }
      EndOperation(1);
      break;
    }
    case kLineFirstDrag:
      // The release fixes the first end and the window waits for a second press, which leaves
      // firstPoint alone.
      firstPoint = at;
      operationState = kLineSecond;
      break;
    case kCircleCentreDrag:
      firstPoint = at;
      operationState = kCircleRadius;
      break;
    case kPlotDragging:
      SketchPlotPoint(at.x, at.y, this, 0, 0);
      EndOperation(1);
      break;
    case kTextDragging:
      if (textPointer) GraphTextCommand(this, at.x, at.y, textPointer);
      EndOperation(1);
      break;
    // The line, circle and straight cases do not call EndOperation. HandleKey's kSketchLineDone
    // and its sister states still take Enter to show the kept equation, or Esc to clear it.
    case kLineSecondDrag:
      secondPoint = at;
      SketchPenLine(this, firstPoint, at);
      break;
    case kCircleRadiusDrag: {
      secondPoint = at;
      SketchPenCircle(this, firstPoint, at);
      break;
    }
    case kVerticalDragging:
    case kHorizontalDragging:
      firstPoint = at;
      // One helper serves both directions; the last argument is true for the vertical line.
      SketchPenStraight(this, at, operationState == kVerticalDragging);
      break;
    case kDistanceFirstDrag:
      SketchPenCross(this, at);
      firstPoint = at;
      operationState = kDistanceSecond;
      break;
    case kDistanceSecondDrag:
      SketchPenCross(this, at);
      secondPoint = at;
      // The cross at the second point is drawn first, then the distance is worked out from the two
      // pixel positions.
      SketchDistancePixels(firstPoint, at, this);
      operationState = kIdle;
      break;
    default:
      break;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Keys

void GraphWindow::ShowIntegralBounds() {
  const GraphTraceState* t = plotter ? plotter->trace : nullptr;
  UiScreen* s = UiGetScreen();
  if (!t || !canvas || !s) return;
  const int command = t->command;
  // Only these four commands belong to the choice of bounds. For 3070 and 3075 no bound is fixed
  // yet, so the repaint just clears old lines; 3071 and 3076 also draw the bounds.
  if (command != 3070 && command != 3071 && command != 3075 && command != 3076) return;
  canvas->Repaint();
  // Dotted lines on the screen only: the lower bound and the cursor choosing the upper one.
  const UiPoint o = canvas->Origin();
  const int height = canvas->clientRect.Height();
  const auto line = [&](int column) {
    // A bound can lie outside the plotted columns, for instance after the view has changed, and is
    // then left out.
    if (column < plotter->area.left || column > plotter->area.right) return;
    s->BeginDraw(canvas);
    // Drawing a one-pixel line on every second row makes the dotted line.
    for (int r = 0; r < height; r += 2) s->Line(canvas, o.x + column, o.y + r, o.x + column, o.y + r, Brush{1, 1, 0}, 1, kUiReplace);
    s->EndDraw();
  };
  if (command == 3071 || command == 3076) {
    int32_t first = 0;
    // The lower bound is kept as an x value and turned into a column of the present view each
    // time. When the cursor stands on that column, one line is enough.
    plotter->XToColumn(&first, t->lowerBound);
    line(first);
    if (t->cursorColumn != first) line(t->cursorColumn);
  }
  if (t->cursorHidden) plotter->PlaceTraceCursor(0);
}

// Called once a graph has been chosen. Commands 3069 and 3074 go on in kTracing, where the bounds
// are picked with the cursor; the others go to kAnalysisResult, whose keys step through the
// results. The state is set before RunAnalysis, and a result of 2 ends the operation.
void GraphWindow::StartAnalysis() {
  const GraphTraceState* t = plotter ? plotter->trace : nullptr;
  if (!t) {
    EndOperation(1);
    return;
  }
  const bool integral = t->command == 3069 || t->command == 3074;
  operationState = integral ? kTracing : kAnalysisResult;
  if (plotter->RunAnalysis(0) == 2) {
    EndOperation(1);
    return;
  }
  if (integral) ShowIntegralBounds();
}

// Routes a key by operationState. It returns 0 when the message is dealt with and -1 when the key
// is not used here. The link command arrives through the same method and carries no key, so key is
// -1 for it.
int GraphWindow::HandleKey(UiMessage& m) {
  if (!plotter) return -1;
  const bool link = m.type == kLinkCommand * 16 + 136;
  const int key = link ? -1 : m.data;
  switch (operationState) {
    case kTracing: {
      if (link) {
        const int command = plotter->trace ? plotter->trace->command : 0;
        // The link is followed only in traces started by 3009, 3010 or 3011; in any other trace it
        // is swallowed.
        if (command != 3009 && command != 3010 && command != 3011) return 0;
      }
      const int result = plotter->TraceHandleKey(m);
      if (result == 5) {
        // The display is ended while the trace still exists. The pointer is then cleared because
        // other methods test plotter->trace to learn whether a trace is running.
        plotter->EndTraceDisplay();
        delete plotter->trace;
        plotter->trace = nullptr;
        operationState = kIdle;
      } else if (result == 2) {
        EndOperation(1);
      } else if (result == 3) {
        // Result 3 differs from 2 only in that the view is refreshed before the operation ends.
        plotter->RefreshView();
        EndOperation(1);
      } else {
        // The moved cursor and its read-outs shown, then the bounds drawn over them.
        GraphRedrawObject(this);
        ShowIntegralBounds();
      }
      return 0;
    }
    case kChoosing: {
      if (link) return 0;
      GraphTraceState* t = plotter->trace;
      if (!t) {
        EndOperation(1);
        return 0;
      }
      // The inverse passes through kChoosing twice: first to pick the graph, then, with
      // pointerAtCorner set, to wait for this key. Keys other than Enter and Esc are refused in
      // the second stage.
      if (t->command == kInverse && t->pointerAtCorner) {
        // The inverse is drawn and its equation waits for EXE.
        if (key == kKeyEnter) {
          if (plotter->SketchInverse() != 0) plotter->RefreshView();
          EndOperation(0);
          return 0;
        }
        if (key == kKeyEsc) {
          SetEditText("");
          EndOperation(1);
          return 0;
        }
        return -1;
      }
      const int result = plotter->SelectionHandleKey(m);
      if (result == 2) {
        EndOperation(1);
      } else if (result == 5) {
        if (t->command == kInverse) {
          if (plotter->SketchInverse() != 0) plotter->RefreshView();
          // SketchInverse leaves pointerAtCorner set when it wants the Enter handled above, so the
          // operation is kept open in that case and ended otherwise.
          if (!(plotter->trace && plotter->trace->pointerAtCorner)) EndOperation(0);
        } else {
          StartAnalysis();
        }
      }
      return 0;
    }
    case kAnalysisResult:
    case kConicAnalysis: {
      if (link) return 0;
      const int result = operationState == kAnalysisResult ? plotter->AnalysisHandleKey(m) : ConicAnalysisKey(m);
      if (result == 2) {
        EndOperation(1);
      } else {
        // A step to the next result only sets the read-outs and moves the cursor: the window is
        // drawn again so that the user sees them, as after the menu's choice.
        GraphRedrawObject(this);
      }
      return 0;
    }
    case kModifyState:
    case kControllerState: {
      if (link) return 0;
      const int result = operationState == kModifyState ? plotter->ModifyHandleKey(m)
                                                         : plotter->GraphControllerHandleKey(m);
      // Result 3 refreshes the view and then ends the operation like 2; any other result leaves
      // the state as it is for the next key.
      if (result == 3) {
        currentCommand = 0;
        plotter->RefreshView();
      }
      if (result == 2 || result == 3) EndOperation(1);
      return 0;
    }
    case kLineFirst:
    case kPlotWaiting:
    case kCircleCentre:
    case kVerticalWaiting:
    case kHorizontalWaiting:
    case kDistanceFirst:
      if (link) return 0;
      if (key == kKeyEsc) {
        SetEditText("");
        EndOperation(1);
        return 0;
      }
      // A value may be typed instead of pointing. The key travels with the command to become the
      // dialog's starting key: in kCircleCentre it is posted with 3031, and HandleSketchCommand
      // takes it out again.
      if (IsTraceNeutralKey(key)) {
        PostCommandWithKey(this, ValueCommandOf(operationState), static_cast<uint16_t>(key));
        return 0;
      }
      return -1;
    case kSketchLineDone:
    case kSketchCircleDone:
    case kSketchVerticalDone:
    case kSketchHorizontalDone:
      if (link) return 0;
      if (key == kKeyEnter) {
        SketchShowKeptEquation(this, operationState);
        EndOperation(1);
        return 0;
      }
      if (key == kKeyEsc) {
        SetEditText("");
        EndOperation(1);
        return 0;
      }
      return -1;
    default:
      break;
  }
  // In the states not handled above, a link is reported as done without any effect.
  if (link) return 0;
  if (key == kKeyEsc) {
    SetEditText("");
    EndOperation(1);
    return 0;
  }
  if (operationState == kIdle && key >= 606 && key <= 609) {
    // Indexed by key - 606: 606 passes (0, 12), 607 (0, -12), 608 (-12, 0) and 609 (12, 0), in the
    // same signs as the pen's pan.
    static const int shifts[4][2] = {{0, kPanStep}, {0, -kPanStep}, {-kPanStep, 0}, {kPanStep, 0}};
    operationState = kBusy;
    // The window is loaded before the copy is taken, so the comparison after the pan starts from
    // the current values.
    plotter->LoadViewWindow(nullptr, 0);
    const ViewWindowRecord before = plotter->view;
    if (plotter->PanByPixels(shifts[key - 606][0], shifts[key - 606][1], 0) == 0) {
      plotter->LoadViewWindow(nullptr, 0);
      if (!SameView(before, plotter->view)) {
        currentCommand = 0;
        if (plotter->Redraw(1) != 0) plotter->RefreshView();
      }
    }
    // Reached whether the pan worked or not; otherwise the window would stay in kBusy and ignore
    // the pen.
    operationState = kIdle;
    return 0;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Commands

int GraphWindow::HandleSketchCommand(uint16_t command, UiMessage& m) {
  // Commands that merely show a title and wait for the pen are listed here with their message
  // number and first state. The switch runs first, so the table sees only commands without a case
  // of their own. The method returns -1 for a command found in neither.
  static const struct {
    uint16_t command;
    int title;
    int state;
  } kFirstStates[] = {{3015, 700, kPlotWaiting},      {3019, 698, kLineFirst},       {3021, 150, kTextWaiting},
                      {3025, 704, kCircleCentre},     {3027, 703, kVerticalWaiting}, {3028, 695, kHorizontalWaiting},
                      {3035, 115, kBoxWaiting},       {3073, 705, kDistanceFirst}};
  switch (command) {
    case 3008:
    case 3009:
    case 3010:
    case 3011: {
      if (command == 3010) HandleCommand(3111, m);
      EndOperation(1);
      // The previous operation has already been ended at this point, so with no functions the
      // command simply leaves nothing running.
      if (plotter->functionCount == 0) return 0;
      // The state is set before StartTrace; if that fails, EndOperation undoes it.
      operationState = kTracing;
      if (plotter->StartTrace(command, -1) != 0) EndOperation(1);
      else GraphRedrawObject(this);  // the cursor and its read-outs shown
      return 0;
    }
    case 3012:
      EndOperation(0);
      ShowTitle(MsgGetText(1180));
      operationState = kPanWaiting;
      return 0;
    case 3022:
    case 3023:
    case kInverse: {
      EndOperation(0);
      operationState = command == kInverse ? kChoosing : kTracing;
      const int result = plotter->StartSketch(command);
      // Result 5 means a graph is already chosen, so the inverse is drawn at once, just as
      // HandleKey does after a selection. For the other commands any non-zero result ends the
      // operation.
      if (command == kInverse && result == 5) {
        if (plotter->SketchInverse() != 0) plotter->RefreshView();
        if (!(plotter->trace && plotter->trace->pointerAtCorner)) EndOperation(0);
      } else if (result != 0) {
        EndOperation(1);
      }
      return 0;
    }
    case 3029: {
      const uint16_t key = PayloadKey(m);
      EndOperation(0);
      DecimalNumber x{}, y{};
      auto* d = new ValueDialog(MsgGetText(86), MsgGetText(157), &x, MsgGetText(158), &y, false, false, key);
      // The operation was ended before the dialog opened, so a cancelled dialog leaves no waiting
      // state behind.
      if (GraphRunDialog(d) != ValueDialog::kOkId) return 0;
      if (const int code = SketchPlotAt(x, y, this, 1, 0)) SysShowError(code, 0);
      return 0;
    }
    case 3030:
    case 3031:
    case 3034: {
      const uint16_t key = PayloadKey(m);
      EndOperation(0);
      DecimalNumber v[4] = {};
      // The circle takes three numbers, the line and the distance four; the array has room for the
      // larger case.
      if (GraphRunDialog(new EnterValueDialog(command == 3031 ? 3 : 4, v, key)) != ValueDialog::kOkId) return 0;
      int code = 0;
      if (command == 3030) {
        code = SketchDrawLine(v[0], v[1], v[2], v[3], this, 1);
      } else if (command == 3031) {
        code = SketchDrawCircle(v[0], v[1], v[2], this, 1);
      } else {
        code = SketchDrawDistance(v[0], v[1], v[2], v[3], this, 1);
        if (code == 0) ShowTitle(MsgGetText(705));
      }
      if (code) SysShowError(code, 0);
      return 0;
    }
    case 3032:
    case 3033: {
      const uint16_t key = PayloadKey(m);
      EndOperation(0);
      DecimalNumber v{};
      // The vertical line asks for its value with the same label as the first field of command
      // 3029, the horizontal line with that of the second.
      auto* d = new ValueDialog(MsgGetText(86), MsgGetText(command == 3032 ? 157 : 158), &v, key);
      if (GraphRunDialog(d) != ValueDialog::kOkId) return 0;
      const int code = command == 3032 ? SketchDrawVertical(v, this, 1) : SketchDrawHorizontal(v, this, 1);
      if (code) SysShowError(code, 0);
      return 0;
    }
    case kLinkCommand:
      if (operationState == kTracing) HandleKey(m);
      return 0;
    default:
      break;
  }
  for (const auto& entry : kFirstStates) {
    if (entry.command != command) continue;
    EndOperation(0);
    if (command == 3021) {
      // The text waits in a buffer of its own until the pen places it.
      std::unique_ptr<char[]> text(new char[kTextBuffer]());
      // A cancelled or empty text returns before the state is set, and the unique_ptr frees the
      // buffer. The buffer starts zero-filled, so the test of its first byte is valid even if
      // nothing was written.
      if (SysInputText(MsgGetText(893), text.get(), kTextBytes, 0) != kSysBoxOk || text[0] == 0) return 0;
      // From here textPointer holds the buffer, which the pen code previews during the drag and
      // places on release.
      textPointer = text.release();
    }
    ShowTitle(MsgGetText(entry.title));
    operationState = entry.state;
    return 0;
  }
  return -1;
}
