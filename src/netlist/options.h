// The parsed command line.
#pragma once

namespace torvask {

struct strnode;

struct options {
  char* infile;
  char* outfile;
  char* indir;
  strnode* dirs;
  char* parttype;
  char* report;
  unsigned tostdout : 1;
  unsigned quiet : 1;
  unsigned hierids : 1;
  unsigned abbrev : 1;
};

}  // namespace torvask
