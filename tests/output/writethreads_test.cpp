// The networks written on several threads give what the one-thread writer
// gives: the bytes, the warnings in their places, the data gathered for the
// report, the signal count, and the same stop on a break or a failed write.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "netlist/prims.h"
#include "output/outtest.h"
#include "output/report.h"
#include "output/writepar.h"
#include "output/writeutil.h"
#include "support/workers.h"

namespace torvask {
namespace {

// What one writer call gave.
struct written {
  std::string text;     // the netlist bytes
  std::string printed;  // the console (Warning 291, a stop's message)
  std::string errors;   // standard error (the disk check's line)
  int code = -1;        // exit code, -1 when the writer returned
  int count = 0;
  long nsyms = 0;
  std::vector<std::string> unresolved, unexpanded, bound, below;
};

bool operator==(const written& a, const written& b) {
  return a.text == b.text && a.printed == b.printed && a.errors == b.errors && a.code == b.code &&
         a.count == b.count && a.nsyms == b.nsyms && a.unresolved == b.unresolved &&
         a.unexpanded == b.unexpanded && a.bound == b.bound && a.below == b.below;
}

void PrintTo(const written& w, std::ostream* os) {
  *os << w.text.size() << " bytes, code " << w.code << ", count " << w.count << ", printed \""
      << w.printed << "\"";
}

class WriteThreads : public test::OutTest {
 protected:
  std::mt19937 rng{20270105};
  int serial = 0;

  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  std::string name(const char* stem) { return stem + std::to_string(++serial); }
  char* text(const char* stem) { return stralloc(name(stem).c_str()); }

  // A network of many symbols, signals and parameters of every kind; signals
  // of networks below are bound to those of the one above.
  void fill(network* net, int nsyms, int nsigs) {
    std::vector<sig*> sigs;
    for (int i = 0; i < nsigs; ++i) {
      sig* s = findsig(net, name("N").c_str());
      s->prefix = net->prefix;
      sigs.push_back(s);
      switch (pick(8)) {
        case 0:
          s->ext = 1;
          s->dir = "IOBTU"[pick(5)];
          s->setrare().extpin = text("P");
          if (pick(2)) s->setrare().loc = test::mkzeb("LOC=P1", test::mkioentry("P1"));
          if (pick(2)) s->setrare().freq = static_cast<float>(pick(1000)) / 7.0f;
          test::pushparm(&s->setrare().extparms, "e");
          break;
        case 1:
          s->xflag = s->cflag = 1;
          s->scset = 1;
          s->setrare().sc = static_cast<float>(pick(100)) / 3.0f;
          break;
        case 2:
          s->setrare().w = pick(9);
          test::pushparm(&s->setrare().sigparms, "sp");
          break;
        case 3: s->lflag = s->nflag = s->sflag = 1; break;
        case 4: {
          // Bound to a signal of the network above (at the top, to the first
          // signal of its own).
          sig* up = net->parent ? net->parent->sigs : sigs.front();
          if (!up || up == s) break;
          for (int k = pick(5); k > 0 && up->next && up->next != s; --k) up = up->next;
          s->boundto = up->boundto ? up->boundto : up;
          break;
        }
        default: break;
      }
    }
    const char* types[] = {"INV", "AND", "DFF", "BUF", "FOO", "IOB", "BITCFG"};
    for (int i = 0; i < nsyms; ++i) {
      const char* type = types[pick(7)];
      sym* s = addsym(net, name("U").c_str(), type);
      if (pick(3) == 0) s->init = text("I");
      if (pick(4) == 0) s->blknm = text("B");
      if (pick(5) == 0) s->loc = test::mkzeb("LOC=AA", test::mkentry("A", "A"));
      if (pick(5) == 0) s->setrare().freq = static_cast<float>(pick(10000)) / 13.0f;
      if (pick(6) == 0) s->setrare().def = text("D");
      if (pick(6) == 0) test::pushparm(&s->setrare().parms, "q");
      if (pick(7) == 0) {
        cfg* c = alocT<cfg>();
        c->text = text("C");
        s->setrare().cfgs = c;
      }
      s->hierg = pick(3) - 1;  // -1 asks for Warning 291 where ids are written
      for (int k = pick(4); k >= 0; --k) {
        pin* p = addpin(s, k % 2 ? "O" : "I", k % 2 ? 'O' : 'I', sigs[pick(nsigs)]);
        p->inv = pick(2);
        if (pick(3) == 0) {
          p->setrare().dlymin = static_cast<float>(pick(100)) / 9.0;
          p->setrare().dlymax = pick(2) ? 0.0 : 12.5;
        }
        if (pick(8) == 0) {
          p->setrare().pulsewidth = 1.25f;
          p->setrare().pulsepol = '+';
        }
      }
      if (pick(10) == 0) {
        modsym* m = mkmodsym(s);
        m->name = text("M");
        m->prim = symtype(net, "NAND");
        modpin* mp = mkmodpin(m, stralloc("A"));
        mp->dir = 'I';
        mp->signame = stralloc(sigs[pick(nsigs)]->name);
      }
    }
    for (int k = 0; k < 7; ++k) addpwr_vdd(net, sigs[pick(nsigs)]->name);
    for (int k = 0; k < 3; ++k) addpwr_gnd(net, sigs[pick(nsigs)]->name);
    for (sig* s = net->sigs; s; s = s->next)
      if (!s->boundto) s->vdd = s->gnd = 1;
  }

