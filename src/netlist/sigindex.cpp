// The name index of a network's signals, and the structure that places new
// signals in network.sigs. Two names are the same signal exactly when fstrcmp
// gives 0, which is when they are equal apart from ASCII letter case.
#include "netlist/sigindex.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

#include "netlist/sigorder.h"
#include "support/context.h"
#include "support/fold.h"
#include "support/namemap.h"
#include "support/workers.h"

namespace torvask {

namespace {

struct signame {
  const char* operator()(const sig* s) const { return s->name; }
};

}  // namespace

// Signal names up to 20 bytes long are kept in a big network's index, whose
// entries then take 32 bytes, two to a cache line.
constexpr std::size_t SIGTEXT = 20;

// Places a deferred network's signals on a thread of its own while the
// reader makes them: the reader publishes how many have arrived (their next
// links are complete up to the last published one), the placer inserts them
// in arrival order and waits when it has caught up. Only the names of the
// arrivals are read there, and nothing writes them once they are made.
struct besideplacer {
  static constexpr std::uint32_t LAST = std::uint32_t(1) << 31;  // no more will arrive
  static constexpr std::size_t EVERY = 256;                      // arrivals a publication
  std::atomic<std::uint32_t> published{0};
  // The reading failed: what was placed is given up, so the placer stops.
  std::atomic<bool> abandoned{false};
  sigorder* order = sigorder_make();
  std::size_t placed = 0;

  besideplacer() { sigorder_unchained(order); }
  besideplacer(const besideplacer&) = delete;
  besideplacer& operator=(const besideplacer&) = delete;
  ~besideplacer() { sigorder_free(order); }

  void publish(std::size_t n, bool last) {
    published.store(static_cast<std::uint32_t>(n) | (last ? LAST : 0), std::memory_order_release);
    published.notify_one();
  }

  // The placer's side: `first` is the first arrival.
  void place(sig* const& first) {
    sig* head = nullptr;
    sig* g = nullptr;
    for (std::uint32_t seen = 0;;) {
      const std::uint32_t p = published.load(std::memory_order_acquire);
      if (p == seen && !(p & LAST)) {
        published.wait(p, std::memory_order_acquire);
        continue;
      }
      seen = p;
      if (abandoned.load(std::memory_order_relaxed)) return;
      for (const std::size_t upto = p & ~LAST; placed < upto; ++placed) {
        g = placed ? g->next : first;
        sigorder_insert(order, &head, g);
        if (placed % EVERY == 0 && abandoned.load(std::memory_order_relaxed)) return;
      }
      if (p & LAST) return;
    }
  }
};

struct sigindex {
  namemap<sig*, signame, SIGTEXT> byname;
  sigorder* order = nullptr;
  // While a network's order is deferred, its new signals in arrival order,
  // chained through their own next links (nothing else uses them until the
  // list is made); the list is made from them when the network is settled.
  bool deferred = false;
  sig* arrived = nullptr;
  sig* lastarrived = nullptr;
  std::size_t narrived = 0;
  besideplacer* beside = nullptr;  // while a placer works beside the reader, and after
  // A big deferred list as its settling made it, so that a reader of the
  // whole list can cut it into runs without following it link by link.
  std::vector<sig*> listed;
};

namespace {

// The order of the list depends only on the names and the order in which
// they arrive. Networks read from the same file get the same names in the
// same order, so the order found for the first is replayed for the others.
struct keptorder {
  std::vector<sig*> names;        // the first network's signals, arrival order
  std::vector<std::uint32_t> at;  // list position k holds arrival at[k]
};
// Enough for every distinct cell of a large design; beyond it an order is
// found anew each time.
constexpr std::size_t KEPT_SIGNALS_MAX = std::size_t(1) << 22;

// The indexes of a run's networks (the networks point to them; the run's end
// gives them back) and the orders kept for replaying.
struct sigindexstate {
  static constexpr stateslot slot = stateslot::sigindex;
  std::vector<sigindex*> all_indexes;
  std::unordered_multimap<std::uint64_t, keptorder> kept_orders;
  std::size_t kept_signals = 0;

