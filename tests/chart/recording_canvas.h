#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "chart/canvas.h"

namespace krv::testing {

// One drawing call as a recording canvas saw it, with the canvas state at that moment.
struct TDrawCall {
  enum class Kind { MoveTo, LineTo, FillRect, FrameRect, Rectangle, Ellipse, TextOut };
  Kind kind = Kind::MoveTo;
  int x = 0, y = 0;  // MoveTo, LineTo, TextOut
  TRect rect;        // FillRect, FrameRect, Rectangle, Ellipse
  std::string text;  // TextOut
  TPen pen;
  TBrush brush;
  TFont font;
};

// A canvas that keeps every drawing call. Text is measured with fixed metrics: each character
// is 3/4 of the font's point size wide, and a line is 3/2 of it high (8-point text: 6 by 12).
class TRecordingCanvas : public TCanvas {
 public:
  std::vector<TDrawCall> calls;

  void MoveTo(int x, int y) override { Record(TDrawCall::Kind::MoveTo, x, y); }
  void LineTo(int x, int y) override { Record(TDrawCall::Kind::LineTo, x, y); }
  void FillRect(const TRect& rect) override { Record(TDrawCall::Kind::FillRect, rect); }
  void FrameRect(const TRect& rect) override { Record(TDrawCall::Kind::FrameRect, rect); }
  void Rectangle(const TRect& rect) override { Record(TDrawCall::Kind::Rectangle, rect); }
  void Ellipse(const TRect& rect) override { Record(TDrawCall::Kind::Ellipse, rect); }
  void TextOut(int x, int y, const std::string& text) override {
    TDrawCall call = Make(TDrawCall::Kind::TextOut);
    call.x = x;
    call.y = y;
    call.text = text;
    calls.push_back(call);
  }
  TTextExtent TextExtent(const std::string& text) override {
    return {static_cast<int>(text.size()) * Font().Size * 3 / 4, Font().Size * 3 / 2};
  }

  // The calls of one kind, in order.
  std::vector<TDrawCall> Of(TDrawCall::Kind kind) const {
    std::vector<TDrawCall> found;
    for (const TDrawCall& call : calls) {
      if (call.kind == kind) found.push_back(call);
    }
    return found;
  }
  // The texts written, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TDrawCall& call : Of(TDrawCall::Kind::TextOut)) texts.push_back(call.text);
    return texts;
  }
  // Line segments drawn with the pen colour `colour`: each LineTo with its start point.
  struct TSegment {
    int x0, y0, x1, y1;
    TPen pen;
  };
  std::vector<TSegment> Segments(TColour colour) const {
    std::vector<TSegment> segments;
    int x = 0, y = 0;
    for (const TDrawCall& call : calls) {
      if (call.kind == TDrawCall::Kind::LineTo && call.pen.Colour == colour &&
          call.pen.Style != TPenStyle::Clear) {
        segments.push_back({x, y, call.x, call.y, call.pen});
      }
      if (call.kind == TDrawCall::Kind::MoveTo || call.kind == TDrawCall::Kind::LineTo) {
        x = call.x;
        y = call.y;
      }
    }
    return segments;
  }

 private:
  TDrawCall Make(TDrawCall::Kind kind) const {
    TDrawCall call;
    call.kind = kind;
    call.pen = Pen();
    call.brush = Brush();
    call.font = Font();
    return call;
  }
  void Record(TDrawCall::Kind kind, int x, int y) {
    TDrawCall call = Make(kind);
    call.x = x;
    call.y = y;
    calls.push_back(call);
  }
  void Record(TDrawCall::Kind kind, const TRect& rect) {
    TDrawCall call = Make(kind);
    call.rect = rect;
    calls.push_back(call);
  }
};

// How many of the texts are `text`.
inline int Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

}  // namespace krv::testing
