#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace krv {

// A colour as red, green and blue intensities, 0 to 255 each.
struct RgbColour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;

  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

// The colour of a hexadecimal RGB value written as 0xRRGGBB.
constexpr RgbColour Rgb(std::uint32_t rrggbb) {
  return RgbColour{static_cast<std::uint8_t>((rrggbb >> 16) & 0xFF),
                 static_cast<std::uint8_t>((rrggbb >> 8) & 0xFF),
                 static_cast<std::uint8_t>(rrggbb & 0xFF)};
}

enum class PenStyle { Solid, Dash, Clear };
enum class BrushStyle { Solid, Clear };

struct Pen {
  RgbColour Colour;
  int Width = 1;
  PenStyle Style = PenStyle::Solid;

  friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
  RgbColour Colour{255, 255, 255};
  BrushStyle Style = BrushStyle::Solid;

  friend bool operator==(const Brush&, const Brush&) = default;
};

// A font as the charts ask for it: a face name ("Arial", "Courier", "Courier New CE", "Arial CE",
// "MS Sans Serif"), a size in points on a 96-dpi screen, a colour and a style. The canvas
// behind decides which installed face stands in for the name.
struct Font {
  std::string Name = "MS Sans Serif";
  int Size = 8;
  RgbColour Colour;
  bool Bold = false;
  bool Italic = false;

  friend bool operator==(const Font&, const Font&) = default;
};

struct TextExtent {
  int Width = 0;
  int Height = 0;
};

// A rectangle of pixels: Left and Top are inside it, Right and Bottom just outside it, so a
// rectangle (0, 0, 10, 5) covers 10 by 5 pixels.
struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A pixel position of the client area.
struct Point {
  int X = 0;
  int Y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

// The drawing surface every chart paints on: a pen for lines and outlines, a brush for fills
// and text backgrounds, a font for text, and the pen position for polylines. Coordinates are
// pixels of the window's client area, x to the right and y downward. The state setters take
// effect for the drawing calls that follow them.
class Canvas {
 public:
  virtual ~Canvas() = default;

  const Pen& CurrentPen() const { return pen_; }
  const Brush& CurrentBrush() const { return brush_; }
  const Font& CurrentFont() const { return font_; }
  void SetPen(const Pen& pen) { pen_ = pen; }
  void SetBrush(const Brush& brush) { brush_ = brush; }
  void SetFont(const Font& font) { font_ = font; }

  void SetPenColour(RgbColour colour) { pen_.Colour = colour; }
  void SetPenWidth(int width) { pen_.Width = width; }
  void SetPenStyle(PenStyle style) { pen_.Style = style; }
  void SetBrushColour(RgbColour colour) { brush_.Colour = colour; }
  void SetBrushStyle(BrushStyle style) { brush_.Style = style; }

  // Moves the pen position without drawing.
  virtual void MoveTo(int x, int y) = 0;
  // Draws a line with the pen from the pen position to (x, y), which becomes the pen position;
  // the end pixel itself is left out, as the next segment starts there.
  virtual void LineTo(int x, int y) = 0;
  // The polyline through `points` with the pen: a move to the first point, then a line to each
  // following one. The same pixels as those calls; a canvas may draw it in one go.
  virtual void Polyline(std::span<const Point> points) {
    if (points.empty()) return;
    MoveTo(points.front().X, points.front().Y);
    for (const Point& point : points.subspan(1)) LineTo(point.X, point.Y);
  }
  // Fills the rectangle with the brush (nothing with a clear brush).
  virtual void FillRect(const Rect& rect) = 0;
  // Draws a one-pixel border just inside the rectangle in the brush colour.
  virtual void FrameRect(const Rect& rect) = 0;
  // Fills the rectangle with the brush and outlines it with the pen.
  virtual void Rectangle(const Rect& rect) = 0;
  // The ellipse inscribed in the rectangle, filled with the brush and outlined with the pen.
  virtual void Ellipse(const Rect& rect) = 0;
  // Writes text with its top left corner at (x, y) in the font; with a solid brush the text's
  // cell is first filled with the brush colour.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // The width and height of text's cell in the current font.
  virtual TextExtent MeasureText(const std::string& text) = 0;

 private:
  Pen pen_;
  Brush brush_;
  Font font_;
};

// Draws one chart onto a canvas of the window's client size.
using ChartPainter = std::function<void(Canvas&)>;

}  // namespace krv
