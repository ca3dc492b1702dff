// Benchmarks built with COUNT_ALLOCATIONS replace the global operator new so
// that a timed section can show how many heap allocations it made.
#pragma once

namespace bench {

// Every operator new (single and array) since the program started.
long allocations();

} // namespace bench
