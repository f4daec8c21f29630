// Fuzz target: arbitrary bytes read as one netlist through the scanner and
// every record handler. Fatal stops of the reader end the input like a run.
#include <cstddef>
#include <cstdint>
#include <new>

#include "fuzz_common.h"
#include "merge/hier.h"
#include "netlist/netlist.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/context.h"
#include "support/diag.h"

using namespace torvask;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::setup_args(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input is a run of its own.
  context run;
  usecontext use(run);
  qelfile* fp = nullptr;
  try {
    network* net = initnetwork(nullptr);
    fp = qelfromtext(reinterpret_cast<const char*>(data), size);
    readnet(net, fp);
    // Files symbols the way the driver does after each read.
    movemac(net, 0);
    sigs_settle(net);
  } catch (const exit_request&) {
  } catch (const std::bad_alloc&) {
  }
  if (fp) qelclose(fp);
  return 0;
}
