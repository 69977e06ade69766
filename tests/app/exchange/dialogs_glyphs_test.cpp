// The dialogs' answers and text line, handheld names drawn with the glyphs, and the host pumps.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

#include "app/exchange/exchange_dialogs.h"
#include "app/startup/startup.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "apps/geometry/window/geo_animation_step.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/geometry/window/geo_window.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"
#include "app/exchange/host_pump.h"
#include "app/exchange/main_frame.h"
#include "app/model/item_kinds.h"

namespace { inline namespace TLX_UNITY_ID {

// Where the glyph library puts ink, as a set of points relative to the first glyph's corner.
class RecordingCanvas : public HhGlyphCanvas {
 public:
  void DrawGlyph(int x, int y, const uint8_t* bits, int width, int height) override {
    // Glyph rows are one bit per pixel, padded to whole bytes, with the leftmost pixel in the
    // highest bit. At width 10 the stride is 2, and column 9 is byte 1 shifted right by 6.
    const int stride = (width + 7) / 8;
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        if ((bits[row * stride + column / 8] >> (7 - column % 8)) & 1) ink.insert({x + column, y + row});
  }
  // A set, so a pixel drawn twice counts once, just as it would on screen.
  std::set<std::pair<int, int>> ink;
};

// Shifts the points so that the smallest x and y become 0, which compares shapes regardless of
// position: (5,7) and (6,9) become (0,0) and (1,2). An empty set stays empty.
std::set<std::pair<int, int>> Normalised(const std::set<std::pair<int, int>>& points) {
  int left = INT32_MAX;
  int top = INT32_MAX;
  for (auto [x, y] : points) {
    left = std::min(left, x);
    top = std::min(top, y);
  }
  std::set<std::pair<int, int>> out;
  for (auto [x, y] : points) out.insert({x - left, y - top});
  return out;
}

// Matches the colour exactly, so blended pixels do not count. QRect's right() and bottom() are the
// last pixels inside, hence <=, and the area should lie within the image.
std::set<std::pair<int, int>> InkOf(const QImage& image, const QRect& area, QColor ink) {
  std::set<std::pair<int, int>> points;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y) == ink) points.insert({x, y});
  return points;
}

// Dialogs and lines receive a pointer to this library, so each test declares the font first and
// thereby destroys it last.
class GlyphFont {
 public:
  GlyphFont() { library.Load("TBBasicFont.dll"); }
  HhFontLibrary library;
};

}}  // namespace

// The button gives 1 for overwrite, 2 for skip and 3 for cancel, and a ticked box adds 16:
// overwrite becomes 17 and skip 18. Cancel stays 3 even with the box ticked.
TEST(QuestionDialogTest, AnswersFollowTheButtonAndApplyToAll) {
  GlyphFont font;
  struct Case {
    int dialog;
    const char* button;
    bool applyToAll;
    int answer;
  };
  for (const Case& c : {Case{kDialogOverwrite, "overwrite", false, 1}, Case{kDialogOverwrite, "overwrite", true, 17},
                        Case{kDialogLocked, "skip", false, 2}, Case{kDialogReserved, "skip", true, 18},
                        Case{kDialogOverwrite, "cancel", true, 3}}) {
    ConflictQuestion question(nullptr, &font.library, c.dialog, "", "A");
    question.show();
    question.ApplyToAll()->setChecked(c.applyToAll);
    // Buttons are found by object name, not by caption, so the visible wording can change without
    // breaking the lookup.
    auto* button = question.findChild<QPushButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr) << c.button;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(question.Answer(), c.answer) << c.button << " " << c.applyToAll;
  }
  // The close box is cancel.
  ConflictQuestion question(nullptr, &font.library, kDialogOverwrite, "", "A");
  question.show();
  // Ticked on purpose: closing must give the plain 3 and not 3 plus the flag.
  question.ApplyToAll()->setChecked(true);
  question.close();
  EXPECT_EQ(question.Answer(), 3);
  // Only the overwrite question has Overwrite.
  ConflictQuestion locked(nullptr, &font.library, kDialogLocked, "", "A");
  // The button is absent altogether, not just hidden or disabled, since findChild would return
  // those too.
  EXPECT_EQ(locked.findChild<QPushButton*>(QStringLiteral("overwrite")), nullptr);
  EXPECT_EQ(locked.windowTitle(), QStringLiteral("Locked File"));
}

