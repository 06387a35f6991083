#pragma once

namespace krv {

// Marks the upper halves of the processor's wide vector registers as unused (vzeroupper) where the
// processor has them; does nothing elsewhere. The analyses are built for any x86-64, so their
// arithmetic uses the older short-vector instructions, and these run at about half speed while
// the wide registers hold data that code before them (the window system's drawing, for one) left
// without clearing them: a correlation of 49 999 quotes took 7.5 ms instead of 3 in a window.
// A thread started afterwards starts clear as well.
void ClearUpperVectorState();

}  // namespace krv
