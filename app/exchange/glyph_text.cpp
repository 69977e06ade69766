// Handheld glyphs onto Qt painters.
#include "app/exchange/glyph_text.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/handheld/handheld_image.h"
#include "app/model/home_folder.h"
#include "numtext/mbunicode.h"

// Draws and measures handheld text through Qt. With a glyph library, PaintHandheldText gives the
// library a QtGlyphCanvas, whose DrawGlyph puts a bitmap on the painter; without one, the text is
// converted to Unicode and drawn in the painter's font. HandheldTextSize makes the same choice, so
// callers should give both functions the same library.
void QtGlyphCanvas::DrawGlyph(int x, int y, const uint8_t* bits, int width, int height) {
  // A row takes whole bytes: a glyph 10 pixels wide has (10 + 7) / 8 = 2 bytes a row.
  QImage image = HandheldRowsToImage(bits, (width + 7) / 8, width, height, qRgb(255, 255, 255), qRgb(0, 0, 0));
  if (image.isNull()) return;
  // Ink where the glyph is black, nothing elsewhere, so selection colours show through.
  QImage glyph(width, height, QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::transparent);
  const QRgb ink = ink_.rgba();
  for (int row = 0; row < height; ++row) {
    // The rows are read as 32-bit pixels, so the image from HandheldRowsToImage has to have that
    // depth.
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    auto* out = reinterpret_cast<QRgb*>(glyph.scanLine(row));
    for (int column = 0; column < width; ++column) {
      if (qRed(in[column]) == 0) out[column] = ink;
    }
  }
  painter_->drawImage(x, y, glyph);
}

QString HandheldToQString(const std::string& text) {
  const std::u16string wide = MbTextConverter::ToWide(text.c_str(), static_cast<int>(text.size()));
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

std::string QStringToHandheld(const QString& text) {
  // The same reverse mapping as host names take.
  return ExchangeHostDisplayText(text.toUtf8().toStdString());
}

QSize HandheldTextSize(const HhFontLibrary* glyphs, const std::string& text, const QFontMetrics& metrics) {
  if (!glyphs) return metrics.size(Qt::TextSingleLine, HandheldToQString(text));
  int width = 0;
  int height = 0;
  glyphs->MeasureText(text, &width, &height);
  return QSize(width, height);
}

void PaintHandheldText(QPainter& painter, const HhFontLibrary* glyphs, const std::string& text, const QRect& rect,
                       QColor ink) {
  if (!glyphs) {
    painter.save();
    painter.setPen(ink);
    const QString shown = painter.fontMetrics().elidedText(HandheldToQString(text), Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
    return;
  }
  int width = 0;
  int height = 0;
  glyphs->MeasureText(text, &width, &height);
  painter.save();
  // Intersecting keeps a clip the painter already had; restore brings that clip back.
  painter.setClipRect(rect, Qt::IntersectClip);
  QtGlyphCanvas canvas(&painter, ink);
  // Right and bottom lie one past the last pixel, which is why QRect::right(), one less, is not
  // used. A rect at top 10, 20 high, puts text 8 high at 10 + 6 = 16; text taller than the rect
  // starts at its top and is clipped below.
  HhRect target{rect.left(), rect.top() + std::max(0, (rect.height() - height) / 2), rect.left() + rect.width(),
                rect.top() + rect.height()};
  glyphs->DrawText(text.c_str(), &canvas, &target);
  painter.restore();
}
