#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "chart/canvas.h"

namespace krv::testing {

// One drawing call as a recording canvas saw it, with the canvas state at that moment.
struct DrawCall {
  enum class Kind { MoveTo, LineTo, FillRect, FrameRect, Rectangle, Ellipse, TextOut };
  Kind kind = Kind::MoveTo;
  int x = 0, y = 0;  // MoveTo, LineTo, TextOut
  Rect rect;        // FillRect, FrameRect, Rectangle, Ellipse
  std::string text;  // TextOut
  Pen pen;
  Brush brush;
  Font font;
};

// A canvas that keeps every drawing call. Text is measured with fixed metrics: each character
// is 3/4 of the font's point size wide, and a line is 3/2 of it high (8-point text: 6 by 12).
class RecordingCanvas : public Canvas {
 public:
  std::vector<DrawCall> calls;

  void MoveTo(int x, int y) override { Record(DrawCall::Kind::MoveTo, x, y); }
  void LineTo(int x, int y) override { Record(DrawCall::Kind::LineTo, x, y); }
  void FillRect(const Rect& rect) override { Record(DrawCall::Kind::FillRect, rect); }
  void FrameRect(const Rect& rect) override { Record(DrawCall::Kind::FrameRect, rect); }
  void Rectangle(const Rect& rect) override { Record(DrawCall::Kind::Rectangle, rect); }
  void Ellipse(const Rect& rect) override { Record(DrawCall::Kind::Ellipse, rect); }
  void TextOut(int x, int y, const std::string& text) override {
    DrawCall call = Make(DrawCall::Kind::TextOut);
    call.x = x;
    call.y = y;
    call.text = text;
    calls.push_back(call);
  }
  TextExtent MeasureText(const std::string& text) override {
    return {static_cast<int>(text.size()) * CurrentFont().Size * 3 / 4, CurrentFont().Size * 3 / 2};
  }

  // The calls of one kind, in order.
  std::vector<DrawCall> Of(DrawCall::Kind kind) const {
    std::vector<DrawCall> found;
    for (const DrawCall& call : calls) {
      if (call.kind == kind) found.push_back(call);
    }
    return found;
  }
  // The texts written, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const DrawCall& call : Of(DrawCall::Kind::TextOut)) texts.push_back(call.text);
    return texts;
  }
  // Line segments drawn with the pen colour `colour`: each LineTo with its start point.
  struct Segment {
    int x0, y0, x1, y1;
    Pen pen;
  };
  std::vector<Segment> Segments(RgbColour colour) const {
    std::vector<Segment> segments;
    int x = 0, y = 0;
    for (const DrawCall& call : calls) {
      if (call.kind == DrawCall::Kind::LineTo && call.pen.Colour == colour &&
          call.pen.Style != PenStyle::Clear) {
        segments.push_back({x, y, call.x, call.y, call.pen});
      }
      if (call.kind == DrawCall::Kind::MoveTo || call.kind == DrawCall::Kind::LineTo) {
        x = call.x;
        y = call.y;
      }
    }
    return segments;
  }

 private:
  DrawCall Make(DrawCall::Kind kind) const {
    DrawCall call;
    call.kind = kind;
    call.pen = CurrentPen();
    call.brush = CurrentBrush();
    call.font = CurrentFont();
    return call;
  }
  void Record(DrawCall::Kind kind, int x, int y) {
    DrawCall call = Make(kind);
    call.x = x;
    call.y = y;
    calls.push_back(call);
  }
  void Record(DrawCall::Kind kind, const Rect& rect) {
    DrawCall call = Make(kind);
    call.rect = rect;
    calls.push_back(call);
  }
};

// How many of the texts are `text`.
inline int Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

}  // namespace krv::testing