TEST(QuestionDialogTest, TitleSetWhileOpenChangesTheCaptionAtOnce) {
  GlyphFont font;
  ErrorDialog dialog(nullptr, &font.library, "Before", "Text");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Before"));
  dialog.show();
  // The caption is changed on a visible dialog and read back without running the event loop, so
  // the change cannot be left to a later event.
  dialog.SetTitle("While open");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("While open"));
}

TEST(HhTextLineTest, TextWiderThanTheLineStartsAtItsLeftEdge) {
  GlyphFont font;
  HhTextLine line(&font.library);
  line.resize(60, 20);
  // Two hundred letters cannot fit in 60 pixels, even at one pixel each.
  line.SetText(std::string(200, 'W'));
  const QImage image = line.grab().toImage();
  const QColor ink = line.palette().color(QPalette::WindowText);
  const auto points = InkOf(image, image.rect(), ink);
  // Without any ink, left would stay at INT32_MAX and the next check would fail with a misleading
  // number.
  ASSERT_FALSE(points.empty());
  int left = INT32_MAX;
  for (auto [x, y] : points) left = std::min(left, x);
  EXPECT_LE(left, 1);
  // Any handheld bytes (unknown codes draw the substitute box) stay inside the line.
  line.SetText(std::string("\xEE\xFF\x01\xEC", 4));
  // Asks for some ink in the right colour, so bytes without a glyph of their own must not leave
  // the line blank.
  EXPECT_FALSE(InkOf(line.grab().toImage(), QRect(0, 0, 60, 20), ink).empty());
}

TEST(HhTextLineTest, ALongMessageWrapsAndEveryGlyphShowsInsideItsDialog) {
  GlyphFont font;
  // 300 characters: words, a path longer than a line, and letters that reach below the line.
  std::string text = "Unable to open /home/someone/" + std::string(140, 'p') + "/jiggly.vtb: ";
  while (text.size() < 300) text += "gypsy quip ";
  text.resize(300);
  // Wrapping may drop blanks where a line breaks, so texts are compared without them. A lost,
  // doubled or reordered letter still shows.
  const std::string noBlanks = [&text] {
    std::string out;
    for (char c : text)
      if (c != ' ') out += c;
    return out;
  }();
  // The index matters below: kinds 0 and 1 hold the long text, kind 2 the short one. The makers
  // capture font and text by reference, so both must outlive the loop.
  const std::vector<std::function<std::unique_ptr<MessageDialog>()>> makers = {
      [&] { return std::make_unique<ErrorDialog>(nullptr, &font.library, "Error", text); },
      [&] { return std::make_unique<ConflictQuestion>(nullptr, &font.library, kDialogOverwrite, "", text); },
      [&] { return std::make_unique<ErrorDialog>(nullptr, &font.library, "Error", "Short"); },
  };
  for (size_t kind = 0; kind < makers.size(); ++kind) {
    std::unique_ptr<MessageDialog> dialog = makers[kind]();
    dialog->show();
    // Sizes are read after the window is exposed, when the layout has been applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    HhTextLine* line = dialog->TextLine();
    EXPECT_TRUE(dialog->rect().contains(line->geometry())) << kind;
    EXPECT_LE(dialog->width(), HhTextLine::kWrapWidth + 100) << kind;
    const std::vector<std::string> lines = line->Lines(line->width());
    // Every line takes a full LineHeight, so the product is the room needed; if it exceeded the
    // widget's height, the last lines would be cut off.
    EXPECT_LE(static_cast<int>(lines.size()) * line->LineHeight(), line->height()) << kind;
    std::string joined;
    size_t inkExpected = 0;
    for (const std::string& shown : lines) {
      int width = 0;
      int height = 0;
      font.library.MeasureText(shown, &width, &height);
      EXPECT_LE(width, line->width()) << kind << ": " << shown;
      EXPECT_LE(height, line->LineHeight()) << kind;
      // Each line is drawn again on its own with bounds far larger than the text, so nothing is
      // clipped and its ink is the full count. The lines can be added up because none is taller
      // than LineHeight, so they do not overlap on screen.
      RecordingCanvas alone;
      HhRect unbounded{0, 0, 100000, 1000};
      font.library.DrawText(shown.c_str(), &alone, &unbounded);
      inkExpected += alone.ink.size();
      for (char c : shown)
        if (c != ' ') joined += c;
    }
    // Joined again, the lines must give back the whole message, so no letter is lost at a break.
    EXPECT_EQ(joined, kind == 2 ? std::string("Short") : noBlanks) << kind;
    if (kind < 2) {
      // A long message that stayed on one line would make the wrapping checks pass without testing
      // anything.
      EXPECT_GT(lines.size(), 1u);
    }
    // Every pixel of every glyph is on screen: none cut at the right or at the bottom.
    const QImage image = line->grab().toImage();
    // Amounts of ink are compared, not positions, so the result does not depend on how the text is
    // aligned. A single clipped pixel makes the screen count too small.
    EXPECT_EQ(InkOf(image, image.rect(), line->palette().color(QPalette::WindowText)).size(), inkExpected) << kind;
  }
}

