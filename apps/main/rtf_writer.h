// RtfWriter: the lines of a history-type window as a Rich Text Format document, each line a
// left- or right-aligned paragraph holding a monochrome bitmap of the line as the handheld
// draws it, or text runs (subscript, superscript, symbol font, bold, Unicode escapes). The
// document goes to the host's clipboard under "Rich Text Format" or into a file. No command
// of the system starts an export; the writer stands ready for one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui_rect.h"

class LcdScreen;
class MathEntryBox;
class UiObject;
struct MbTextPiece;

class RtfWriter {
 public:
  static constexpr char kFormatName[] = "Rich Text Format";
  static constexpr char kDocumentStart[] =
      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial Unicode MS;\\f1\\fcharset2 Symbol;}}\\uc1 ";
  static constexpr char kGroupEnd[] = "}";
  static constexpr char kPlainParagraph[] = "\\pard\\plain\\f0\\fs24 ";
  static constexpr char kParagraphEnd[] = "\\par\n";
  static constexpr char kRightParagraph[] = "\\pard\\qr";
  static constexpr char kLeftAlign[] = "\\ql ";
  static constexpr char kBoldParagraph[] = "\\pard\\b ";
  static constexpr char kBoldEnd[] = "\\b0";
  static constexpr char kLinkPlaceholder[] = "<Geometry link>";
  static constexpr uint8_t kLinkLineType = 93;

  // zoom: 1 or 2 device pixels a screen pixel (other values are taken as 1); pictureMode:
  // lines given to WriteLine and WriteLinkLine as pictures; the resolutions in pixels per inch
  // (both non-zero: pictures carry their size in twips).
  RtfWriter(int zoom, int pictureMode, int horizontalResolution, int verticalResolution);

  // A history line (kind 1 a result, right-aligned) as a picture paragraph.
  void WriteHistoryLine(MathEntryBox* line);
  // A line as a picture in picture mode, else as text runs.
  void WriteLine(MathEntryBox* line);
  // A geometry-link line (type 93): a picture, or the placeholder text and the picture.
  void WriteLinkLine(UiObject* line);
  // A plain paragraph of text runs.
  void WriteRuns(const std::vector<MbTextPiece>& runs);
  // Draws object into a temporary screen and writes it as a picture paragraph. The object is
  // taken over: it goes with the temporary container.
  void WriteObjectPicture(UiObject* object);
  // The picture paragraph of the screen's area from topLeft to bottomRight.
  void WritePicture(const LcdScreen& screen, UiPoint topLeft, UiPoint bottomRight);
  // A metafile picture paragraph of ready metafile bytes.
  void WriteMetafilePicture(const uint8_t* data, int width, int height, int length);
  // Ends the document and hands it to the host's clipboard; false when nobody took it.
  bool PutOnClipboard();
  // Writes the document built so far into a file: a temporary file beside it renamed over it
  // only when complete, so that a failed export leaves an earlier file whole. False on failure.
  bool SaveToFile(const std::string& path) const;

  // The appenders of the constant texts and runs.
  void BeginPlainParagraph() { text_ += kPlainParagraph; }
  void EndParagraph() { text_ += kParagraphEnd; }
  void AlignRight() { text_ += kRightParagraph; }
  void AlignLeft() { text_ += kLeftAlign; }
  void BeginBold() { text_ += kBoldParagraph; }
  void EndBold() { text_ += kBoldEnd; }
  void AppendSubscript(const std::string& text);
  void AppendSuperscript(const std::string& text);
  void AppendSmall(const std::string& text);
  void AppendSymbol(const std::string& text);
  // Every UTF-16 unit of the handheld text as "\u" unit "?".
  void AppendUnicode(const std::string& handheldText);
  void AppendUnit(uint16_t unit);

  const std::string& Text() const { return text_; }
  int Zoom() const { return zoom_; }
  void SetLayoutWidth(int width) { layoutWidth_ = width; }
  int LayoutWidth() const { return layoutWidth_; }

 private:
  void AlignByKind(int kind);
  void WriteLineCopy(MathEntryBox* line);
  void AppendHex(const uint8_t* bytes, size_t count);

  std::string text_;
  int zoom_;
  int pictureMode_;
  int layoutWidth_ = 0;
  int horizontalResolution_;
  int verticalResolution_;
};
