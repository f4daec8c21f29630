// Binding lower-level signals to the upper-level signals at the instance pins.
#pragma once

#include <vector>

namespace torvask {

struct network;
struct sig;

void dobinding(network* net);
void bindsigs(network* net, sig* upper, network* lower, sig* lowersig);
void checksigs(network* net, sig* rep, network* lower, sig* lowersig);
void binderr(sig* rep, const char* upperfile, sig* lowersig, const char* lowerfile,
             const char* kind);
void bindloc_err(const char* repname, const char* lowername, const char* reason);

// The signals that binding tied together, each with its network: every lower
// signal bound and every representative it was bound to, in binding order
// (a signal may appear more than once). Only these are ever written or
// reported under a prefix other than that of the network being written, so
// only these get a prefix node of their own.
struct boundsig {
  network* net;
  sig* s;
};
const std::vector<boundsig>& boundsignals();

}  // namespace torvask
