// Reading the lower-level netlists of non-primitive symbols.
#pragma once

namespace torvask {

struct options;
struct network;
struct sym;
struct qelfile;

int readsub(options* opts, network* net, char* dir);
int opennet(network* net, const char* path, qelfile** fp, options* opts);
void mksubfname(options* opts, sym* s, char** name, char** dir);

}  // namespace torvask
