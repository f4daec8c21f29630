// The networks of the merged netlist formatted on the run's threads.
#pragma once

namespace torvask {

struct options;
struct network;
class outbuf;
struct wrgather;

// What writenet writes, the same bytes with the same checks, messages and
// gathered data in the same order: the walk is cut into pieces that the
// run's threads format into memory, and the calling thread hands each piece
// to `fp` in order, doing what the piece left to it where it falls.
void writenet_threads(outbuf* fp, options* opts, network* net, int* count, wrgather* gather);

}  // namespace torvask
