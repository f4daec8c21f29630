// The break keys and the signals of writing, installed for the run.
#include "support/breakkeys.h"

#include <cstring>
#include <mutex>

#include "support/diag.h"

namespace torvask {

namespace {

// The break keys only set the flag, which the run polls. A file-size limit
// and a reader that went away are ignored for the run: they then show as a
// failed write, which the disk check reports, instead of a silent death.
struct runsignal {
  int sig;
  bool breakkey;
};
constexpr runsignal runsignals[] = {
    {SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGXFSZ, false}, {SIGPIPE, false}};
constexpr int nsignals = sizeof runsignals / sizeof runsignals[0];

// Process-wide: the handlers belong to the process, so the runs that need
// the break keys share one installation; the last run to end restores the
// handlers found before the first.
std::mutex keys_lock;
int keys_users = 0;
struct sigaction saved[nsignals];

void onbreak(int) { breakflg = 1; }

}  // namespace

void setint() {
  if (diagst().breakkeys) return;
  diagst().breakkeys = true;
  std::lock_guard<std::mutex> hold(keys_lock);
  if (keys_users++ > 0) return;
  struct sigaction onkey;
  std::memset(&onkey, 0, sizeof onkey);
  onkey.sa_handler = onbreak;
  sigemptyset(&onkey.sa_mask);
  // A write that waits (a full pipe) goes on after the key; failing it would
  // turn a break into a write error.
  onkey.sa_flags = SA_RESTART;
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < nsignals; ++i) {
    const runsignal& r = runsignals[i];
    sigaction(r.sig, nullptr, &saved[i]);
    // A run started to outlive its terminal (nohup) keeps ignoring a hangup.
    if (r.sig == SIGHUP && saved[i].sa_handler == SIG_IGN) continue;
    sigaction(r.sig, r.breakkey ? &onkey : &ignore, nullptr);
  }
}

void resetint() {
  if (!diagst().breakkeys) return;
  diagst().breakkeys = false;
  std::lock_guard<std::mutex> hold(keys_lock);
  if (--keys_users > 0) return;
  for (int i = 0; i < nsignals; ++i) sigaction(runsignals[i].sig, &saved[i], nullptr);
}

}  // namespace torvask