  sigindexstate() = default;
  sigindexstate(const sigindexstate&) = delete;
  sigindexstate& operator=(const sigindexstate&) = delete;
  ~sigindexstate() { release(); }

  void release() {
    for (sigindex* ix : all_indexes) {
      sigorder_free(ix->order);
      delete ix->beside;
      delete ix;
    }
    all_indexes.clear();
    kept_orders.clear();
    kept_signals = 0;
  }
};

std::uint64_t arrivalkey(const std::vector<sig*>& v) {
  std::uint64_t h = 1469598103934665603ull ^ v.size();
  for (const sig* g : v) {
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(g->name); c && *c; ++c)
      h = (h ^ *c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;  // name separator
  }
  return h;
}

bool samenames(const std::vector<sig*>& a, const std::vector<sig*>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char* x = a[i]->name;
    const char* y = b[i]->name;
    if (x == y) continue;
    if (!x || !y || std::strcmp(x, y) != 0) return false;
  }
  return true;
}

// Places the n signals chained from `first` (in arrival order) one by one,
// as they would have been placed on arrival; gives the head of the list
// (and, with `order`, the list there).
sig* placeall(sig* first, std::size_t n, std::vector<sig*>* order) {
  sigorder* o = sigorder_make();
  sigorder_unchained(o);
  sigorder_reserve(o, n);
  sig* head = nullptr;
  for (sig* g = first; g;) {
    sig* after = g->next;
    sigorder_insert(o, &head, g);
    g = after;
  }
  head = sigorder_chain(o, order);
  sigorder_free(o);
  return head;
}

// Links the arrivals into a list by the walk's order: replayed when the same
// names arrived in the same order before, else found by placing them one by
// one, as they would have been placed on arrival (`placed`: already placed so).
sig* settleorder(const std::vector<sig*>& arrivals, sigorder* placed, std::vector<sig*>* order) {
  if (arrivals.empty()) return nullptr;
  sigindexstate& st = state<sigindexstate>();
  const std::uint64_t key = arrivalkey(arrivals);
  auto [from, to] = st.kept_orders.equal_range(key);
  for (auto it = from; it != to; ++it) {
    const keptorder& k = it->second;
    if (!samenames(k.names, arrivals)) continue;
    sig* head = nullptr;
    for (std::size_t i = k.at.size(); i-- > 0;) {
      sig* g = arrivals[k.at[i]];
      g->next = head;
      head = g;
    }
    if (order)
      for (const std::uint32_t a : k.at) order->push_back(arrivals[a]);
    return head;
  }
  sig* head =
      placed ? sigorder_chain(placed, order) : placeall(arrivals.front(), arrivals.size(), order);
  if (st.kept_signals + arrivals.size() <= KEPT_SIGNALS_MAX) {
    st.kept_signals += arrivals.size();
    // Arrival numbers of the list, found through the arrivals sorted by address.
    std::vector<std::pair<const sig*, std::uint32_t>> byaddr(arrivals.size());
    for (std::size_t i = 0; i < arrivals.size(); ++i) byaddr[i] = {arrivals[i], std::uint32_t(i)};
    std::sort(byaddr.begin(), byaddr.end());
    keptorder k;
    k.names = arrivals;
    k.at.reserve(arrivals.size());
    for (const sig* g = head; g; g = g->next)
      k.at.push_back(
          std::lower_bound(byaddr.begin(), byaddr.end(), std::pair{g, std::uint32_t(0)})->second);
    st.kept_orders.emplace(key, std::move(k));
  }
  return head;
}

// The index of a network, made on first use. Signals already listed (a
// network filled without the index) are taken over in their list order; of
// names equal under fstrcmp the first listed is the one found.
sigindex* index_of(network* net) {
  if (net->sigidx) return net->sigidx;
  sigindex* ix = new sigindex;
  state<sigindexstate>().all_indexes.push_back(ix);
  net->sigidx = ix;
  // The placing structure is made by the first new signal that needs it
  // (a deferred network never does).
  for (sig* s = net->sigs; s; s = s->next)
    if (s->name) ix->byname.emplace(s);
  return ix;
}

}  // namespace

