// The worker threads of a run: how many there are, and jobs spread over them.
#pragma once
#include <cstddef>
#include <functional>

namespace torvask {

// The run's number of threads: the one set for it, else the number of CPUs
// this process may run on (at least 1).
int runthreads();
// Sets the run's number of threads (values below 1 count as 1).
void setrunthreads(int n);
// The number of CPUs this process may run on, at least 1.
int cpusavailable();

// Runs f(0) .. f(n-1) on up to runthreads() threads, the calling thread among
// them; each other thread works in the caller's context. Returns when every
// job is done. When jobs throw, every job still runs, and the exception of
// the lowest index is rethrown here. With one thread (or one job) it is a
// plain loop on the calling thread.
void parallel_for(std::size_t n, const std::function<void(std::size_t)>& f);

// The same, with the calling thread running `own` first and only then taking
// jobs: the other threads start on the jobs meanwhile. When `own` throws,
// that exception is rethrown once every job is done, before any of theirs.
void parallel_for_beside(const std::function<void()>& own, std::size_t n,
                         const std::function<void(std::size_t)>& f);

}  // namespace torvask
