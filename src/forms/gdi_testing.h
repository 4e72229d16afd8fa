// What tests ask of the pixel surfaces and nothing in the program does: the number of
// live handles, for leak checks. The program's link drops it.
#pragma once

namespace forms::gdi {

// Number of live handles (bitmaps and device contexts).
int liveHandles();

}  // namespace forms::gdi
