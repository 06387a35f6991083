#pragma once

namespace krv {

// Asks the C library's allocator to keep memory that is freed for the next allocation instead of
// handing it back to the system at once: blocks up to 32 MiB come from the program's heap, and
// the heap's free top is returned only beyond 128 MiB. An analysis of 50 000 quotes allocates a
// few MiB of tables each time it runs; fresh pages from the system are zeroed and mapped one
// fault at a time, which cost more than the analysis itself. Each program calls this once at
// start, before its first analysis; it changes no result. Does nothing where the C library has
// no such settings.
void KeepFreedMemoryForReuse();

}  // namespace krv
