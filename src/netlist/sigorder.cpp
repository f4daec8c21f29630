#include "netlist/sigorder.h"

namespace torvask {

struct sigorder {
  int unused;
};

sigorder* sigorder_make() { return new sigorder{}; }
void sigorder_free(sigorder* o) { delete o; }
void sigorder_adopt(sigorder*, sig*) {}
void sigorder_insert(sigorder*, sig** head, sig* s) {
  network n{};
  n.sigs = *head;
  sigs_insert_walk(&n, s);
  *head = n.sigs;
}

}  // namespace torvask
