// Drawing target internals: the picture that drawing goes to instead of the
// canvas while the program has begun one. Its record is GraphState.Target
// (GraphState.h), where WithBuffer finds its device context, BufferSize
// (Pixels.h) its size, and the few operations that move a picture's pixels
// themselves its memory.
#pragma once

#include "GraphState.h"

namespace graph::detail {

// A copy of the target's current font with antialiased quality, made once per
// font and freed with the target; null if it cannot be made.
HFONT SmoothFont(const TargetPicture& picture);

// Makes the canvas the target for its scope, with a picture as the target or
// not: what echoes input draws on the canvas and shows it.
class CanvasAsTarget {
  public:
    CanvasAsTarget() : picture_(GraphState.Target.DC) { GraphState.Target.DC = nullptr; }
    ~CanvasAsTarget() { GraphState.Target.DC = picture_; }
    CanvasAsTarget(const CanvasAsTarget&) = delete;
    CanvasAsTarget& operator=(const CanvasAsTarget&) = delete;

  private:
    HDC picture_;
};

} // namespace graph::detail
