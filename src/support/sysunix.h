// System services: file status, temporary names, time of day, machine type.
#pragma once
#include <cstdio>
#include <ctime>
#include <string>
#include "support/context.h"

namespace torvask {

// The run's machine type (from MACHINE) and the process id that work file
// names are made of (tests may set it; 0 = the real one).
struct sysstate {
  static constexpr stateslot slot = stateslot::sys;
  int machine = 1;
  long mktemp_pid = 0;
};
inline int& machine() { return state<sysstate>().machine; }
inline long& mktemp_pid() { return state<sysstate>().mktemp_pid; }

// The host path of a file name as the program holds it: every '\' becomes '/'.
// Used wherever a file is opened or tested; messages keep the held name.
std::string hostpath(const char* name);

int tc_file_canwrite(const char* name);
int isdir(const char* name);
int fcheck(FILE* stream, const char* name);
// Turns the trailing X's of the template into a name of no existing file.
char* tc_mktemp(char* tmpl);
// Creates the work file exclusively (O_CREAT|O_EXCL|O_NOFOLLOW), trying the same
// name sequence as tc_mktemp; returns the open descriptor or -1 (template holds
// the last name tried).
int tc_mktemp_create(char* tmpl);
// The descriptor of this process that a name stands for when its links lead
// through a descriptor's own name (/dev/stdout, /dev/fd/N, /proc/self/fd/N):
// N, or -1.
int descriptorof(const char* name);
// Whether a name to be written is a target the user chose, written in place
// and never replaced: it finally resolves (links followed) to a FIFO, a
// device or a socket, or it stands for one of our descriptors (whatever that
// descriptor holds).
bool isspecialfile(const char* name);
// Opens such a target for writing where it stands: never created, never
// emptied, and without blocking (a FIFO with no reader cannot be opened);
// one of our descriptors is written through a copy of it. Writes then wait
// for a slow reader. Returns the descriptor, or -1 when it cannot be opened
// or the name no longer is such a target.
int openspecialfile(const char* name);
// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, read-only
// (a write there fails as on a closed stream), so that no file the program
// opens later takes a standard stream's number. Called first thing.
void openstdstreams();
// The instant SOURCE_DATE_EPOCH names, when it holds a decimal count of
// seconds (up to the end of the year 9999); false otherwise.
bool sourcedate(time_t* when);
// The time of the run as ctime prints it ("Mon Jan  6 14:03:09 1992"): now
// in local time, or, for a reproducible run, the instant SOURCE_DATE_EPOCH
// names, in UTC.
char* timeofday(char* buffer);
void setmachine();

}  // namespace torvask
