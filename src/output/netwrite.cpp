// The merged netlist: work file, header, HIERG records and the walk over the
// tree of networks.
#include "output/netwrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/options.h"
#include "netlist/prims.h"
#include "output/outbuf.h"
#include "output/outcheck.h"
#include "output/report.h"
#include "output/writeback.h"
#include "output/writepar.h"
#include "output/writeutil.h"
#include "support/console.h"
#include "support/context.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/sysunix.h"
#include "support/workers.h"
#include "support/xfn.h"

namespace torvask {

namespace {

constexpr const char* stdout_name = "standard output";

// The output of a run: the name of its work file, and the names the disk
// check gives.
struct netwritestate {
  static constexpr stateslot slot = stateslot::netwrite;
  std::string temp_fn;
  const char* check_name = stdout_name;  // the output as fcheck names it
  const char* error_name = stdout_name;  // where ERROR 250 says the data is
  // Whether the work file exists under temp_fn, and whether it stays when the
  // run stops: only ERROR 250 and a failed move keep it, and they name it.
  bool work_made = false;
  bool work_kept = false;
};

// Ends the output on every way out of writeqel. What is still buffered
// reaches the stream first, as an exit would flush a stream; a work file that
// no message names is removed instead, so that a stop never leaves a fragment
// that looks like a result.
struct outclose {
  netwritestate& st;
  outbuf& ob;
  FILE*& file;
  bool tostdout;
  ~outclose() {
    bool discard = st.work_made && !st.work_kept;
    if (!discard) ob.drain();
    if (file && !tostdout) std::fclose(file);
    file = nullptr;
    if (discard) unlink(hostpath(st.temp_fn.c_str()).c_str());
    st.work_made = false;
  }
};

// Creates the work file in the output's directory. A name that exists, a link
// there included, is never opened: the next name is tried instead.
FILE* makework(netwritestate& st, const char* outname) {
  st.temp_fn = dirpart(outname) + "MRGXXXXX";
  int fd = tc_mktemp_create(st.temp_fn.data());
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "w");
  if (!file) {
    close(fd);
    unlink(hostpath(st.temp_fn.c_str()).c_str());
    return nullptr;
  }
  st.work_made = true;
  // The work file gets big chunks from the buffer; no second buffer between.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

// The merged netlist takes the old output's place with its permission bits,
// and its owner and group where the process may set them, so that a private
// netlist stays private.
void takeattrs(FILE* file, const char* outname) {
  struct stat st;
  if (::stat(hostpath(outname).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  int fd = fileno(file);
  // The owner first: a change of owner may clear set-id bits.
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    // Not allowed to give the file away: a group of our own may still be set.
    int group_set = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    (void)group_set;
  }
  fchmod(fd, st.st_mode & 07777);
}

}  // namespace

void warnnohierid(outbuf* fp, const sym* s) {
  // The warning reaches standard output: what is buffered for it goes first.
  if (fp->stream() == stdout) fp->drain();
  say(msgs::W291_NO_HIERG_ID, nz(s->name));
}

void diskcheck(outbuf* fp) {
  if (fcheck(fp->stream(), state<netwritestate>().check_name)) writeerr();
}

void writeerr() {
  netwritestate& st = state<netwritestate>();
  say(msgs::E250_WRITE_FAILED, st.error_name);
  st.work_kept = true;
  errexit(4);
}

void writeqel(options* opts, network* top, int* count) {
  netwritestate& st = state<netwritestate>();
  // The buffer comes first: running out of memory for it must not leave a
  // work file behind.
  outbuf ob(nullptr);
  FILE* file = nullptr;
  outclose closer{st, ob, file, opts->tostdout != 0};
  const char* outname = nz(opts->outfile);
  st.work_kept = false;
  if (opts->tostdout) {
    st.temp_fn.clear();
    st.check_name = stdout_name;
    st.error_name = stdout_name;
    file = netlist_stream();
  } else {
    chkoutname(opts);
    st.check_name = outname;
    file = makework(st, outname);
    st.error_name = st.temp_fn.c_str();
    if (!file) {
      // A long name is cut, never the closing quote and line feed.
      say(msgs::E281_WORK_FILE, st.temp_fn.c_str());
      errexit(4);
    }
  }
  ob.setstream(file);
  // With threads to spare, the netlist's bytes start on their way to the
  // disk while the rest is written.
  // Unhooked from the buffer before it goes, however the run ends.
  struct hookedwriteback {
    outbuf& ob;
    std::optional<writeback> wb;
    void start(int fd) {
      wb.emplace(fd);
      ob.onsent(&writeback::sent, &*wb);
    }
    void stop() {
      ob.onsent(nullptr, nullptr);
      wb.reset();
    }
    ~hookedwriteback() { stop(); }
  } wb{ob, {}};
  if (!opts->tostdout && runthreads() >= 2) wb.start(fileno(file));
  outbuf* fp = &ob;
  wrgather gather{.data = rptgather(), .boundsink = nullptr, .below = {}};

  diskcheck(fp);
  writehdr(fp, top, opts);
  diskcheck(fp);
  wrbreak(fp);
  if (opts->hierids) writehierg(fp, top);
  diskcheck(fp);
  // On several threads the same bytes are made in pieces, side by side.
  if (runthreads() >= 2)
    writenet_threads(fp, opts, top, count, &gather);
  else
    writenet(fp, opts, top, count, &gather);
  fp->put("EOF\n", 4);
  // The top network was written last: the second level's bindings follow it.
  gather.data->bound.insert(gather.data->bound.end(), gather.below.begin(), gather.below.end());
  rptgathered(gather.data, top);

  ob.drain();
  if (opts->tostdout) {
    // Standard output must not end the run silently short either.
    std::fflush(file);
    diskcheck(fp);
    return;
  }
  std::fflush(file);
  diskcheck(fp);
  wb.stop();
  takeattrs(file, outname);
  // On disk before it replaces the old output, so that a crash can never leave
  // a short file under the output name.
  if (fsync(fileno(file)) != 0) writeerr();
  FILE* done = file;
  file = nullptr;
  if (std::fclose(done) != 0) writeerr();

  bool moved = tc_file_canwrite(outname) &&
               std::rename(hostpath(st.temp_fn.c_str()).c_str(), hostpath(outname).c_str()) == 0;
  if (!moved) {
    st.work_kept = true;
    say(msgs::RENAME_FAILED, st.temp_fn.c_str(), outname, st.temp_fn.c_str());
    errexit(4);
  }
  st.work_made = false;
  std::printf("Netlist written to file %s\n", outname);
}

void writehdr(outbuf* fp, network* net, options* opts) {
  fp->put("ZEBNET, 4\n");
  fp->put("PROG, ");
  fp->put(pgm_name);
  fp->put(", ");
  fp->put(pgm_ver());
  fp->put(", Created from ");
  fp->put(net->filename);
  fp->put(": ");
  fp->put(createtime());
  fp->put(": Options: ");
  if (opts->dirs) fp->put(" d");
  if (opts->parttype) fp->put(" p");
  if (opts->tostdout) fp->put(" f");
  if (opts->quiet) fp->put(" q");
  if (opts->hierids) fp->put(" h");
  if (opts->abbrev) fp->put(" a");
  fp->putc('\n');
  writepart(fp, net);
}

void writepart(outbuf* fp, network* net) {
  if (!net->parttype) return;
  fp->put("PART, ");
  fp->put(net->parttype);
  fp->putc('\n');
}

namespace {

void puthiergrec(outbuf* fp, const hierg* h) {
  fp->put("HIERG, ");
  fp->putint(h->id);
  fp->put(", ");
  fp->put(h->type);
  fp->put(", ");
  fp->put(h->name);
  fp->put(", ");
  fp->put(h->filename);
  fp->put(", ");
  fp->putint(h->parentid);
  if (h->loc) {
    fp->put(", ");
    fp->put(h->loc->text);
  }
  fp->putc('\n');
}

// A network's own record, under the id of its nearest numbered ancestor.
void putownhierg(outbuf* fp, const network* net, int parentid) {
  const sym* ps = net->parentsym;
  fp->put("HIERG, ");
  fp->putint(net->hierid);
  fp->put(", ");
  fp->put(ps->rare().type ? ps->rare().type : primname(ps->prim));
  fp->put(", ");
  fp->put(ps->name);
  fp->put(", ");
  fp->put(net->filename);
  fp->put(", ");
  fp->putint(parentid);
  fp->putc('\n');
}

// The id that a network's own record names as its parent: the nearest
// network above with an id (networks beyond the id capacity have none); the
// top counts as 0.
int numberedabove(const network* net) {
  for (const network* n = net->parent; n; n = n->parent)
    if (n->hierid >= 0) return n->hierid;
  return 0;
}

}  // namespace

void writehierg(outbuf* fp, network* net) {
  // For each level of the walk, the id its children name as their parent.
  std::vector<int> idabove;
  const int first = numberedabove(net);
  walknets(
      net,
      [&](network* n) {
        const int inherited = idabove.empty() ? first : idabove.back();
        idabove.push_back(n->hierid >= 0 ? n->hierid : inherited);
      },
      [&](network* n) {
        idabove.pop_back();
        for (hierg* h = n->hiergs; h; h = h->next) puthiergrec(fp, h);
        // Only a network that got an id has a record of its own: one left
        // without (more networks than ids) would write an id that reads back
        // as an error.
        if (n->hierid > 0 && n->parentsym)
          putownhierg(fp, n, idabove.empty() ? first : idabove.back());
      });
}

void writenet(outbuf* fp, options* opts, network* net, int* count, wrgather* gather) {
  // Every writer below moves this one way down the tree, so that a prefix is
  // never built twice.
  pathscope way(net);
  int depth = 0;  // of the network being written; the top is 1
  walknets(
      net,
      [&](network* n) {
        ++depth;
        writeprog(fp, n);
        diskcheck(fp);
        writeuser(fp, n);
        diskcheck(fp);
        writesym(fp, opts, n, count, gather);
        diskcheck(fp);
        // A non-primitive symbol is written as the contents of its network,
        // which the walk visits next.
      },
      [&](network* n) {
        if (gather)
          gather->boundsink = depth == 1   ? &gather->data->bound
                              : depth == 2 ? &gather->below
                                           : nullptr;
        wrbreak(fp);
        writesig(fp, n, count, gather);
        diskcheck(fp);
        writepwr(fp, n);
        diskcheck(fp);
        --depth;
      });
}

void writeprog(outbuf* fp, network* net) {
  for (prog* p = net->progs; p; p = p->next) {
    fp->put("PROG, ");
    fp->put(p->name);
    fp->put(", ");
    fp->put(p->text);
    fp->putc('\n');
  }
}

void writeuser(outbuf* fp, network* net) {
  for (strnode* u = net->users; u; u = u->next) {
    fp->put("USER, ");
    fp->put(u->str);
    fp->putc('\n');
  }
}

}  // namespace torvask
