// The whole netlist file: order of the parts, header, HIERG records, the work
// file and its failures.
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <csignal>
#include <filesystem>
#include <set>

#include "output/outtest.h"
#include "support/sysunix.h"

namespace torvask {
namespace {

namespace fs = std::filesystem;

// The tests share one path: SetUp() points the writer at `out` in a scratch directory, a test
// builds its tree under `top`, run() writes it, and the exit code, `printed` and the files in
// `dir` are compared with header() plus a body.
class WriteQelTest : public test::OutTest {
 protected:
  std::string dir;
  std::string out;
  int count = 0;

  void SetUp() override {
    OutTest::SetUp();
    dir = test::scratch_dir();
    out = dir + "/out.qel";
    opts.outfile = stralloc(out.c_str());
    // The work-file name is built from this number, padded to five digits: 1234 gives MRG01234.
    // Fixing it lets a test occupy that name beforehand or expect it in a message.
    mktemp_pid() = 1234;
  }

  // `letters` brings its own leading blank, as in " f h", so the blank after "Options:" ends the
  // line when no option is in use and is doubled otherwise.
  std::string header(const char* letters) {
    return std::string("ZEBNET, 4\nPROG, TORVASK, ") + pgm_ver() +
           ", Created from top.qel: Mon Jan  6 14:03:09 1992: Options: " + letters +
           "\nPART, 4005\n";
  }

  // Runs the writer; returns its exit code (-1 when it returned) and keeps
  // what it printed.
  std::string printed;
  int run() {
    int code = -1;
    // The exit is caught inside the capture, so what the writer printed before it stopped is kept
    // in `printed` as well.
    printed =
        test::stdout_of([&] { code = test::exit_code_of([&] { writeqel(&opts, top, &count); }); });
    return code;
  }

