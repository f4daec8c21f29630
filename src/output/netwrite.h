// Writes the whole tree of networks as one flat netlist.
#pragma once

namespace torvask {

struct options;
struct network;
struct sym;
struct sig;
struct pin;
struct modsym;
struct modpin;
class outbuf;
struct wrgather;

// Writes the merged netlist of the tree under `top` through a work file that is
// renamed to the output name when complete (or to standard output with -f).
// `count` receives one for every unbound signal visited.
void writeqel(options* opts, network* top, int* count);

// The writers of the single parts; each takes the open output first. Those
// that take a wrgather fill it for the report while they write (null: they
// gather nothing).
void writehdr(outbuf* fp, network* net, options* opts);
void writepart(outbuf* fp, network* net);
void writehierg(outbuf* fp, network* net);
void writenet(outbuf* fp, options* opts, network* net, int* count, wrgather* gather);
void writeprog(outbuf* fp, network* net);
void writeuser(outbuf* fp, network* net);
void writesym(outbuf* fp, options* opts, network* net, int* count, wrgather* gather);
void writepin(outbuf* fp, const sym* owner, pin* p, const char* prefix);
void writemodel(outbuf* fp, sym* s, network* net);
void writemodpin(outbuf* fp, modpin* mp, network* net, modsym* ms);
void writesig(outbuf* fp, network* net, int* count, wrgather* gather);
void writeext(outbuf* fp, sig* s, network* net);
void writepwr(outbuf* fp, network* net);
// ERROR 250: prints its three lines and ends the run with exit code 4.
[[noreturn]] void writeerr();

}  // namespace torvask
