#include "support/context.h"

namespace torvask {

namespace detail {
context& threadcontext() {
  thread_local context own;
  current = &own;
  return own;
}
}  // namespace detail

context::~context() {
  // A module's state may use the states before it while it is destroyed:
  // this context is the current one meanwhile. A state made again meanwhile
  // is destroyed in its turn.
  context* before = detail::current;
  detail::current = this;
  for (bool any = true; any;) {
    any = false;
    for (std::size_t i = nslots; i-- > 0;) {
      void* p = slots_[i].ptr;
      if (!p) continue;
      any = true;
      slots_[i].ptr = nullptr;
      slots_[i].destroy(p);
    }
  }
  detail::current = before == this ? nullptr : before;
}

}  // namespace torvask
