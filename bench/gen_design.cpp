// Writes a generated design for timing whole runs.
//   gen_design flat N DIR    one netlist of N flip-flop/gate pairs (DIR/flat.qel)
//   gen_design hier N DIR    a top netlist with N instances of one cell (DIR/top.qel, DIR/cell.qel)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Exits with status 1 when the open fails, so callers use the result unchecked. DIR must already
// exist, since fopen does not create directories; an existing file is overwritten.
static FILE* openw(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "w");
  if (!f) {
    std::perror(name.c_str());
    std::exit(1);
  }
  return f;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s flat|hier N DIR\n", argv[0]);
    return 1;
  }
  long n = std::atol(argv[2]);
  std::string dir = argv[3];
  if (std::strcmp(argv[1], "flat") == 0) {
    FILE* f = openw(dir + "/flat.qel");
    std::fprintf(f, "ZEBNET, 4\nPART, 4005PC84\n");
    for (long i = 0; i < n; ++i) {
      std::fprintf(f,
                   "SYM, FF%ld, DFF, INIT=R, BLKNM=B%ld\nPIN, D, I, D%ld, 1.5:2\nPIN, C, I, "
                   "CLK\nPIN, Q, O, Q%ld\nEND\n",
                   i, i, i, i);
      // The modulo wraps the indices, so each D net gets exactly one driver: with N=100, G99 reads
      // Q99 and Q0 and drives D6.
      std::fprintf(
          f, "SYM, G%ld, NAND\nPIN, I0, I, Q%ld\nPIN, I1, I, Q%ld\nPIN, O, O, D%ld, , INV\nEND\n",
          i, i, (i + 1) % n, (i + 7) % n);
    }
    std::fprintf(f, "EXT, CLK, I, P12, LOC=P12, FAST\n");
    // Gives every 97th Q net a signal record; N=200 yields Q0, Q97 and Q194.
    for (long i = 0; i < n; i += 97) std::fprintf(f, "SIG, Q%ld, C, W=3\n", i);
    std::fprintf(f, "EOF\n");
    std::fclose(f);
  } else {
    FILE* t = openw(dir + "/top.qel");
    std::fprintf(t, "ZEBNET, 4\nPART, 4005PC84\n");
    // Chains the instances through Y to A: with N=3, N0 feeds U0, and U2 drives N3, which the EXT
    // record below makes the output.
    for (long i = 0; i < n; ++i)
      std::fprintf(t, "SYM, U%ld, CELL\nPIN, A, I, N%ld\nPIN, Y, O, N%ld\nPIN, C, I, CLK\nEND\n", i,
                   i, i + 1);
    std::fprintf(t, "EXT, CLK, I, P12\nEXT, N0, I, P13\nEXT, N%ld, O, P14\nEOF\n", n);
    std::fclose(t);
    FILE* c = openw(dir + "/cell.qel");
    std::fprintf(c, "ZEBNET, 4\nPART, 4005PC84\n");
    // A 20-stage shift register from X0 to X20; the buffers below tie its ends to A and Y.
    for (int k = 0; k < 20; ++k)
      std::fprintf(c, "SYM, F%d, DFF\nPIN, D, I, X%d\nPIN, C, I, C\nPIN, Q, O, X%d\nEND\n", k, k,
                   k + 1);
    std::fprintf(c,
                 "SYM, B1, BUF\nPIN, I, I, A\nPIN, O, O, X0\nEND\nSYM, B2, BUF\nPIN, I, I, "
                 "X20\nPIN, O, O, Y\nEND\n");
    // The port names match the pins on each U instance in top.qel, so change both together.
    std::fprintf(c, "EXT, A, I,\nEXT, Y, O,\nEXT, C, I,\nEOF\n");
    std::fclose(c);
  }
  return 0;
}
