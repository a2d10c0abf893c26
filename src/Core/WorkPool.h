#pragma once

class QThreadPool;

// The threads for our own background work: bus calls that block, answers
// to decode, pictures and folders to read. Qt's global pool is left to the
// raster engine, which hands it parts of large fills and waits for them
// while it draws, so a blocked call there would stall a frame.
namespace WorkPool {

QThreadPool &shared();

} // namespace WorkPool
