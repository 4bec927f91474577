#pragma once
// Process set-up before anything is allocated.

namespace vemsa::app {

// Starts the program once more with glibc's allocator set to use transparent huge pages,
// unless it already is. A large bank is millions of small texts, and on a virtual machine
// the page faults of allocating them cost more than reading the file: huge pages cut their
// number 512-fold (opening 10^6 questions went from about 8 s to 3 s). glibc reads the
// setting only when a process starts, hence the second start. Returns only when it did not
// start again (already set, or the start failed). Every thread allocates from the main
// arena, so that what the work's thread reads gets the huge pages too.
void NagyLapokkal(char** argv);

}  // namespace vemsa::app
