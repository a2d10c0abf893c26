#pragma once

// The C library's heap, where a video pipeline's threads leave memory behind
// unless told otherwise: each thread allocates from a pool (arena) of its
// own, and a freed pool is kept for the life of the process.
namespace HeapMemory {

// At most two pools, shared by all threads: called first thing in main,
// before any thread starts. Threads then reuse what an earlier pipeline
// freed instead of each keeping a pool of its own.
void keepPoolsFew();

// Hands the freed memory of every pool back to the system; after a large
// owner (a video pipeline) is gone.
void returnFreed();

} // namespace HeapMemory
