// The rich-text export of a history-type window's lines.
#include "apps/main/rtf_writer.h"

#include <memory>

#include "apps/main/history_window.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "numtext/mbunicode.h"
#include "platform/replace_file.h"
#include "ui/lcd_screen.h"
#include "ui/mb_string.h"
#include "ui/picture_export.h"
#include "ui/ui_message.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBitmapStart[] = "{\\pict\\dibitmap0\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes";
constexpr char kMetafileStart[] = "{\\pict\\wmetafile8";
constexpr char kPalette[] = "00000000FFFFFF00";
constexpr int kTwipsPerInch = 1440;

// Bitmap rows are padded to whole 4-byte words, so a width in bits goes up to the next multiple of
// 32: 32 stays 32 and 33 becomes 64.
int RoundUp32(int width) { return (width + 31) / 32 * 32; }

// The bitmap header stores its numbers lowest byte first, so 40 in 4 bytes gives 28 00 00 00 in
// hex. The count may be at most 4, as a longer shift of a 32-bit value is undefined.
void PutLe(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Whether the screen's pixel is drawn; outside the screen nothing is.
bool Drawn(const LcdScreen& screen, int x, int y) {
  const UiRect& r = screen.ScreenRect();
  // The right and bottom edges are inclusive and the stride counts bytes. This test must come
  // before the row is read, because WritePicture also asks for padding bits, which can lie past
  // the screen's edge.
  if (x < 0 || y < 0 || x > r.right || y > r.bottom || x >= screen.Stride() * 8) return false;
  // The leftmost pixel is the highest bit: x = 10 looks at byte 1 with the mask 0x20.
  return (screen.Row(y)[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// Drops the queued messages of one object.
class TargetMatcher : public UiMessageMatcher {
 public:
  explicit TargetMatcher(const UiObject* target) : target_(target) {}
  bool Matches(const UiMessage& m) const override { return m.target == target_; }

 private:
  const UiObject* target_;
};

}  // namespace

RtfWriter::RtfWriter(int zoom, int pictureMode, int horizontalResolution, int verticalResolution)
    : text_(kDocumentStart),
      zoom_(zoom == 2 ? 2 : 1),
      pictureMode_(pictureMode),
      horizontalResolution_(horizontalResolution),
      verticalResolution_(verticalResolution) {}

// Left alignment is written out too, because paragraph settings carry over \par and a line after a
// result would otherwise stay on the right.
void RtfWriter::AlignByKind(int kind) {
  if (kind == HistoryWindow::kResultLine) {
    AlignRight();
  } else {
    AlignLeft();
  }
}

void RtfWriter::AppendSubscript(const std::string& text) { text_ += "\\sub " + text + "\\nosupersub"; }
void RtfWriter::AppendSuperscript(const std::string& text) { text_ += "\\super " + text + "\\nosupersub"; }
// The closing \fs24 puts back the size set by kPlainParagraph. RTF sizes are half points, so the
// text goes from 12 to 8 points and back.
void RtfWriter::AppendSmall(const std::string& text) { text_ += "\\vertalc\\fs16 " + text + "\\vertalt\\fs24 "; }
// The braces confine the change to font 1, so the text after the run is in the earlier font again.
void RtfWriter::AppendSymbol(const std::string& text) { text_ += "{\\f1 " + text + "}"; }

void RtfWriter::AppendUnit(uint16_t unit) { text_ += "\\u" + std::to_string(static_cast<unsigned>(unit)) + "?"; }

// Plain letters are escaped as well, so a brace or backslash in the text cannot act as RTF markup.
// A character outside the basic plane comes out as two escapes, one for each surrogate.
void RtfWriter::AppendUnicode(const std::string& handheldText) {
  const std::u16string wide = MbTextConverter::ToWide(handheldText.data(), static_cast<int>(handheldText.size()));
  for (char16_t unit : wide) AppendUnit(static_cast<uint16_t>(unit));
}

void RtfWriter::AppendHex(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    text_ += kHexDigits[bytes[i] >> 4];
    text_ += kHexDigits[bytes[i] & 15];
  }
}

void RtfWriter::WriteRuns(const std::vector<MbTextPiece>& runs) {
  BeginPlainParagraph();
  for (const MbTextPiece& run : runs) {
    switch (run.kind) {
      case kPieceSubscript: AppendSubscript(run.text); break;
      case kPieceSuperscript: AppendSuperscript(run.text); break;
      case kPieceSmall: AppendSmall(run.text); break;
      case kPieceSymbol: AppendSymbol(run.text); break;
      // Kind 6 is a line break within the runs. The next run starts a new paragraph with the same
      // settings, as \par does not reset them.
      case 6: EndParagraph(); break;
      case kPieceBoldOn: BeginBold(); break;
      case kPieceBoldOff: EndBold(); break;
      default: AppendUnicode(run.text); break;
    }
  }
  EndParagraph();
}

// Works on a clone because WriteObjectPicture consumes what it is given, while the line itself
// must stay in its window. Without a line or a clone nothing is written.
void RtfWriter::WriteLineCopy(MathEntryBox* line) {
  MathEntryBox* copy = line ? line->Clone() : nullptr;
  if (!copy) return;
  // A layout width of 0 keeps the line's own width. The right edge is inclusive, so 159 makes the
  // copy 160 pixels wide.
  if (layoutWidth_ > 0) {
    UiRect r = copy->realRect;
    r.right = static_cast<int16_t>(r.left + layoutWidth_);
    copy->Resize(r);
  }
  // Messages already queued for the copy or its control are dropped here, since WriteObjectPicture
  // starts by processing the queue.
  if (MessageQueue* q = UiGetMessageQueue()) {
    q->PurgeMatching(TargetMatcher(copy->GetControl()));
    q->PurgeMatching(TargetMatcher(copy));
  }
  WriteObjectPicture(copy);
}

void RtfWriter::WriteHistoryLine(MathEntryBox* line) {
  if (!line) return;
  AlignByKind(HistoryWindow::LineKind(line));
  WriteLineCopy(line);
}

void RtfWriter::WriteLine(MathEntryBox* line) {
  if (!line) return;
  AlignByKind(HistoryWindow::LineKind(line));
  if (pictureMode_) {
    WriteLineCopy(line);
    return;
  }
  MbString text;
  MathEditControlGetText(HistoryWindow::FieldOf(line), &text);
  static const CharReplacementMapAnsi map;
  WriteRuns(map.Split(text));
}

void RtfWriter::WriteLinkLine(UiObject* line) {
  // Both the type number and the class must fit; a line that fails either test writes nothing.
  auto* link = line && line->type == kLinkLineType ? dynamic_cast<MathResultLine*>(line) : nullptr;
  if (!link) return;
  if (!pictureMode_) {
    BeginPlainParagraph();
    text_ += kLinkPlaceholder;
    EndParagraph();
  }
  if (MathResultBox* copy = link->Clone()) WriteObjectPicture(copy);
}

void RtfWriter::WriteObjectPicture(UiObject* object) {
  if (!object) return;
  MessageQueue* queue = UiGetMessageQueue();
  // Handled before the rectangle is read and while the real screen is still current, so that these
  // messages neither change the measured size later nor draw into the temporary screen.
  if (queue) queue->ProcessPending();
  const UiRect rect = object->realRect;
  const UiObject* above = NearestChildAbove(object);
  // A child reaching above its parent gets a rows of room at the top. With the object at rows 50
  // to 69 and the child's top at 46, a is 4: the object moves to row 4 and the area covers rows 0
  // to 23.
  const int a = above ? rect.top - above->realRect.top : 0;
  object->MoveBy(-rect.left, a - rect.top);
  const UiRect area = UiRect::Of(0, 0, rect.right - rect.left, a + rect.bottom - rect.top);
  std::unique_ptr<UiObject> container(new UiObject(area));
  const int width = RoundUp32(area.right + 1);
  auto screen = std::make_unique<DesktopLcdScreen>(UiRect::Of(0, 0, width - 1, area.bottom));
  UiScreen* previous = UiGetScreen();
  UiSetScreen(screen.get());
  // Visible and a top-level object of its own, so that it has the viewport drawing needs.
  container->status |= kUiVisible | kUiTopLevel;
  container->Add(object, false);
  // A copy that never was on the screen: shown with its children, as an added window would be.
  UiMessage show;
  show.type = kUiMsgShow;
  show.target = object;
  object->Message(show);
  screen->Invalidate(area);
  screen->RebuildViewports(container.get());
  screen->BeginDraw(container.get());
  screen->Clear(0);
  container->Draw();
  screen->EndDraw();
  WritePicture(*screen, UiPoint{0, 0}, UiPoint{area.right, area.bottom});
  // Messages for the object must go before the container is deleted together with it; the
  // ProcessPending below would otherwise deliver them to freed memory. The viewports are released
  // while the container still exists.
  if (queue) queue->PurgeMatching(TargetMatcher(object));
  screen->FreeViewports(container.get());
  container.reset();
  // The real screen first: what the pending messages draw belongs there, not on the copy's.
  UiSetScreen(previous);
  if (queue) queue->ProcessPending();
}

void RtfWriter::WritePicture(const LcdScreen& screen, UiPoint topLeft, UiPoint bottomRight) {
  const int areaWidth = bottomRight.x - topLeft.x + 1;
  const int areaHeight = bottomRight.y - topLeft.y + 1;
  // Both corners belong to the area, hence the + 1 above. An empty area writes nothing, not even a
  // paragraph end.
  if (areaWidth <= 0 || areaHeight <= 0) return;
  const int w = areaWidth * zoom_;
  const int h = areaHeight * zoom_;
  // An area 100 pixels wide at zoom 2 gives w = 200, padded to 224 bits, so 28 bytes a row.
  const int rowBytes = RoundUp32(w) / 8;
  text_ += kBitmapStart;
  text_ += std::to_string(rowBytes);
  text_ += "\\picw" + std::to_string(w) + "\\pich" + std::to_string(h);
  if (horizontalResolution_ && verticalResolution_) {
    // 200 device pixels at 96 per inch make 200 * 1440 / 96 = 3000 twips.
    text_ += "\\picwgoal" + std::to_string(w * kTwipsPerInch / horizontalResolution_);
    text_ += "\\pichgoal" + std::to_string(h * kTwipsPerInch / verticalResolution_);
  }
  // The space ends the last control word; without it the first hex digits would be read as part of
  // its number.
  text_ += " ";
  // The 40-byte bitmap header: its size, width, height, one plane, one bit a pixel, then six zero
  // fields, the first of which means uncompressed.
  std::vector<uint8_t> header;
  PutLe(&header, 40, 4);
  PutLe(&header, static_cast<uint32_t>(w), 4);
  PutLe(&header, static_cast<uint32_t>(h), 4);
  PutLe(&header, 1, 2);
  PutLe(&header, 1, 2);
  for (int i = 0; i < 6; ++i) PutLe(&header, 0, 4);
  AppendHex(header.data(), header.size());
  text_ += kPalette;
  // The device row: every bit of the screen row inverted (drawn is black, 0), each screen
  // pixel zoom bits wide; the bits past the area are the screen's own, undrawn past its edge.
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  // A positive height in the header means that the bottom row comes first.
  for (int n = areaHeight - 1; n >= 0; --n) {
    for (int b = 0; b < rowBytes; ++b) {
      // Dividing by the zoom gives neighbouring bits the same screen pixel: at zoom 2, byte 1 bit
      // 3 is device pixel 11 and screen column 5.
      uint8_t byte = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (!Drawn(screen, topLeft.x + (b * 8 + bit) / zoom_, topLeft.y + n)) byte |= static_cast<uint8_t>(0x80 >> bit);
      row[static_cast<size_t>(b)] = byte;
    }
    // Repeating the finished row does the vertical zoom and brings the row count to h.
    for (int copy = 0; copy < zoom_; ++copy) AppendHex(row.data(), row.size());
  }
  text_ += kGroupEnd;
  EndParagraph();
}

void RtfWriter::WriteMetafilePicture(const uint8_t* data, int width, int height, int length) {
  text_ += kMetafileStart;
  text_ += "\\picw" + std::to_string(width) + "\\pich" + std::to_string(height) + " ";
  if (data && length > 0) AppendHex(data, static_cast<size_t>(length));
  text_ += kGroupEnd;
  EndParagraph();
}

bool RtfWriter::PutOnClipboard() {
  // Closes the group opened by kDocumentStart, so text appended later would fall outside the
  // document.
  text_ += kGroupEnd;
  return UiPutOnHostClipboard(text_, kFormatName);
}

bool RtfWriter::SaveToFile(const std::string& path) const {
  FileReplacement file;
  if (!file.Begin(path)) return false;
  if (!file.Write(text_.data(), text_.size())) return false;
  return file.Commit();
}

void HistoryWindow::WriteRichText(RtfWriter* writer) {
  if (!writer) return;
  for (MathEntryBox* line : lines_) writer->WriteHistoryLine(line);
}
