#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace krv {

// A colour as red, green and blue intensities, 0 to 255 each.
struct TColour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;

  friend bool operator==(const TColour&, const TColour&) = default;
};

// The colour of a hexadecimal RGB value written as 0xRRGGBB.
constexpr TColour Rgb(std::uint32_t rrggbb) {
  return TColour{static_cast<std::uint8_t>((rrggbb >> 16) & 0xFF),
                 static_cast<std::uint8_t>((rrggbb >> 8) & 0xFF),
                 static_cast<std::uint8_t>(rrggbb & 0xFF)};
}

enum class TPenStyle { Solid, Dash, Clear };
enum class TBrushStyle { Solid, Clear };

struct TPen {
  TColour Colour;
  int Width = 1;
  TPenStyle Style = TPenStyle::Solid;

  friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
  TColour Colour{255, 255, 255};
  TBrushStyle Style = TBrushStyle::Solid;

  friend bool operator==(const TBrush&, const TBrush&) = default;
};

// A font as the charts ask for it: a face name ("Arial", "Courier", "Courier New CE", "Arial CE",
// "MS Sans Serif"), a size in points on a 96-dpi screen, a colour and a style. The canvas
// behind decides which installed face stands in for the name.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;
  TColour Colour;
  bool Bold = false;
  bool Italic = false;

  friend bool operator==(const TFont&, const TFont&) = default;
};

struct TTextExtent {
  int Width = 0;
  int Height = 0;
};

// A rectangle of pixels: Left and Top are inside it, Right and Bottom just outside it, so a
// rectangle (0, 0, 10, 5) covers 10 by 5 pixels.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A pixel position of the client area.
struct TPoint {
  int X = 0;
  int Y = 0;

  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// The drawing surface every chart paints on: a pen for lines and outlines, a brush for fills
// and text backgrounds, a font for text, and the pen position for polylines. Coordinates are
// pixels of the window's client area, x to the right and y downward. The state setters take
// effect for the drawing calls that follow them.
class TCanvas {
 public:
  virtual ~TCanvas() = default;

  const TPen& Pen() const { return pen_; }
  const TBrush& Brush() const { return brush_; }
  const TFont& Font() const { return font_; }
  void SetPen(const TPen& pen) { pen_ = pen; }
  void SetBrush(const TBrush& brush) { brush_ = brush; }
  void SetFont(const TFont& font) { font_ = font; }

  void SetPenColour(TColour colour) { pen_.Colour = colour; }
  void SetPenWidth(int width) { pen_.Width = width; }
  void SetPenStyle(TPenStyle style) { pen_.Style = style; }
  void SetBrushColour(TColour colour) { brush_.Colour = colour; }
  void SetBrushStyle(TBrushStyle style) { brush_.Style = style; }

  // Moves the pen position without drawing.
  virtual void MoveTo(int x, int y) = 0;
  // Draws a line with the pen from the pen position to (x, y), which becomes the pen position;
  // the end pixel itself is left out, as the next segment starts there.
  virtual void LineTo(int x, int y) = 0;
  // The polyline through `points` with the pen: a move to the first point, then a line to each
  // following one. The same pixels as those calls; a canvas may draw it in one go.
  virtual void Polyline(std::span<const TPoint> points) {
    if (points.empty()) return;
    MoveTo(points.front().X, points.front().Y);
    for (const TPoint& point : points.subspan(1)) LineTo(point.X, point.Y);
  }
  // Fills the rectangle with the brush (nothing with a clear brush).
  virtual void FillRect(const TRect& rect) = 0;
  // Draws a one-pixel border just inside the rectangle in the brush colour.
  virtual void FrameRect(const TRect& rect) = 0;
  // Fills the rectangle with the brush and outlines it with the pen.
  virtual void Rectangle(const TRect& rect) = 0;
  // The ellipse inscribed in the rectangle, filled with the brush and outlined with the pen.
  virtual void Ellipse(const TRect& rect) = 0;
  // Writes text with its top left corner at (x, y) in the font; with a solid brush the text's
  // cell is first filled with the brush colour.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // The width and height of text's cell in the current font.
  virtual TTextExtent TextExtent(const std::string& text) = 0;

 private:
  TPen pen_;
  TBrush brush_;
  TFont font_;
};

}  // namespace krv
