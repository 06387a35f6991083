#pragma once

namespace krv {

// Marks the upper halves of the processor's wide vector registers as unused (vzeroupper) where the
// processor has them; does nothing elsewhere. The analyses are built for any x86-64, so their
// arithmetic uses the older short-vector instructions, which can run at a fraction of their speed
// while wide registers are left in use by code that ran before (library and toolkit code picks
// the widest instructions the processor has). In a window, the transforms of a correlation of
// 49 999 quotes took 7.5 ms without this call before them and 3 ms with it. A thread started
// afterwards starts clear as well.
void ClearUpperVectorState();

}  // namespace krv