sig* sigindex_find(network* net, const char* name) {
  return sigindex_find(net, name, foldhash(name));
}

sig* sigindex_find(network* net, const char* name, std::uint32_t hash) {
  if (!net->sigidx && net->borrowed) {
    const sigborrow& b = *net->borrowed;
    const sig* t = sigindex_find(const_cast<network*>(b.from), name, hash);
    return t ? b.base + (t - b.frombase) : nullptr;
  }
  if (!net->sigidx && !net->sigs) return nullptr;
  return index_of(net)->byname.find(name, hash);
}

void sigindex_borrow(network* to, const sigborrow* b) {
  index_of(const_cast<network*>(b->from));
  to->borrowed = b;
}

void sigindex_ready(network* net) {
  if (!net->sigidx && !net->borrowed && net->sigs) index_of(net);
}

void sigindex_add(network* net, sig* s, std::uint32_t hash) {
  net->borrowed = nullptr;  // an index of its own from now on
  sigindex* ix = index_of(net);
  if (ix->deferred) {
    s->next = nullptr;
    (ix->lastarrived ? ix->lastarrived->next : ix->arrived) = s;
    ix->lastarrived = s;
    ++ix->narrived;
    if (s->name) ix->byname.insert(s, hash);
    if (ix->beside && ix->narrived % besideplacer::EVERY == 0)
      ix->beside->publish(ix->narrived, false);
    return;
  }
  if (!ix->order) {
    ix->order = sigorder_make();
    for (sig* t = net->sigs; t; t = t->next) sigorder_adopt(ix->order, t);
  }
  sigorder_insert(ix->order, &net->sigs, s);
  if (s->name) ix->byname.insert(s, hash);
}

void sigs_defer(network* net) {
  if (net->sigs) return;  // a list already begun keeps being placed on arrival
  index_of(net)->deferred = true;
}

const std::vector<sig*>& sigs_listed_at_settle(const network* net) {
  static const std::vector<sig*> none;
  return net->sigidx ? net->sigidx->listed : none;
}

void sigs_read_placing(network* net, const std::function<void()>& read) {
  sigindex* ix = net->sigidx;
  if (!ix || !ix->deferred || ix->narrived || ix->beside || runthreads() < 2) {
    read();
    return;
  }
  ix->beside = new besideplacer;
  besideplacer& b = *ix->beside;
  try {
    parallel_for_beside(
        [&] {
          struct done {
            sigindex* ix;
            int failing = std::uncaught_exceptions();
            ~done() {
              if (std::uncaught_exceptions() > failing)
                ix->beside->abandoned.store(true, std::memory_order_relaxed);
              ix->beside->publish(ix->narrived, true);
            }
          } last{ix};
          read();
        },
        1, [&](std::size_t) { b.place(ix->arrived); });
  } catch (...) {
    // Whatever was placed is given up: a later settling places anew.
    delete ix->beside;
    ix->beside = nullptr;
    throw;
  }
}

void sigs_settle(network* net, bool again) {
  if (!net || !net->sigidx) return;
  sigindex* ix = net->sigidx;
  if (ix->deferred) {
    ix->deferred = false;
    sigorder* placed = ix->beside ? ix->beside->order : nullptr;
    std::vector<sig*>* order =
        ix->narrived >= KEPT_LIST_MIN && keepinglists() ? &ix->listed : nullptr;
    ix->listed.clear();
    if (again) {
      std::vector<sig*> arrivals;
      arrivals.reserve(ix->narrived);
      for (sig* g = ix->arrived; g; g = g->next) arrivals.push_back(g);
      net->sigs = settleorder(arrivals, placed, order);
    } else {
      net->sigs =
          placed ? sigorder_chain(placed, order) : placeall(ix->arrived, ix->narrived, order);
    }
    ix->arrived = ix->lastarrived = nullptr;
    ix->narrived = 0;
  }
  delete ix->beside;
  ix->beside = nullptr;
  sigorder_free(ix->order);
  ix->order = nullptr;
}

}  // namespace torvask
