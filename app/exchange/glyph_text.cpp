// Handheld glyphs onto Qt painters.
#include "app/exchange/glyph_text.h"

#include <unordered_map>

#include <QFontMetrics>
#include <QPainter>

#include "app/handheld/handheld_image.h"
#include "numtext/mbunicode.h"

void QtGlyphCanvas::DrawGlyph(int x, int y, const uint8_t* bits, int width, int height) {
  QImage image = HandheldRowsToImage(bits, (width + 7) / 8, width, height, qRgb(255, 255, 255), qRgb(0, 0, 0));
  if (image.isNull()) return;
  // Ink where the glyph is black, nothing elsewhere, so selection colours show through.
  QImage glyph(width, height, QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::transparent);
  const QRgb ink = ink_.rgba();
  for (int row = 0; row < height; ++row) {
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

namespace {

// Every handheld character that shows as one UTF-16 unit, by that unit; single bytes first, so
// that a character with a one-byte and a two-byte form gets the shorter one.
const std::unordered_map<char16_t, std::string>& ReverseCharacterMap() {
  static const std::unordered_map<char16_t, std::string> map = [] {
    std::unordered_map<char16_t, std::string> made;
    auto add = [&made](std::string bytes) {
      const std::u16string wide = MbTextConverter::ToWide(bytes.data(), static_cast<int>(bytes.size()));
      if (wide.size() == 1) made.emplace(wide[0], std::move(bytes));
    };
    for (int byte = 1; byte < 0x100; ++byte) {
      if (byte < 0xEC || byte > 0xEE) add(std::string(1, static_cast<char>(byte)));
    }
    for (int lead = 0xEC; lead <= 0xEE; ++lead) {
      for (int second = 1; second < 0x100; ++second)
        add(std::string{static_cast<char>(lead), static_cast<char>(second)});
    }
    return made;
  }();
  return map;
}

}  // namespace

std::string QStringToHandheld(const QString& text) {
  const auto& map = ReverseCharacterMap();
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) {
    auto found = map.find(c.unicode());
    out += found == map.end() ? std::string("?") : found->second;
  }
  return out;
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
  painter.setClipRect(rect, Qt::IntersectClip);
  QtGlyphCanvas canvas(&painter, ink);
  HhRect target{rect.left(), rect.top() + std::max(0, (rect.height() - height) / 2), rect.left() + rect.width(),
                rect.top() + rect.height()};
  glyphs->DrawText(text.c_str(), &canvas, &target);
  painter.restore();
}
