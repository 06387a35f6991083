// Every benchmark program handles memory as korvane and korvane-batch do from their start, so that
// a timed analysis allocates as it does in them.
#include "core/memory_reuse.h"

namespace {

const bool kMemoryKept = [] {
  krv::KeepFreedMemoryForReuse();
  return true;
}();

}  // namespace
