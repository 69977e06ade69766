// LcdScreen: the window system's concrete screen, a one-bit memory bitmap
// painted into a host window through LcdHost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/ui_screen.h"

// What the screen needs of the window that shows it. The toolkit owns this
// interface; the program that shows the screen implements it.
class LcdHost {
 public:
  virtual ~LcdHost() = default;
  // The client area's size in host pixels.
  virtual void ClientSize(int* width, int* height) const = 0;
  // Shows part of the screen's bitmap (rows top-down, stride bytes apart, 1
  // bit a pixel, most significant bit leftmost; bit 0 is palette entry 0) at
  // (offsetX + part.left, offsetY + part.top) of the client area.
  virtual void Present(const uint8_t* rows, int stride, int width, int height, const UiRect& part, int offsetX,
                       int offsetY) = 0;
};

// The zoom factor of every LcdScreen: 1, and nothing changes it.
extern const uint8_t LcdZoom;

class LcdScreen : public UiScreen {
 public:
  static constexpr uint32_t kKind = 2;

  // A screen of rect's size (left and top 0) shown on host, which may be
  // null (nothing is painted). The pixels start cleared.
  LcdScreen(LcdHost* host, const UiRect& rect);
  ~LcdScreen() override;

  void SetPixel(int x, int y, uint8_t colour, UiDrawMode mode) override;
  void CombinePixel(int x, int y, uint8_t colour, UiDrawMode mode) override;
  void BeginBitmapDrawing(UiObject* object, UiBitmap* bitmap) override;
  void BeginDraw(UiObject* object) override;
  void EndBitmapDrawing() override;
  void EndDraw() override;
  void SaveArea(UiSavedArea* area, UiRect* rect) override;
  void SetPalette(int count, const uint8_t* colours) override;
  void ResetPalette() override;
  // A 1-bit bitmap, all pixels 0; null for a zero size.
  UiBitmap* CreateBitmap(int width, int height) override;
  int TextWidth(const char* text, const UiFont* font, int limit) override;
  void RenderText(UiPoint origin, const char* text, UiTextColours colours, const UiFont* font, int limit,
                  const UiRect& clip) override;
  void RenderLine(int x0, int y0, int x1, int y1, const UiRect& clip, uint8_t colour, int width,
                  UiDrawMode mode) override;
  void RenderBitmap(UiPoint origin, const UiBitmap* bitmap, const UiRect& clip, UiDrawMode mode) override;
  void XorDottedRow(int x0, int x1, int y) override;
  void XorDottedColumn(int y0, int y1, int x) override;
  void MoveArea(UiObject* object, const UiRect& rect, int dx, int dy) override;
  void FillRows(int x0, int x1, int y, uint8_t colour, int rows, UiDrawMode mode) override;
  void FillColumns(int y0, int y1, int x, uint8_t colour, int columns, UiDrawMode mode) override;
  int GetPixel(int x, int y) override;

  // Paints the invalid part of the bitmap into the host.
  void Present();

  LcdHost* Host() const { return host_; }
  int HostOffsetX() const { return hostOffsetX_; }
  int HostOffsetY() const { return hostOffsetY_; }
  int Stride() const { return stride_; }
  // Row y of what is drawn now (the screen, or the bitmap drawn into).
  const uint8_t* Row(int y) const { return rows_[static_cast<size_t>(y)]; }
  // The screen's own pixels, whatever is being drawn into.
  const uint8_t* Pixels() const { return pixels_.data(); }
  int ScreenStride() const { return screenStride_; }
  // Red, green, blue of palette entry 0 and 1.
  const uint8_t* Palette() const { return palette_; }
  // Sets every pixel of the screen to colour (0 or any other value for 1).
  void Clear(uint8_t colour = 0);

 private:
  // Combines bits under mask of one byte by the mode; colour is 0 or 1.
  static uint8_t Combine(uint8_t byte, uint8_t mask, uint8_t colour, UiDrawMode mode);
  // Combines source bits under mask (bitmap operations).
  static uint8_t CombineSource(uint8_t byte, uint8_t mask, uint8_t source, UiDrawMode mode);
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < targetWidth_ && y < targetHeight_; }
  uint8_t* PixelByte(int x, int y) { return rows_[static_cast<size_t>(y)] + (x >> 3); }
  void DrawGlyph(int x, int originY, int width, const UiFont* range, int column, UiTextColours colours,
                 const UiRect& clip);

  LcdHost* host_ = nullptr;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t*> rows_;       // the rows drawn into
  std::vector<uint8_t*> savedRows_;  // the screen's own rows while drawing into a bitmap
  int stride_ = 0;
  int screenStride_ = 0;
  int targetWidth_ = 0;
  int targetHeight_ = 0;
  int hostOffsetX_ = 0;
  int hostOffsetY_ = 0;
  uint8_t palette_[6] = {255, 255, 255, 0, 0, 0};
  int paletteCount_ = 0;
};
