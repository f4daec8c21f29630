// The merge report: its name, opening, header, file list and closing sections.
#include "output/report.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "output/outtest.h"
#include "output/reportwalk.h"
#include "support/readlist.h"

namespace torvask {
namespace {

namespace fs = std::filesystem;

std::string headertext() {
  return std::string("TORVASK Ver. ") + pgm_ver() +
         " \nMerges a hierarchy of QEL netlists into one flat netlist.\n";
}

class ReportTest : public test::OutTest {
 protected:
  std::string dir;
  void SetUp() override {
    OutTest::SetUp();
    dir = test::scratch_dir();
  }
  // A whole run from the report's opening to its closing: netlist, then report.
  void mergewith(options& o) {
    rptopen(&o);
    int count = 0;
    test::stdout_of([&] {
      writeqel(&o, top, &count);
      report(top, &o, count);
    });
    rptclose();
  }
};

TEST_F(ReportTest, NameChoiceAndHeader) {
  struct Case {
    const char* report;   // -o
    const char* outfile;  // null with -f
    const char* want;     // relative to the scratch directory
  } cases[] = {
      {"given.mrg", "out.qel", "given.mrg"},
      {nullptr, "out.qel", "out.mrg"},
      {nullptr, "a.b.qel", "a.b.mrg"},
      {nullptr, nullptr, "torvask.rpt"},
  };
  auto here = fs::current_path();
  for (const Case& c : cases) {
    std::string d = test::scratch_dir();
    fs::current_path(d);  // -f puts the report in the current directory
    options o{};
    if (c.report) o.report = stralloc(c.report);
    if (c.outfile)
      o.outfile = stralloc(c.outfile);
    else
      o.tostdout = 1;
    std::string out = test::stdout_of([&] { rptopen(&o); });
    EXPECT_EQ(out, "");
    EXPECT_STREQ(rptname(), c.want);
    EXPECT_EQ(o.report == nullptr, c.report == nullptr);  // the options stay as given
    EXPECT_NE(rptfp(), stdout);
    EXPECT_NE(rptfp(), stderr);
    rptclose();
    EXPECT_EQ(test::read_file(d + "/" + c.want), headertext()) << c.want;
    EXPECT_EQ(fs::directory_iterator(d)->path().filename(), c.want);  // nothing else left
    fs::current_path(here);
  }
}

TEST_F(ReportTest, ReportNameOnlyEverHoldsACompleteReport) {
  std::string name = dir + "/out.mrg";
  test::write_file(name, "report of the last run\n");
  chmod(name.c_str(), 0640);
  options o{};
  o.outfile = stralloc((dir + "/out.qel").c_str());
  rptopen(&o);
  test::stdout_of([] { rptfiles("top.qel"); });
  std::fflush(rptfp());
  EXPECT_EQ(test::read_file(name), "report of the last run\n");
  test::stdout_of([&] { report(top, &o, 0); });
  rptclose();
  EXPECT_EQ(rptfp(), nullptr);
  std::string got = test::read_file(name);
  EXPECT_EQ(got.rfind(headertext() + "\nList of files read\n    Read file top.qel\n", 0), 0u);
  EXPECT_NE(got.find("   0 unresolved symbols\n"), std::string::npos);
  struct stat st;
  stat(name.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  rptclose();  // a second close does nothing
}

TEST_F(ReportTest, ReportNamedLikeTheOutputGivesWayToTheNetlist) {
  std::string name = dir + "/x.mrg";
  options o{};
  o.outfile = stralloc(name.c_str());
  o.report = stralloc(name.c_str());
  mergewith(o);
  EXPECT_EQ(test::read_file(name).rfind("ZEBNET, 4\n", 0), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ReportTest, ReportNamedLikeTheOutputThroughAnotherPathGivesWayToo) {
  // The same file spelled through another path to its directory.
  std::string name = dir + "/x.mrg";
  fs::create_directory(dir + "/sub");
  options o{};
  o.outfile = stralloc(name.c_str());
  o.report = stralloc((dir + "/sub/../x.mrg").c_str());
  mergewith(o);
  EXPECT_EQ(test::read_file(name).rfind("ZEBNET, 4\n", 0), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(ReportTest, ReportFileSharedWithOthersIsReplacedNotEmptied) {
  // A report file with a second name (a netlist of the run, say), or one that
  // belongs to another user, is replaced through the work file: the other
  // name keeps its text, the new report keeps the old one's permission bits.
  std::string name = dir + "/out.mrg";
  std::string link = dir + "/cell.qel";
  test::write_file(name, "netlist\n");
  chmod(name.c_str(), 0640);
  fs::create_hard_link(name, link);
  options o{};
  o.report = stralloc(name.c_str());
  rptopen(&o);
  EXPECT_EQ(test::read_file(link), "netlist\n");  // never emptied while the run reads it
  rptclose();
  EXPECT_EQ(test::read_file(link), "netlist\n");
  EXPECT_EQ(test::read_file(name), headertext());
  EXPECT_EQ(fs::hard_link_count(name), 1u);
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  fs::remove(link);

  if (geteuid() != 0) GTEST_SKIP() << "needs to hand the file to another owner";
  ASSERT_EQ(chown(name.c_str(), 4242, 4242), 0);
  chmod(name.c_str(), 0666);
  reset_report();
  rptopen(&o);
  rptclose();
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(test::read_file(name), headertext());
}

TEST_F(ReportTest, LinkAtTheReportNameIsNeverWrittenThrough) {
  // A link at the report name is replaced by the finished report; the file it
  // points to keeps its text.
  std::string victim = dir + "/victim";
  test::write_file(victim, "keep\n");
  std::string name = dir + "/out.mrg";
  fs::create_symlink(victim, name);
  options o{};
  o.report = stralloc(name.c_str());
  rptopen(&o);
  rptclose();
  EXPECT_FALSE(fs::is_symlink(name));
  EXPECT_EQ(test::read_file(name), headertext());
  EXPECT_EQ(test::read_file(victim), "keep\n");

  // The report named like the output: while no netlist took the name, the
  // finished report replaces the link too.
  reset_report();
  fs::remove(name);
  fs::create_symlink(victim, name);
  o.outfile = stralloc(name.c_str());
  rptopen(&o);
  rptclose();
  EXPECT_FALSE(fs::is_symlink(name));
  EXPECT_EQ(test::read_file(name), headertext());
  EXPECT_EQ(test::read_file(victim), "keep\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);

  // A netlist moved under that name during the run wins over the report.
  reset_report();
  fs::remove(name);
  fs::create_symlink(victim, name);
  rptopen(&o);
  test::write_file(dir + "/netlist", "EOF\n");
  fs::rename(dir + "/netlist", name);
  rptclose();
  EXPECT_EQ(test::read_file(name), "EOF\n");
  EXPECT_EQ(test::read_file(victim), "keep\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(ReportTest, ReportCutShortByAWriteErrorKeepsTheLastOne) {
  // A report that could not be written whole never replaces the last
  // finished one; the console says so and no work file stays.
  std::string name = dir + "/out.mrg";
  test::write_file(name, "report of the last run\n");
  options o{};
  o.report = stralloc(name.c_str());
  rptopen(&o);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  auto oldxfsz = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  test::stdout_of([] { rptfiles("top.qel"); });
  for (int i = 0; i < 400; ++i) std::fputs("    a line of the report that will not fit\n", rptfp());
  std::string out = test::stdout_of([] { rptclose(); });
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldxfsz);
  EXPECT_EQ(out,
            "Warning 296: Unable to write report file " + name + "; the old report is kept.\n");
  EXPECT_EQ(test::read_file(name), "report of the last run\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ReportTest, ReportThatCannotBeMovedIsKeptAndNamed) {
  // A report name too long for the file system: the finished report stays in
  // its work file, which the console names.
  std::string name = dir + "/" + std::string(300, 'r') + ".mrg";
  options o{};
  o.report = stralloc(name.c_str());
  rptopen(&o);
  std::string out = test::stdout_of([] { rptclose(); });
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("RPT", 0), 0u);
  EXPECT_EQ(out, "Warning 296: Unable to move the report into place; it is kept in " + dir + "/" +
                     left[0] + ".\n");
  EXPECT_EQ(test::read_file(dir + "/" + left[0]), headertext());
}

TEST_F(ReportTest, RunThatEndsWithTheReportOpenFinishesIt) {
  // A run that ends without rptclose (its context goes away) finishes the
  // report as rptclose does: moved under its name, or kept in its work file
  // and named on the console when the move fails.
  struct Case {
    std::string base;
    bool moves;
  } cases[] = {{"out.mrg", true}, {std::string(300, 'r') + ".mrg", false}};
  for (const Case& c : cases) {
    std::string d = test::scratch_dir();
    std::string name = d + "/" + c.base;
    std::string out = test::stdout_of([&] {
      context run;
      usecontext use(run);
      options o{};
      o.report = stralloc(name.c_str());
      rptopen(&o);
      std::fputs("last line\n", rptfp());
    });
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(d)) left.push_back(e.path().filename().string());
    ASSERT_EQ(left.size(), 1u) << c.base;
    if (c.moves) {
      EXPECT_EQ(left[0], c.base);
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(left[0].rfind("RPT", 0), 0u);
      EXPECT_EQ(out, "Warning 296: Unable to move the report into place; it is kept in " + d + "/" +
                         left[0] + ".\n");
    }
    EXPECT_EQ(test::read_file(d + "/" + left[0]), headertext() + "last line\n") << c.base;
  }
  EXPECT_EQ(rptname(), std::string());  // this run's report was never chosen
}

TEST_F(ReportTest, UnopenableReportFallsBackToTheConsole) {
  std::string name = dir + "/ro.mrg";
  test::write_file(name, "kept\n");
  chmod(name.c_str(), 0444);
  struct Case {
    bool tostdout;
    FILE* want;
  } cases[] = {{false, stdout}, {true, stderr}};
  for (const Case& c : cases) {
    reset_report();
    rptfp() = nullptr;
    options o{};
    o.report = stralloc(name.c_str());
    o.tostdout = c.tostdout;
    std::string out = test::stdout_of([&] { rptopen(&o); });
    EXPECT_EQ(out, "Warning 282:\n    Unable to open report file " + name + "\n");
    EXPECT_EQ(rptfp(), c.want);
  }
  EXPECT_EQ(test::read_file(name), "kept\n");
  chmod(name.c_str(), 0644);

  // A report name that is a directory cannot be opened either.
  reset_report();
  rptfp() = nullptr;
  options o{};
  o.report = stralloc(dir.c_str());
  EXPECT_EQ(test::stdout_of([&] { rptopen(&o); }),
            "Warning 282:\n    Unable to open report file " + dir + "\n");
  EXPECT_EQ(rptfp(), stdout);
}

TEST_F(ReportTest, LongUnopenableReportNameIsCutBeforeTheLineEnd) {
  std::string name = dir + "/" + std::string(3000, 'r') + "/out.mrg";
  options o{};
  o.report = stralloc(name.c_str());
  std::string out = test::stdout_of([&] { rptopen(&o); });
  const std::string head = "Warning 282:\n    ";
  ASSERT_EQ(out.rfind(head, 0), 0u);
  std::string text = out.substr(head.size());
  EXPECT_EQ(text.size(), 2047u);
  EXPECT_EQ(text.rfind("Unable to open report file " + dir, 0), 0u);
  EXPECT_TRUE(text.ends_with("rrr\n"));
}

TEST_F(ReportTest, FilesReadGoToReportAndConsole) {
  char* data = nullptr;
  std::size_t size = 0;
  rptfp() = open_memstream(&data, &size);
  std::string out = test::stdout_of([&] {
    rptfiles("top.qel");
    rptfiles("sub/add8.qel");
  });
  std::fclose(rptfp());
  rptfp() = nullptr;
  std::string listing = "\nList of files read\n    Read file top.qel\n    Read file sub/add8.qel\n";
  EXPECT_EQ(std::string(data, size), listing);
  EXPECT_EQ(out, listing);
  std::free(data);

  // With standard output as the report every line comes twice, report copy first.
  reset_readlist();
  rptfp() = stdout;
  EXPECT_EQ(test::stdout_of([&] { rptfiles("a.qel"); }),
            "\nList of files read\n\nList of files read\n"
            "    Read file a.qel\n    Read file a.qel\n");
}

class ReportSectionsTest : public ReportTest {
 protected:
  std::string sections(options& o, int count) {
    char* data = nullptr;
    std::size_t size = 0;
    rptfp() = open_memstream(&data, &size);
    report(top, &o, count);
    std::fclose(rptfp());
    rptfp() = nullptr;
    std::string s(data, size);
    std::free(data);
    return s;
  }
  // Three levels: bindings, unresolved and unexpanded symbols at each.
  void design() {
    addsym(top, "P1", "INV");
    addsym(top, "X1", "FOO");
    addsym(top, "D1", "BAR")->setrare().def = stralloc("yes");
    sig* b = findsig(top, "B");
    b->prefix = top->prefix;
    sig* c = findsig(top, "C");
    c->prefix = top->prefix;
    network* sub = expand(top, "U1", "ADDER8", "add8.qel");
    addsym(sub, "G", "AND");
    addsym(sub, "X2", "FOO");
    sig* a = findsig(sub, "A");
    a->prefix = sub->prefix;
    a->boundto = b;
    sig* l = findsig(sub, "LONGERNAME");
    l->prefix = sub->prefix;
    l->boundto = c;
    network* inner = expand(sub, "U2", "INNER", "inner.qel");
    addsym(inner, "X3", "FOO");
    addsym(inner, "D2", "BAR")->setrare().def = stralloc("d");
    sig* q = findsig(inner, "Q");  // two levels down: not listed
    q->prefix = inner->prefix;
    q->boundto = b;
  }
  // Writes the tree as a run does, into the scratch directory.
  void writetree() {
    options w{};
    w.outfile = stralloc((dir + "/out.qel").c_str());
    int count = 0;
    test::stdout_of([&] { writeqel(&w, top, &count); });
  }
  // One level of a random tree and, up to four levels deep, the levels below.
  void randomlevel(network* net, int depth, std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* types[] = {"INV", "AND", "FOO", "BAR"};
    for (int i = 0, n = pick(6); i < n; ++i) {
      std::string name = "S" + std::to_string(depth) + "_" + std::to_string(i);
      int kind = pick(4);
      sym* s = addsym(net, name.c_str(), types[kind]);
      if (kind == 3) s->setrare().def = stralloc("d");
    }
    for (int i = 0, n = pick(8); i < n; ++i) {
      sig* g = findsig(net, ("N" + std::to_string(pick(20))).c_str());
      g->prefix = net->prefix;
      if (net->parent && net->parent->sigs && pick(3) != 0) {
        sig* to = net->parent->sigs;
        for (int k = pick(4); k > 0 && to->next; --k) to = to->next;
        while (to->boundto) to = to->boundto;
        g->boundto = to;
      }
    }
    if (depth == 3) return;
    for (int i = 0, n = pick(4); i < n; ++i) {
      std::string name = "U" + std::to_string(i);
      std::string file = "cell" + std::to_string(depth) + std::to_string(i) + ".qel";
      randomlevel(expand(net, name.c_str(), "CELL", file.c_str()), depth + 1, rng);
    }
  }
};

TEST_F(ReportSectionsTest, AllSections) {
  // The same sections from the lists the writer gathers and from the
  // reference walk of the tree.
  for (bool written : {false, true}) {
    SetUp();
    design();
    options o{};
    if (written)
      writetree();
    else
      test::gatherbywalk(top);
    EXPECT_EQ(sections(o, 7),
              "\nSignal Binding Report:\n"
              "U1/LONGERNAME bound to C\n"
              "      U1/A bound to B\n"
              "\n"
              "Report of unresolved symbols:\n"
              "    Symbol X1 in file top.qel.\n"
              "    Symbol X2 in file add8.qel.\n"
              "    Symbol X3 in file inner.qel.\n"
              "Report of symbols not expanded:\n"
              "    Symbol D1 in file top.qel.\n"
              "    Symbol D2 in file inner.qel.\n"
              "\nItems in network:\n"
              "   7 signals\n"
              "   4 primitive symbols\n"
              "   3 unresolved symbols\n")
        << (written ? "gathered while writing" : "walked");
  }
}

TEST_F(ReportSectionsTest, WriterGathersTheListsOfTheWalk) {
  // Random trees: every level with primitive, unresolved and DEF symbols, and
  // signals bound to the level above (or left unbound). What the writer
  // gathers must be the walk's lists, entry for entry and in the same order.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SetUp();
    std::mt19937 rng(seed);
    randomlevel(top, 0, rng);
    reportdata want;
    test::rptwalk(top, &want);
    writetree();
    // A symbol added after writing is seen by a walk but not in what the
    // writer gathered: the lists below are the gathered ones.
    addsym(top, "LATE", "FOO");
    const reportdata& got = reportlists(top);
    EXPECT_EQ(got.top, top);
    EXPECT_EQ(got.bound, want.bound) << "seed " << seed;
    auto same = [](const std::vector<rptsym>& a, const std::vector<rptsym>& b) {
      return std::equal(
          a.begin(), a.end(), b.begin(), b.end(),
          [](const rptsym& x, const rptsym& y) { return x.s == y.s && x.net == y.net; });
    };
    EXPECT_TRUE(same(got.unresolved, want.unresolved)) << "seed " << seed;
    EXPECT_TRUE(same(got.unexpanded, want.unexpanded)) << "seed " << seed;
    EXPECT_EQ(got.nsyms, want.nsyms) << "seed " << seed;
    EXPECT_EQ(got.nprim(), want.nprim());
  }
}

TEST_F(ReportSectionsTest, QuietLeavesOutOnlyTheUnresolvedList) {
  design();
  test::gatherbywalk(top);
  options o{};
  o.quiet = 1;
  EXPECT_EQ(sections(o, 7),
            "\nSignal Binding Report:\n"
            "U1/LONGERNAME bound to C\n"
            "      U1/A bound to B\n"
            "Report of symbols not expanded:\n"
            "    Symbol D1 in file top.qel.\n"
            "    Symbol D2 in file inner.qel.\n"
            "\nItems in network:\n"
            "   7 signals\n"
            "   4 primitive symbols\n"
            "   3 unresolved symbols\n");
}

TEST_F(ReportSectionsTest, NothingToList) {
  options o{};
  EXPECT_EQ(sections(o, 0),
            "\nSignal Binding Report:\n\n"
            "\nItems in network:\n   0 signals\n   0 primitive symbols\n   0 unresolved symbols\n");
}

TEST_F(ReportSectionsTest, OnlyTheTreeWrittenHasLists) {
  design();
  const reportdata& before = reportlists(top);
  EXPECT_EQ(before.top, nullptr);
  EXPECT_TRUE(before.bound.empty());
  EXPECT_TRUE(before.unresolved.empty());
  EXPECT_EQ(before.nsyms, 0);
  writetree();
  EXPECT_EQ(reportlists(top).top, top);
  EXPECT_EQ(reportlists(top).nsyms, 7);
  // Another tree, and no tree at all, get no lists of the tree written.
  network* other = initnetwork(nullptr);
  addsym(other, "X9", "FOO");
  EXPECT_EQ(reportlists(other).top, nullptr);
  EXPECT_TRUE(reportlists(other).unresolved.empty());
  EXPECT_EQ(reportlists(nullptr).nsyms, 0);
}

}  // namespace
}  // namespace torvask
