// Netlist reader: the record loop and the handler of every record.
#pragma once

namespace torvask {

struct network;
struct qelfile;
struct strnode;
struct sym;
struct modsym;

extern const int netvers[3];  // 1, 2, 4

int readnet(network* net, qelfile* fp);
void addparm(strnode** list, const char* text);

}  // namespace torvask
