// The networks of the merged netlist formatted on the run's threads.
#pragma once
#include <cstddef>

namespace torvask {

struct options;
struct network;
class outbuf;
struct wrgather;

// What writenet writes, the same bytes with the same checks, messages and
// gathered data in the same order: the walk is cut into pieces that the
// run's threads format into memory, and the calling thread hands each piece
// to `fp` in order, doing what the piece left to it where it falls. A piece
// holds about `piecesize` symbols or signals: enough to keep the threads busy
// with little to hand over per piece.
void writenet_threads(outbuf* fp, options* opts, network* net, int* count, wrgather* gather,
                      std::size_t piecesize = 4096);

}  // namespace torvask
