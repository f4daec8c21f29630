// The cost of just reading the inputs and writing the output of a merge.
//
//   floor LIST OUTSIZE OUTPUT
//
// LIST holds lines "COUNT FILE" (FILE relative to the list's directory): each
// file is read COUNT times with read(2), as often as a merge reads it (once per
// instance). Then OUTSIZE bytes are written to a work file in OUTPUT's
// directory, which is flushed to disk with fsync and renamed over OUTPUT, the
// way the merged netlist is written.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kChunk = 1 << 20;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

std::string dirof(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Reads the whole file through the buffer; returns the bytes read.
long long readall(const std::string& path, std::vector<char>& buf) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) die(path);
  long long total = 0;
  for (;;) {
    ssize_t n = read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      die(path);
    }
    if (n == 0) break;
    total += n;
  }
  close(fd);
  return total;
}

void writeout(const std::string& out, long long size, std::vector<char>& buf) {
  std::memset(buf.data(), 'x', buf.size());
  for (size_t i = 79; i < buf.size(); i += 80) buf[i] = '\n';
  std::string work = dirof(out) + "/FLR" + std::to_string(getpid());
  int fd = open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) die(work);
  while (size > 0) {
    size_t want =
        size < static_cast<long long>(buf.size()) ? static_cast<size_t>(size) : buf.size();
    ssize_t n = write(fd, buf.data(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      die(work);
    }
    size -= n;
  }
  if (fsync(fd) != 0 || close(fd) != 0) die(work);
  if (rename(work.c_str(), out.c_str()) != 0) die(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s LIST OUTSIZE OUTPUT\n", argv[0]);
    return 2;
  }
  std::string list = argv[1];
  FILE* f = std::fopen(list.c_str(), "r");
  if (!f) die(list);
  std::vector<char> buf(kChunk);
  long long bytes = 0;
  long count = 0;
  char name[4096];
  while (std::fscanf(f, "%ld %4095s", &count, name) == 2) {
    std::string path = dirof(list) + "/" + name;
    for (long i = 0; i < count; ++i) bytes += readall(path, buf);
  }
  std::fclose(f);
  writeout(argv[3], std::atoll(argv[2]), buf);
  std::printf("%lld bytes read\n", bytes);
  return 0;
}