  // A small two-level design.
  void design() {
    prog* p = alocT<prog>();
    p->name = stralloc("OLDPROG");
    p->text = stralloc("v1, from elsewhere");
    top->progs = p;
    top->users = test::textnode("hello");
    sym* g1 = addsym(top, "G1", "INV");
    sig* n1 = findsig(top, "N1");
    // The pin in U1 writes N1 too. A signal without a prefix of its own takes that of the network
    // being written, which would give U1/N1 there.
    n1->prefix = top->prefix;
    n1->lflag = 1;
    addpin(g1, "O", 'O', n1);
    network* sub = expand(top, "U1", "ADDER8", "add8.qel");
    sym* g2 = addsym(sub, "G2", "AND");
    sig* a = findsig(sub, "A");
    // Bound to N1, A gives the pin its upper name and gets no SIG record.
    a->boundto = n1;
    addpin(g2, "I", 'I', a);
    findsig(sub, "S")->lflag = 1;
    // A PWR name needs both the flag on the signal and the entry in the network's list. VCC has no
    // SIG flag, so it shows up in the PWR record alone, yet it is counted.
    findsig(sub, "VCC")->vdd = 1;
    addpwr_vdd(sub, "VCC");
    sub->users = test::textnode("inner");
  }
  std::string designbody() {
    // The order shows the walk: a network's PROG, USER and symbols come first, then the networks
    // below it in full, and its own signals last. So N1 of the top follows all of U1.
    return "PROG, OLDPROG, v1, from elsewhere\n"
           "USER, hello\n"
           "SYM, G1, INV\nPIN, O, O, N1\nEND\n"
           "USER, inner\n"
           "SYM, U1/G2, AND\nPIN, I, I, N1\nEND\n"
           "SIG, U1/S, L\n"
           "PWR, 1, U1/VCC\n"
           "SIG, N1, L\n"
           "EOF\n";
  }
};

TEST_F(WriteQelTest, WritesTheTreeAndReplacesTheOutput) {
  design();
  test::write_file(out, "old netlist\n");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(printed, "Netlist written to file " + out + "\n");
  EXPECT_EQ(test::read_file(out), header("") + designbody());
  EXPECT_EQ(count, 3);  // N1, and VCC and S below; the bound A is not counted
  // The work file was made in this same directory; that it is gone shows it was moved onto the
  // output, not copied.
  EXPECT_EQ(test::listdir(dir), (std::set<std::string>{"out.qel"}));
}

TEST_F(WriteQelTest, HeaderNamesTheOptionsInUse) {
  struct Case {
    void (*set)(options*);
    const char* letters;
  } cases[] = {
      {[](options*) {}, ""},
      {[](options* o) { o->quiet = 1; }, " q"},
      {[](options* o) {
         // Set in one go to show that the letters come in a fixed order, whatever the order of the
         // assignments.
         o->abbrev = o->hierids = o->quiet = o->tostdout = 1;
         o->parttype = stralloc("4005");
         o->dirs = test::textnode("lib");
       },
       " d p f q h a"},
  };
  for (const auto& c : cases) {
    options o{};
    c.set(&o);
    EXPECT_EQ(test::render([&](outbuf* fp) { writehdr(fp, top, &o); }), header(c.letters));
  }
  // The PART line follows the network's part type, not the option: the cases above have it even
  // with no option set, and without a type on the network the line is left out.
  top->parttype = nullptr;
  options o{};
  EXPECT_EQ(test::render([&](outbuf* fp) { writehdr(fp, top, &o); }),
            "ZEBNET, 4\nPROG, TORVASK, " + std::string(pgm_ver()) +
                ", Created from top.qel: Mon Jan  6 14:03:09 1992: Options: \n");
}

TEST_F(WriteQelTest, HiergRecordsInPostOrderWithHierarchyIds) {
  top->hierid = 0;
  // With top at id 0, its direct children name 0 as their parent, and top itself gets no record.
  network* sub = expand(top, "U1", "ADDER8", "add8.qel");
  sub->hierid = 3;
  // Records stored on a network come after those of the networks below it and before its own.
  // Their parent ids are written as stored: 3 is U1 itself, 2 the record ahead in the list.
  hierg* h = alocT<hierg>();
  h->id = 2;
  h->type = stralloc("T");
  h->name = stralloc("N");
  h->filename = stralloc("f.qel");
  h->parentid = 3;
  h->loc = test::mkzeb("LOC=AA", test::mkentry("A", "A"));
  hierg* h2 = alocT<hierg>();
  h2->id = 4;
  h2->type = stralloc("T2");
  h2->name = stralloc("N2");
  h2->filename = stralloc("g.qel");
  h2->parentid = 2;
  h->next = h2;
  sub->hiergs = h;
  network* inner = expand(sub, "U2", "INNER", "inner.qel");
  inner->hierid = 1;
  network* second = expand(top, "U3", "ADDER8", "add8.qel");
  second->hierid = 5;
  sym* leaf = addsym(inner, "G", "BUF");
  // U2 holds no stored HIERG records, so the id on the SYM line is the network's own, here equal
  // to the symbol's.
  leaf->hierg = 1;
  top->hiergs = nullptr;

  opts.hierids = 1;
  EXPECT_EQ(run(), -1);
  // Newest first in macros: U3 before U1.
  EXPECT_EQ(test::read_file(out), header(" h") +
                                      "HIERG, 5, ADDER8, U3, add8.qel, 0\n"
                                      "HIERG, 1, INNER, U2, inner.qel, 3\n"
                                      "HIERG, 2, T, N, f.qel, 3, LOC=AA\n"
                                      "HIERG, 4, T2, N2, g.qel, 2\n"
                                      "HIERG, 3, ADDER8, U1, add8.qel, 0\n"
                                      "SYM, U1/U2/G, BUF, HIERG = 1\nEND\n"
                                      "EOF\n");

  // The same tree again with the option off: the ids are still set, but neither the records nor
  // the SYM parameter appear, and the second run replaces the first file.
  opts.hierids = 0;
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(test::read_file(out), header("") + "SYM, U1/U2/G, BUF\nEND\nEOF\n");
}

TEST_F(WriteQelTest, StandardOutputWithoutWorkFile) {
  design();
  opts.tostdout = 1;
  opts.outfile = nullptr;
  EXPECT_EQ(run(), -1);
  // The comparison is exact, so the "Netlist written" message must be absent: on standard output
  // it would end up inside the netlist.
  EXPECT_EQ(printed, header(" f") + designbody());
  EXPECT_TRUE(test::listdir(dir).empty());
}

TEST_F(WriteQelTest, ReadOnlyOutputLeavesTheNetlistInTheWorkFile) {
  design();
  test::write_file(out, "old\n");
  // rename() asks for write permission on the directory, not on the file it replaces, so mode 0444
  // would not stop it by itself. The writer has to refuse, and the new netlist must survive in the
  // work file.
  chmod(out.c_str(), 0444);
  EXPECT_EQ(run(), 4);
  std::string work = dir + "/MRG01234";
  EXPECT_EQ(printed, "Unable to rename temp file " + work + " to " + out +
                         "\n ZEB netlist is in file " + work + "\n");
  EXPECT_EQ(test::read_file(out), "old\n");
  EXPECT_EQ(test::read_file(work), header("") + designbody());
  chmod(out.c_str(), 0644);
}

TEST_F(WriteQelTest, OutputThatIsADirectoryFailsTheMove) {
  fs::create_directory(out);
  EXPECT_EQ(run(), 4);
  // rfind() from position 0 is a starts-with test; the rest of the message is left open.
  EXPECT_EQ(printed.rfind("Unable to rename temp file " + dir + "/MRG01234 to " + out, 0), 0u);
  EXPECT_TRUE(fs::is_directory(out));
}

TEST_F(WriteQelTest, WorkFileNeverOpensAPlantedName) {
  // A link planted under the first work-file name is passed over, and what it
  // points to stays untouched.
  std::string victim = dir + "/victim";
  test::write_file(victim, "keep\n");
  fs::create_symlink(victim, dir + "/MRG01234");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(test::read_file(victim), "keep\n");
  EXPECT_EQ(test::read_file(out), header("") + "EOF\n");
  // MRG01234 in the listing is the link, still in place: the work file took another name and was
  // moved to out.qel.
  EXPECT_EQ(test::listdir(dir), (std::set<std::string>{"MRG01234", "out.qel", "victim"}));
}

TEST_F(WriteQelTest, WorkFileInTheOutputsDirectoryCannotBeMade) {
  // The work file goes into the whole directory of the output, however long.
  for (const std::string& missing :
       {std::string("/missing/"), "/" + std::string(1100, 'd') + "/"}) {
    // The error count adds up over runs, so it is cleared for the second path. That path has a
    // 1100-character component, which the message must show uncut.
    errcnt() = 0;
    opts.outfile = stralloc((dir + missing + "out.qel").c_str());
    EXPECT_EQ(run(), 4);
    EXPECT_EQ(printed, "ERROR 281:\n    Unable to open temporary work file '" + dir + missing +
                           "MRG01234'\n");
    EXPECT_EQ(errcnt(), 1);
  }
}

TEST_F(WriteQelTest, WriteErrorStopsWithError250AndKeepsTheWorkFile) {
  // Enough signals that the netlist cannot fit under a 4 KiB file-size limit.
  for (int i = 0; i < 1000; ++i) findsig(top, ("NET" + std::to_string(i)).c_str())->lflag = 1;
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Just the soft limit goes down; the hard one stays, so the old value can be set again below.
  small.rlim_cur = 4096;
  // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error the writer can report.
  auto oldxfsz = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  int code = -1;
  std::string err = test::stderr_of([&] { code = run(); });
  // Limit and signal handling hold for the whole process, so both go back before anything is
  // checked.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldxfsz);

  std::string work = dir + "/MRG01234";
  EXPECT_EQ(code, 4);
  // The two messages name different files: standard error the output asked for, standard output
  // the work file that holds what was written.
  EXPECT_EQ(err, "Error accessing file " + out + " (possible disk full condition).\n");
  EXPECT_EQ(printed,
            "ERROR 250: Error while writing QEL information to disk.\n"
            "\tSome information may be found in file " +
                work +
                ".\n"
                "\tCheck for disk full condition.\n");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(fs::exists(work));
}

TEST_F(WriteQelTest, WriteErrorOnStandardOutputIsReported) {
  opts.tostdout = 1;
  opts.outfile = nullptr;
  findsig(top, "N")->lflag = 1;
  // Text still waiting in stdout must leave before descriptor 1 is switched to /dev/full, where
  // each write fails as on a full disk.
  std::fflush(stdout);
  int saved = dup(1);
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  dup2(full, 1);
  int code = -1;
  // run() is not used here: its capture of standard output would take the place of /dev/full.
  std::string err =
      test::stderr_of([&] { code = test::exit_code_of([&] { writeqel(&opts, top, &count); }); });
  // What could not be written is dropped and the error mark cleared before the old descriptor
  // returns; otherwise the leftover could appear on the real output and later checks of stdout
  // would see the old error.
  __fpurge(stdout);
  clearerr(stdout);
  dup2(saved, 1);
  close(saved);
  close(full);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(err, "Error accessing file standard output (possible disk full condition).\n");
}

TEST_F(WriteQelTest, WarningWhileWritingToStandardOutputStaysInPlace) {
  // The warning is printed while the SYM line is being written, so on
  // standard output it stands inside that line.
  opts.tostdout = 1;
  opts.hierids = 1;
  opts.outfile = nullptr;
  top->hierid = 0;
  network* sub = expand(top, "U1", "ADDER8", "add8.qel");
  sub->hierid = 2;
  // With a stored HIERG record on the network, a symbol is expected to bring its own id. G has
  // none, so the writer warns and falls back to the network's id 2. The record's unset texts give
  // empty fields.
  sub->hiergs = alocT<hierg>();
  sub->hiergs->id = 1;
  sub->hiergs->parentid = 2;
  addsym(sub, "G", "BUF");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(printed, header(" f h") +
                         "HIERG, 1, , , , 2\n"
                         "HIERG, 2, ADDER8, U1, add8.qel, 0\n"
                         "SYM, U1/G, BUFWarning 291:\n    No 'HIERG = id' information attached to "
                         "input SYM 'G',  Cannot determine exact place in hierarchy\n"
                         ", HIERG = 2\nEND\nEOF\n");
}

TEST_F(WriteQelTest, BreakBeforeTheBodyKeepsTheOrderOnStandardOutput) {
  design();
  opts.tostdout = 1;
  opts.outfile = nullptr;
  // The break is already pending when the writer starts. It is noticed after the header, which
  // must therefore reach standard output before the message does; exit code 10 tells it from a
  // write error's 4.
  breakflg = 1;
  EXPECT_EQ(run(), 10);
  EXPECT_EQ(printed, header(" f") + "TORVASK: Break detected.\n");
}

}  // namespace
}  // namespace torvask