TEST(PlaceTreeGlyphTest, NodeNameIsPaintedWithTheHandheldGlyphs) {
  TLExchangeDocument document;
  document.RegularFont().Load("TBBasicFont.dll");
  // The item and the tree work with the document's own font, so the document is declared first and
  // outlives both.
  ItemHandle root(new TallyboxesRootItem(&document, &document.RegularFont(), std::string()));
  document.RegularFont().LoadUsedGlyphs();
  PlaceTree tree;
  tree.SetRoot(root);
  tree.resize(300, 100);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  // A selected row is normally painted in the highlighted text colour, while the search below
  // looks for the ordinary one. Both the selection and the current item are cleared before the
  // grab.
  tree.clearSelection();
  tree.setCurrentItem(nullptr);
  const QRect node = tree.visualItemRect(tree.NodeOf(root.get()));
  // The viewport is grabbed, not the tree, because visualItemRect gives viewport coordinates.
  const QImage image = tree.viewport()->grab().toImage();
  const QColor ink = tree.palette().color(QPalette::Text);

  RecordingCanvas expected;
  HhRect rect{0, 0, 1000, 100};
  document.RegularFont().DrawText(root->GetDisplayName().c_str(), &expected, &rect);
  // Two empty sets would compare equal, so the reference drawing must contain ink.
  ASSERT_FALSE(expected.ink.empty());
  // The tree paints the name at some offset within the row while the reference starts at the
  // origin, so both are shifted to their corner first.
  EXPECT_EQ(Normalised(InkOf(image, node, ink)), Normalised(expected.ink));
}

TEST(HostPumpTest, ReturnsAtOnceWhenNothingWaits) {
  QElapsedTimer timer;
  timer.start();
  // A hundred calls in under 1000 ms allow less than 10 ms each on average; a pump that waited for
  // an event to arrive would not get there.
  for (int i = 0; i < 100; ++i) HostPumpPendingMessages();
  EXPECT_LT(timer.elapsed(), 1000);
}

