// Binding lower-level signals to the upper-level signals at the instance pins.
#pragma once

namespace torvask {

struct network;
struct sig;

void dobinding(network* net);
void bindsigs(network* net, sig* upper, network* lower, sig* lowersig);
void checksigs(network* net, sig* rep, network* lower, sig* lowersig);
void binderr(sig* rep, const char* upperfile, sig* lowersig, const char* lowerfile, const char* kind);
void bindloc_err(const char* repname, const char* lowername, const char* reason);

// Run state: the tails of the parameter lists appended to while binding.
void reset_binding();

}  // namespace torvask
