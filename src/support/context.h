// One run of the program: the state of every module for that run lives in a
// context, so that a new run is a new context and two runs (on two threads)
// never share anything but what is process-wide by nature. That is, and
// nothing else is:
// - `breakflg` (support/diag.cpp): set by the signal handler, which cannot
//   know which run a key was meant for; every run polls it;
// - the handlers found before the break keys were installed, and the count
//   of runs that use the keys (support/breakkeys.cpp, under a lock): the
//   handlers belong to the process, and the last run to end restores them;
// - the standard output kept aside while -f sends the console to standard
//   error (support/console.cpp): descriptors 1 and 2 belong to the process.
//
// A module keeps its run state in a struct of its own that names its place
// in the list below (`static constexpr stateslot slot`) and starts from its
// default member values. The context makes it the first time the module asks
// for it (`state<T>()`) and destroys it with the context, the last of the
// list first: the list goes up the layers, so that a module's state may point
// into the memory of the modules before it (the allocators come first).
//
// Each thread works on its current context: the one a `usecontext` made
// current, or else a context of its own that lives as long as the thread.
#pragma once
#include <cstddef>

namespace torvask {

// Every module that keeps run state, lowest layer first.
enum class stateslot : unsigned char {
  // support
  aloc,
  xmem,
  diag,
  sys,
  progress,
  readlist,
  runlog,
  inputfiles,
  workers,
  // netlist
  prims,
  rares,
  netutil,
  symtbl,
  pinindex,
  sigindex,
  pwrindex,
  // location
  locbufs,
  // reader
  keptfiles,
  scanner,
  cfgorder,
  rdmodel,
  setpart,
  // merge
  filesearch,
  binding,
  hier,
  subnet,
  // output
  report,
  netwrite,
  writeutil,
  // driver
  driver,
  count
};

class context {
 public:
  context() = default;
  ~context();
  context(const context&) = delete;
  context& operator=(const context&) = delete;

  template <class T>
  T& get() {
    void* p = slots_[index<T>()].ptr;
    if (__builtin_expect(p != nullptr, 1)) return *static_cast<T*>(p);
    return make<T>();
  }

 private:
  template <class T>
  static constexpr std::size_t index() {
    return static_cast<std::size_t>(T::slot);
  }

  struct slot {
    void* ptr = nullptr;
    void (*destroy)(void*) = nullptr;
  };
  static constexpr std::size_t nslots = static_cast<std::size_t>(stateslot::count);

  // Made once per run: kept out of line, off the path of every later use.
  template <class T>
  [[gnu::noinline, gnu::cold]] T& make() {
    T* p = new T();
    slots_[index<T>()] = {p, [](void* q) { delete static_cast<T*>(q); }};
    return *p;
  }

  slot slots_[nslots];
};

namespace detail {
// Defined here with its constant start value, so that reading it needs no
// thread-local initialisation check.
inline thread_local context* current = nullptr;
context& threadcontext();
}  // namespace detail

// The calling thread's current context.
inline context& cur() {
  context* c = detail::current;
  if (__builtin_expect(c != nullptr, 1)) return *c;
  return detail::threadcontext();
}

// A module's state in the current context.
template <class T>
T& state() {
  return cur().get<T>();
}

// Makes a context the calling thread's current one for its own lifetime; the
// one current before is current again afterwards.
class usecontext {
 public:
  explicit usecontext(context& c) : before_(detail::current) { detail::current = &c; }
  ~usecontext() { detail::current = before_; }
  usecontext(const usecontext&) = delete;
  usecontext& operator=(const usecontext&) = delete;

 private:
  context* before_;
};

}  // namespace torvask