namespace { inline namespace TLX_UNITY_ID {

// Counts the releases actually delivered, which tells a held event from one that has gone through.
class ReleaseCounter : public QWidget {
 public:
  int releases = 0;

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

}}  // namespace

TEST(HostPumpTest, WhileTrackingAMouseReleaseIsHeldPastThePump) {
  ReleaseCounter widget;
  widget.resize(50, 50);
  widget.show();
  auto post = [&widget] {
    // Qt's queue takes ownership of a posted event, so it is allocated with new and not deleted
    // here.
    QCoreApplication::postEvent(&widget, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  };
  // While this flag is set the pump has to leave the release in the queue, so the count stays 0
  // after it.
  GeoAnimationStepFlag = 1;
  post();
  HostPumpPendingMessages();
  EXPECT_EQ(widget.releases, 0);
  GeoAnimationStepFlag = 0;
  // With the flag cleared, ordinary event processing delivers the held release. A count of exactly
  // 1 shows that it was neither lost nor repeated.
  QCoreApplication::processEvents();
  EXPECT_EQ(widget.releases, 1);
  // Without the flag the release goes through during the pump.
  post();
  HostPumpPendingMessages();
  EXPECT_EQ(widget.releases, 2);
}

namespace { inline namespace TLX_UNITY_ID {

// A view whose drawing (inside the window's animation step) has a left-button release arrive
// and runs the window system's pending pump, as a long computation does.
class PumpingViewport : public GeoViewport {
 public:
  explicit PumpingViewport(QWidget* target) : target_(target) {}
  void DrawCurve(GeoViewTransform&) override {
    // Acts once, and just inside an animation step. Setting posted before the pump keeps a drawing
    // started from within it from posting a second release.
    if (!GeoGetAnimationStepFlag() || posted) return;
    posted = true;
    QCoreApplication::postEvent(target_, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // Reaches HostPumpPendingMessages through the hook the test installs, so the release gets its
    // chance to arrive in the middle of the drawing.
    UiPumpPendingMessages();
    // The cast is valid because the target handed in is a ReleaseCounter, although the constructor
    // accepts any QWidget.
    releasesInStep = static_cast<ReleaseCounter*>(target_)->releases;
  }
  // The clone shares the target but starts with posted false and its own results, so the test
  // reads them from the viewport it created itself.
  PumpingViewport* Clone() const override { return new PumpingViewport(target_); }
  bool posted = false;
  // Starts at -1 so that a drawing that did not get this far is not mistaken for one that saw 0
  // releases.
  int releasesInStep = -1;

 private:
  QWidget* target_;
};

}}  // namespace

TEST(HostPumpTest, AReleaseDuringTheGeometryWindowsAnimationStepWaitsForTheStep) {
  McsResetStore();
  ASSERT_EQ(McsFormat(), kMcsOk);
  StupResetState();
  StupResetFlags();
  ASSERT_TRUE(UiSystemStart(nullptr));
  InstallHandheldSoftware();
  // Connects the window system's pump to the host's. Without it the drawing's pump would not reach
  // the Qt queue and the release would seem held for the wrong reason.
  UiSetPendingPumpHook(&HostPumpPendingMessages);
  ReleaseCounter widget;
  widget.resize(50, 50);
  widget.show();
  {
    auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
    UiGetObjectManager()->Add(frame, false);
    auto* w = new GeoWindow(frame->OtherPaneRect(frame->Active()), frame, nullptr, false);
    frame->SetPaneWindow(frame->Active(), w, true);
    // A point driven along a segment.
    GeoDocument& doc = *w->Document();
    // Makes a point on the x axis and stores it in the document, returning the figure so that
    // others can be built on it.
    auto point = [&doc](int x) {
      GeoPoint p;
      p.SetXY(DecimalNumber(x), DecimalNumber(0));
      auto* f = new GeoPointFigure(p);
      doc.Store().AddFigure(f);
      return f;
    };
    GeoPointFigure* a = point(0);
    GeoPointFigure* b = point(4);
    auto* s = new GeoSegmentFigure(a, b);
    doc.Store().AddFigure(s);
    // Ties a point at x = 1 to the segment running from 0 to 4, which gives the animation
    // something to move.
    auto* item = new GeoRelation53(point(1), s, DecimalNumber(0), DecimalNumber(0), DecimalNumber(1));
    doc.Store().AddFigure(item);
    doc.EndEdit();
    doc.Animation().AddItem(item);
    auto* viewport = new PumpingViewport(&widget);
    // Replaced before the animation starts, so that the step's drawing goes through the pumping
    // viewport.
    w->Canvas()->SetViewport(viewport);
    w->RunAnimation(0);
    ASSERT_TRUE(w->AnimationRunning());
    // The timer message is built by hand and passed straight to the window, so the step has run in
    // full when Message returns and no real timer is waited for.
    UiMessage tick;
    tick.type = kUiMsgTimer;
    tick.data = GeoWindow::kAnimationTimer;
    tick.target = w;
    w->Message(tick);
    // If the drawing had not posted its release, the zero counts below would prove nothing.
    ASSERT_TRUE(viewport->posted);
    // Held while the step ran; the first pump after it delivers.
    EXPECT_EQ(viewport->releasesInStep, 0);
    // Checked again after the step: its end alone does not deliver the release, the next pump
    // does.
    EXPECT_EQ(widget.releases, 0);
    HostPumpPendingMessages();
    EXPECT_EQ(widget.releases, 1);
  }
  // The hook is taken out before the window system is reset, so the global pointer does not carry
  // over into later tests.
  UiSetPendingPumpHook(nullptr);
  UiResetSystem();
  StupResetState();
  McsResetStore();
}
