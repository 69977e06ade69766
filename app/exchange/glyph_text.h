// Handheld text drawn with the handheld glyphs onto a QPainter.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <string>

#include "numtext/hh_font.h"

class QPainter;

// The glyph canvas over a QPainter: each 1-bit glyph becomes an image whose paper is
// transparent and whose ink is the pen's colour, drawn at x, y.
class QtGlyphCanvas : public HhGlyphCanvas {
 public:
  QtGlyphCanvas(QPainter* painter, QColor ink) : painter_(painter), ink_(ink) {}
  void DrawGlyph(int x, int y, const uint8_t* bits, int width, int height) override;

 private:
  QPainter* painter_;
  QColor ink_;
};

// Draws text from the left edge of rect, centred vertically, ending with the truncation sign
// when it is wider. Without a glyph library, the Unicode form is drawn with the painter's font.
void PaintHandheldText(QPainter& painter, const HhFontLibrary* glyphs, const std::string& text, const QRect& rect,
                       QColor ink);
// The size the text takes (glyph width and height; the painter font's without a library).
QSize HandheldTextSize(const HhFontLibrary* glyphs, const std::string& text, const QFontMetrics& metrics);
// Handheld text as Unicode for widgets that show plain text.
QString HandheldToQString(const std::string& text);
// Unicode from an edit field back to handheld text: each character becomes the handheld
// character that shows as it; one that none shows as becomes '?'.
std::string QStringToHandheld(const QString& text);
