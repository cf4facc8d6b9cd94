// Counts heap allocations of the whole benchmark program: its global operator
// new is replaced (in allocation_counter.cc) by one that counts.
#pragma once

namespace bench {

long AllocationCount();

}  // namespace bench
