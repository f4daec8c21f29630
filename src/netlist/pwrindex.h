// Name index of the power and ground lists of a network.
#pragma once

namespace torvask {

struct network;
struct pwr;

// The polarity of a PWR record, as its digit gives it.
enum pwrpolarity { PWR_GROUND = 0, PWR_POWER = 1 };

// Makes sure the name is in the power list (PWR_POWER) or the ground list
// (PWR_GROUND), appending it at the end when absent. Each list keeps its own
// entries, so a name of both polarities has one node in each list.
void pwrlist_add(network* net, int polarity, const char* name);

}  // namespace torvask
