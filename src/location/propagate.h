// Carries instance LOCs down into the networks below them.
#pragma once

namespace torvask {

struct network;
struct sym;
struct zebloc;
struct loc;

void propogate_locs(network* net, sym* parentsym, int loctype);
int get_loc_type(const zebloc* z);
int getval(const char* text, char** value);
loc* assign_sym_loc(sym* s, sym* parentsym, int loctype, network* net);

}  // namespace torvask