  // Three levels below the top, networks of unequal sizes, ids on some.
  void design(int topsyms = 300) {
    fill(top, topsyms, 200);
    int id = 0;
    for (int a = 0; a < 3; ++a) {
      network* mid = expand(top, name("X").c_str(), "MID", "mid.qel");
      mid->hierid = a == 1 ? -1 : ++id;
      if (a == 2) mid->hiergs = alocT<hierg>();  // the first the walk visits
      fill(mid, 40 + 60 * a, 90);
      for (int b = 0; b < 2 + a; ++b) {
        network* low = expand(mid, name("Y").c_str(), "LOW", "low.qel");
        low->hierid = ++id;
        if (b % 2 == 0) low->hiergs = alocT<hierg>();  // ids of its own: Warning 291 for some
        fill(low, 5 + pick(30), 1 + pick(20));
        if (b == 0) expand(low, name("Z").c_str(), "EMPTY", "empty.qel");
      }
    }
  }

  // The networks written by the one-thread writer (threads 0) or on threads.
  written write(int threads, std::size_t piecesize = 4096) {
    written w;
    reportdata data;
    wrgather gather{.data = &data, .boundsink = nullptr, .below = {}};
    w.printed = test::stdout_of([&] {
      w.errors = test::stderr_of([&] {
        w.text = test::render([&](outbuf* o) {
          w.code = test::exit_code_of([&] {
            if (threads == 0) {
              writenet(o, &opts, top, &w.count, &gather);
            } else {
              setrunthreads(threads);
              writenet_threads(o, &opts, top, &w.count, &gather, piecesize);
            }
          });
        });
      });
    });
    w.nsyms = data.nsyms;
    for (const rptsym& r : data.unresolved) w.unresolved.push_back(r.s->name);
    for (const rptsym& r : data.unexpanded) w.unexpanded.push_back(r.s->name);
    for (const sig* s : data.bound) w.bound.push_back(s->name);
    for (const sig* s : gather.below) w.below.push_back(s->name);
    return w;
  }
};

// Every thread count with pieces of every size, from one record a piece
// (a cut at every place the walk allows) to one piece for everything.
TEST_F(WriteThreads, EveryThreadCountAndPieceSizeGivesTheOneThreadResult) {
  design();
  for (bool ids : {false, true}) {
    opts.hierids = ids;
    const written one = write(0);
    ASSERT_EQ(one.code, -1);
    ASSERT_GT(one.text.size(), 20000u);
    ASSERT_GT(one.nsyms, 500);
    EXPECT_FALSE(one.bound.empty());
    EXPECT_FALSE(one.below.empty());
    EXPECT_FALSE(one.unexpanded.empty());
    EXPECT_EQ(one.printed.find("Warning 291") != std::string::npos, ids);
    for (int threads : {1, 2, 3, 8})
      for (std::size_t piecesize : {1, 2, 3, 17, 100, 4096}) {
        SCOPED_TRACE("ids " + std::to_string(ids) + ", threads " + std::to_string(threads) +
                     ", pieces of " + std::to_string(piecesize));
        EXPECT_EQ(write(threads, piecesize), one);
      }
  }
}

// A big list of signals made by settling, and one of symbols pushed as the
// reader pushes them, are cut into pieces from the order kept then, and only
// while every link still holds: the lists as they were, with a record taken
// out of each, with records added after, with new heads, and with symbols
// pushed to another network in between each give the one-thread result.
TEST_F(WriteThreads, BigKeptListsGiveTheOneThreadResultAlsoWhenChangedAfter) {
  setrunthreads(2);  // the lists are kept for a writer on threads
  sigs_defer(top);
  std::vector<sig*> made;
  for (int i = 0; i < 70000; ++i) {
    sig* s = findsig(top, name(i % 3 ? "N" : "D<").c_str());
    s->ext = 1;
    s->dir = "IOB"[i % 3];
    made.push_back(s);
  }
  sigs_settle(top, false);
  for (int i = 0; i < 70000; ++i) {
    sym* s = mksym();
    s->name = text("U");
    s->prim = symtype(top, i % 2 ? "INV" : "DFF");
    pushsym(top, s);
    addpin(s, "I", 'I', made[static_cast<std::size_t>(pick(70000))]);
  }
  auto same = [&](const char* what) {
    SCOPED_TRACE(what);
    const written one = write(0);
    for (int threads : {2, 4}) EXPECT_EQ(write(threads, 1000), one) << threads << " threads";
  };
  same("as they were");
  sig* mid = top->sigs;
  for (int k = 0; k < 35000; ++k) mid = mid->next;
  mid->next = mid->next->next;
  sym* smid = top->syms;
  for (int k = 0; k < 35000; ++k) smid = smid->next;
  smid->next = smid->next->next;
  same("one of each taken out");
  auto push = [&](network* net, const char* stem) {
    sym* s = mksym();
    s->name = text(stem);
    s->prim = symtype(net, "BUF");
    pushsym(net, s);
  };
  network* other = expand(top, "X1", "LOW", "low.qel");
  for (int i = 0; i < 5; ++i) push(other, "V");
  for (int i = 0; i < 5; ++i) push(top, "U");  // pushed to again after another network
  fill(top, 50, 20);                           // signals added on arrival, and symbols using them
  same("added after");
  top->sigs = top->sigs->next;
  top->syms = top->syms->next;
  same("new heads");
}

// On standard output the netlist and the warnings share one stream: each
// warning stands between the same bytes, and the stream gets the same chunks.
TEST_F(WriteThreads, OnStandardOutputEachWarningStandsBetweenTheSameBytes) {
  design();
  opts.hierids = 1;
  auto onstdout = [&](int threads, std::size_t piecesize) {
    std::string both = test::stdout_of([&] {
      outbuf ob(stdout, 4096);
      int count = 0;
      if (threads == 0) {
        writenet(&ob, &opts, top, &count, nullptr);
      } else {
        setrunthreads(threads);
        writenet_threads(&ob, &opts, top, &count, nullptr, piecesize);
      }
      ob.drain();
    });
    return both;
  };
  const std::string one = onstdout(0, 0);
  ASSERT_NE(one.find("Warning 291"), std::string::npos);
  for (int threads : {2, 3, 8})
    for (std::size_t piecesize : {1, 17, 4096}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", pieces of " +
                   std::to_string(piecesize));
      EXPECT_TRUE(onstdout(threads, piecesize) == one);
    }
}

// A break already set stops both at the first poll of the symbols, with the
// same bytes handed on before the stop.
TEST_F(WriteThreads, ABreakStopsWhereTheOneThreadWriterStops) {
  design();
  breakflg = 1;
  const written one = write(0);
  EXPECT_EQ(one.code, 10);
  EXPECT_NE(one.printed.find("Break detected"), std::string::npos);
  for (int threads : {2, 5})
    for (std::size_t piecesize : {1, 64}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(write(threads, piecesize), one);
    }
  breakflg = 0;
}

// A stream that refuses every write: the disk check after the first network
// part that reaches the stream ends the run, after the same warnings (a
// small top, so that warnings come before the first write).
TEST_F(WriteThreads, AFailedWriteStopsAfterTheSameWarnings) {
  design(10);
  opts.hierids = 1;
  auto failing = [&](int threads, std::size_t piecesize) {
    FILE* full = std::fopen("/dev/full", "w");
    EXPECT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    written w;
    w.printed = test::stdout_of([&] {
      w.errors = test::stderr_of([&] {
        outbuf ob(full, 4096);
        w.code = test::exit_code_of([&] {
          if (threads == 0) {
            writenet(&ob, &opts, top, &w.count, nullptr);
          } else {
            setrunthreads(threads);
            writenet_threads(&ob, &opts, top, &w.count, nullptr, piecesize);
          }
        });
      });
    });
    std::fclose(full);
    return w;
  };
  const written one = failing(0, 0);
  EXPECT_EQ(one.code, 4);
  EXPECT_NE(one.printed.find("ERROR 250"), std::string::npos);
  EXPECT_NE(one.printed.find("Warning 291"), std::string::npos) << one.printed << one.errors;
  for (int threads : {2, 4})
    for (std::size_t piecesize : {1, 33, 4096}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(failing(threads, piecesize), one);
    }
}

}  // namespace
}  // namespace torvask
