// A chain hierarchy far deeper than the call stack could hold with one frame
// per level: the whole run, from reading the files to the report, on a small
// stack, with the exact netlist it must give.
#include <pthread.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "driver/mainseq.h"
#include "output/report.h"
#include "support/diag.h"

namespace torvask {
namespace {

// Runs fn on a thread of its own with a stack of the given size; an exception
// comes back to the caller.
void onsmallstack(std::size_t bytes, const std::function<void()>& fn) {
  // The thread works on the caller's run.
  struct job {
    const std::function<void()>* fn;
    context* run;
    std::exception_ptr error;
  } j{&fn, &cur(), nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    job* jb = static_cast<job*>(arg);
    usecontext use(*jb->run);
    try {
      (*jb->fn)();
    } catch (...) {
      jb->error = std::current_exception();
    }
    return nullptr;
  };
  const int made = pthread_create(&thread, &attr, body, &j);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(made, 0);
  pthread_join(thread, nullptr);
  if (j.error) std::rethrow_exception(j.error);
}

// top instantiates c1, c1 instantiates c2, ..., c<depth> holds a flip-flop;
// every level passes its pins A and Y down, and the top instance has a LOC.
void writechain(const std::string& dir, int depth) {
  const std::string head = "ZEBNET, 4\nPART, 4005\n";
  const std::string tail = "EXT, A, I,\nEXT, Y, O,\nEOF\n";
  test::write_file(dir + "/top.qel", head +
                                         "SYM, U, c1, LOC=AB\nPIN, A, I, IN\nPIN, Y, O, OUT\nEND\n"
                                         "SYM, B, IBUF\nPIN, I, I, PAD\nPIN, O, O, IN\nEND\n"
                                         "EXT, PAD, I, P5\nEXT, OUT, O,\nEOF\n");
  for (int i = 1; i < depth; ++i)
    test::write_file(
        dir + "/c" + std::to_string(i) + ".qel",
        head + "SYM, U, c" + std::to_string(i + 1) + "\nPIN, A, I, A\nPIN, Y, O, Y\nEND\n" + tail);
  test::write_file(dir + "/c" + std::to_string(depth) + ".qel",
                   head + "SYM, F, DFF\nPIN, D, I, A\nPIN, C, I, A\nPIN, Q, O, Y\nEND\n" + tail);
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class DeepChain : public test::RunTest {};

TEST_F(DeepChain, WholeRunOnAStackFarSmallerThanOneFramePerLevel) {
  // 256 KiB hold fewer than 20000 frames of even the smallest recursive walk.
  constexpr int depth = 20000;
  constexpr std::size_t stack = 256 * 1024;
  const std::string dir = test::scratch_dir();
  writechain(dir, depth);

  std::vector<std::string> args = {"torvask", "-h", dir + "/top", dir + "/out"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int rc = -1;
  const std::string printed = test::stdout_of([&] {
    onsmallstack(stack, [&] { rc = runmain(static_cast<int>(args.size()), argv.data()); });
  });
  rptclose();
  ASSERT_EQ(rc, 0) << printed.substr(printed.size() > 2000 ? printed.size() - 2000 : 0);

  // The deepest 1023 networks get ids, deepest first; the top one of them
  // names the top as its parent, the networks above it have no id.
  std::string want = "PART, 4005\n";
  for (int id = 1; id <= 1023; ++id) {
    const std::string file = "c" + std::to_string(depth + 1 - id);
    want += "HIERG, " + std::to_string(id) + ", " + file + ", U, " + dir + "/" + file + ".qel, " +
            std::to_string(id == 1023 ? 0 : id + 1) + "\n";
  }
  std::string path;
  for (int i = 0; i < depth; ++i) path += "U/";
  want +=
      "SYM, B, IBUF\nPIN, I, I, PAD\nPIN, O, O, IN\nEND\n"
      "SYM, " +
      path +
      "F, DFF, HIERG = 1, LOC=AB\n"
      "PIN, D, I, IN\nPIN, C, I, IN\nPIN, Q, O, OUT\nEND\n"
      "EXT, PAD, I, P5\nEXT, OUT, O, \nEXT, IN, I, \nEOF\n";
  const std::string netlist = test::read_file(dir + "/out.qel");
  const std::string prog = "ZEBNET, 4\nPROG, TORVASK, " + std::string(pgm_ver()) +
                           ", Created from " + dir + "/top.qel: ";
  EXPECT_EQ(netlist.substr(0, prog.size()), prog);
  const size_t body = netlist.find("PART, ");
  ASSERT_NE(body, std::string::npos);
  EXPECT_TRUE(netlist.compare(body, std::string::npos, want) == 0)
      << netlist.substr(0, 300) << "\n...\n"
      << netlist.substr(netlist.size() > 300 ? netlist.size() - 300 : 0);

  EXPECT_EQ(count(printed, "    Read file "), static_cast<size_t>(depth) + 1);
  EXPECT_EQ(count(printed, "ERROR: More than 1024 nets in hierarchy!!!!!! id not set! \n"),
            static_cast<size_t>(depth - 1023));
  const std::string report = test::read_file(dir + "/out.mrg");
  const std::string closing =
      "\nSignal Binding Report:\n       U/Y bound to OUT\n       U/A bound to IN\n\n\n"
      "Items in network:\n   3 signals\n   2 primitive symbols\n   0 unresolved symbols\n";
  ASSERT_GE(report.size(), closing.size());
  EXPECT_EQ(report.substr(report.size() - closing.size()), closing);
}

}  // namespace
}  // namespace torvask
