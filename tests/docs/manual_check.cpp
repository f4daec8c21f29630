// Checks that the manual page shows every message of the catalogue: each row's
// text, framed as the program prints it (its number in front), must stand in
// the manual rendered as plain text. Spaces, tabs and line ends count as one
// blank, and each value the program fills in (%s, %d, ...) may stand for any
// one word, as the manual shows a name there (file, n, type).
//
// Usage: manual_check RENDERED_MANUAL
// Prints the id and the text of every row not found; exits 1 when any is missing.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/messages.h"

namespace {

using torvask::msgkind;
using torvask::msgrow;

// Every run of white space becomes one blank; none at either end.
std::string squeeze(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool numbered(msgkind kind) {
  switch (kind) {
    case msgkind::HEADERR:
    case msgkind::HEADWARN:
    case msgkind::LINEERR:
    case msgkind::LINEWARN:
    case msgkind::ERR:
    case msgkind::WARN:
    case msgkind::WARNCAPS:
    case msgkind::UIERR: return true;
    default: return false;
  }
}

// The message as a pattern: literal pieces between the filled-in values. The
// frame's first %d is the row's number; a continuation row has no frame.
std::vector<std::string> pattern(const msgrow& row) {
  std::string format = row.kind == msgkind::CONT ? row.text : row.full;
  std::vector<std::string> pieces(1);
  bool number_due = numbered(row.kind);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      pieces.back() += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      pieces.back() += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < format.size() &&
           std::string("0123456789.-+ #lhz").find(format[j]) != std::string::npos)
      ++j;
    if (number_due && format[j] == 'd') {
      pieces.back() += std::to_string(row.number);
      number_due = false;
    } else {
      pieces.emplace_back();  // a value: any one word between this piece and the next
    }
    i = j;
  }
  for (auto& piece : pieces) {
    // Keep a blank at a piece's edge where the format has one, so that a value
    // stays one word: "file %s in" must not match "file xin".
    bool lead = !piece.empty() && std::isspace(static_cast<unsigned char>(piece.front()));
    bool trail = !piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()));
    piece = squeeze(piece);
    if (!piece.empty() || lead || trail)
      piece = (lead ? " " : "") + piece + (trail && !piece.empty() ? " " : "");
  }
  // The message's own first and last blanks are not part of what is shown.
  if (!pieces.front().empty() && pieces.front().front() == ' ') pieces.front().erase(0, 1);
  if (!pieces.back().empty() && pieces.back().back() == ' ') pieces.back().pop_back();
  return pieces;
}

// Does the text at `at` match the pieces from `k` on? Each gap between two
// pieces is one word (at least one character, no blank).
bool matchfrom(const std::string& text, std::size_t at, const std::vector<std::string>& pieces,
               std::size_t k) {
  const std::string& piece = pieces[k];
  if (text.compare(at, piece.size(), piece) != 0) return false;
  at += piece.size();
  if (k + 1 == pieces.size()) return true;
  for (std::size_t end = at + 1; end <= text.size() && text[end - 1] != ' '; ++end)
    if (matchfrom(text, end, pieces, k + 1)) return true;
  return false;
}

bool found(const std::string& text, const std::vector<std::string>& pieces) {
  for (std::size_t at = 0; at < text.size(); ++at)
    if (matchfrom(text, at, pieces, 0)) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: manual_check RENDERED_MANUAL\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "manual_check: cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream all;
  all << in.rdbuf();
  std::string manual = squeeze(all.str());
  if (manual.empty()) {
    std::fprintf(stderr, "manual_check: %s is empty\n", argv[1]);
    return 2;
  }
  int missing = 0;
  for (const msgrow& row : torvask::msgtable) {
    if (found(manual, pattern(row))) continue;
    std::cout << "not in the manual: " << row.id << ": " << squeeze(row.full) << "\n";
    ++missing;
  }
  if (missing) std::cout << missing << " message(s) of the catalogue are missing from the manual\n";
  return missing ? 1 : 0;
}
