// Writes the DIAGNOSTICS section of the manual page from the message catalogue,
// so that the section says of each message only what its row says:
//  - the text as printed, with the frame in front, the values the program fills
//    in shown by the names in the row's values column (in italics), and the
//    pieces of a CONT row joined to the message they continue;
//  - the meaning and the detail column;
//  - where it is shown, which follows from the streams column;
//  - what it does to the run: the effect column, or the sentence that follows
//    from the counter and the exit column;
//  - the action column.
// The groups of the section are the "// --- ... ---" groups of messages.def in
// their order, under the headings of the table below, which may also gather
// rows from several groups into one of its own.
//
// Usage:
//   gen_diagnostics MESSAGES_DEF                  prints the section, markers included
//   gen_diagnostics MESSAGES_DEF --update MANUAL  puts it into MANUAL between its markers
// MESSAGES_DEF is the messages.def this program was built with (it is read for
// its group lines). Exits 2, with the reasons on standard error, when a row
// cannot be written up (a value without a name, a stop without its effect, ...)
// or the manual has no place for the section.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/diag.h"
#include "support/messages.h"

namespace {

using torvask::msgcount;
using torvask::msgid;
using torvask::msgkind;
using torvask::msgroute;
using torvask::msgrow;
using torvask::msgtable;

const char* const begin_marker =
    ".\\\" BEGIN DIAGNOSTICS (generated from src/support/messages.def)";
const char* const end_marker = ".\\\" END DIAGNOSTICS";

// The text before the first group: paragraphs of plain sentences, {name} in italics.
const std::vector<std::string> preamble = {
    "Every message of the program is listed below, as it is printed, with the values that the "
    "program fills in shown in {italics}. Numbered errors and warnings that the report receives "
    "are written there in the same form. A message with its number on a line of its own "
    "(\"ERROR 283:\") has its text on the next line, indented by four blanks.",
    "Counted errors stop the run once the file being read is complete; the messages that stop it "
    "at once say so. Warnings never stop a run and never change the exit status.",
};

struct group {
  // The messages.def group whose rows it shows: the text of the "// --- ---"
  // line, up to a colon; null for a group made only of the rows listed.
  const char* marker;
  const char* heading;
  const char* intro;  // plain sentences before the first entry, or ""
  // The group's messages are given before the report is open: a message meant
  // for the report and the console reaches the console only.
  bool before_report;
  // Rows shown here, taken out of the groups they stand in, in this order.
  std::vector<msgid> rows;
};

const std::vector<group> groups = {
    {"Reading a netlist",
     "Reading a netlist",
     "These messages name the line of the netlist being read; that netlist is the file named last "
     "in the list of files read above them (\"Read file ...\"). They go to the console only. An "
     "error does not stop the reading: every error of the file is shown, and the run stops after "
     "the file; ERROR 12 and 13 are the exceptions: the reader returns at once, and ERROR 230 "
     "follows. A record that is \"ignored\" or \"dropped\" leaves the rest of the file as it is.",
     false,
     {}},
    {"Location parameters", "Location parameters", "", false, {}},
    {"Command line and input file",
     "The command line and the input file",
     "The command line is read before the report is opened, so these messages reach the console "
     "only. UIERR messages are about the output name and the report name given with -o.",
     true,
     {}},
    {"Reading the hierarchy", "Reading the hierarchy", "", false, {}},
    {"Merging",
     "Merging",
     "Names in these messages are the names inside each netlist, without the instance path in "
     "front.",
     false,
     {}},
    {"Writing the netlist and the report", "Writing the netlist and the report", "", false, {}},
    {"The run itself", "The run itself", "", false, {}},
    {nullptr,
     "Long options and extra files",
     "",
     false,
     {msgid::UNKNOWN_OPTION, msgid::W293_DOT_FILE, msgid::W294_JSON_FILE}},
};

// A CONT row is shown after the row right before it; these rows are also
// followed by a CONT row that stands further down.
const std::vector<std::pair<msgid, msgid>> more_continued = {
    {msgid::W30_MAP_UNKNOWN, msgid::W30_MAP_DEFAULT},  // either MAP warning ends in the default
};

int faults = 0;

void fault(const msgrow* row, const std::string& what) {
  std::cerr << "gen_diagnostics: " << (row ? std::string(row->id) + ": " : "") << what << "\n";
  ++faults;
}

const msgrow& rowof(msgid id) { return torvask::msgof(id); }

// --- roff text ---------------------------------------------------------------------------------

// One character as roff shows it: a hyphen as the minus sign that can be typed
// (so options and message texts read as written), a backslash as itself.
std::string esc(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// Plain sentences, one per output line (roff then ends each with a sentence
// space); {name} becomes italics.
std::string prose(const msgrow* row, const std::string& text) {
  if (text.find_first_of("\n\t") != std::string::npos)
    fault(row, "a line end or tab in \"" + text + "\"");
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool stop =
        (c == '.' || c == '!' || c == '?') && i + 2 < text.size() && text[i + 1] == ' ' &&
        ((text[i + 2] >= 'A' && text[i + 2] <= 'Z') || (text[i + 2] >= '0' && text[i + 2] <= '9'));
    lines.back() += c;
    if (stop) {
      lines.emplace_back();
      ++i;  // the blank
    }
  }
  std::string out;
  for (const std::string& line : lines) {
    std::string roff;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '{') {
        const std::size_t close = line.find('}', i);
        if (close == std::string::npos) {
          fault(row, "a { without its } in \"" + text + "\"");
          break;
        }
        roff += "\\fI" + esc(line.substr(i + 1, close - i - 1)) + "\\fP";
        i = close;
      } else if (line[i] == '}') {
        fault(row, "a } without its { in \"" + text + "\"");
      } else {
        roff += esc(std::string(1, line[i]));
      }
    }
    if (!roff.empty() && (roff[0] == '.' || roff[0] == '\'')) roff = "\\&" + roff;
    out += roff + "\n";
  }
  return out;
}

// A sentence column: empty, or sentences that end with a full stop.
std::string column(const msgrow* row, const char* name, const std::string& text) {
  if (text.empty()) return "";
  if (text.back() != '.')
    fault(row, std::string("the ") + name + " column does not end with a full stop");
  return prose(row, text);
}

// --- the message as printed
// -----------------------------------------------------------------------

struct piece {
  std::string text;
  bool name;  // a value's name, in italics
};
using line = std::vector<piece>;

// Adds characters of the message to the lines, tabs as blanks to the next
// multiple of eight (a name takes the width it is shown with).
struct shown {
  std::vector<line> lines{line{}};
  std::size_t column = 0;

  void text(const std::string& s) {
    for (char c : s) {
      if (c == '\n') {
        lines.emplace_back();
        column = 0;
        continue;
      }
      std::string add(1, c);
      if (c == '\t') add = std::string(8 - column % 8, ' ');
      if (lines.back().empty() || lines.back().back().name) lines.back().push_back({"", false});
      lines.back().back().text += add;
      column += add.size();
    }
  }
  void name(const std::string& s) {
    lines.back().push_back({s, true});
    column += s.size();
  }
};

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool numbered(msgkind k) { return k != msgkind::PROG && k != msgkind::PLAIN && k != msgkind::CONT; }

// Writes `format` (the row's whole format, or a CONT row's text) into `out`:
// the frame's values as the program fills them in, the text's by their names.
void show(const msgrow& row, const std::string& format, std::size_t framelen, shown& out) {
  const std::vector<std::string> names = words(row.doc.values);
  std::size_t next = 0;
  bool number_due = numbered(row.kind);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out.text(std::string(1, format[i]));
      continue;
    }
    if (format[i + 1] == '%') {
      out.text("%");
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::string length;
    while (j < format.size() &&
           std::string("0123456789.-+ #lhzjt").find(format[j]) != std::string::npos) {
      if (format[j] == 'l' || format[j] == 'h') length += format[j];
      ++j;
    }
    const char conv = format[j];
    if (i < framelen) {
      if (number_due && conv == 'd' && length.empty()) {
        out.text(std::to_string(row.number));
        number_due = false;
      } else if (conv == 'd' && length == "ll") {
        out.name("n");  // the line being read
      } else if (row.kind == msgkind::PROG && conv == 's') {
        out.text(torvask::pgm_name);
      } else {
        fault(&row, "a value of the frame that the manual cannot show");
      }
    } else if (next < names.size()) {
      const std::string& n = names[next++];
      if (n[0] == '=')
        out.text(n.substr(1));
      else
        out.name(n);
    } else {
      ++next;
    }
    i = j;
  }
  if (next != names.size())
    fault(&row, "the text fills in " + std::to_string(next) +
                    " value(s), the values column names " + std::to_string(names.size()));
}

std::string framed(const std::vector<const msgrow*>& rows) {
  shown out;
  const msgrow& first = *rows[0];
  const std::string full = first.full;
  show(first, full, full.size() - std::string(first.text).size(), out);
  for (std::size_t k = 1; k < rows.size(); ++k) show(*rows[k], rows[k]->text, 0, out);
  if (out.lines.size() > 1 && out.lines.back().empty()) out.lines.pop_back();  // the last line end
  std::string roff;
  for (const line& l : out.lines) {
    roff += "\\fB";
    for (const piece& p : l) roff += p.name ? "\\fI" + esc(p.text) + "\\fB" : esc(p.text);
    roff += "\\fR\n";
  }
  return roff;
}

// --- what the entry says
// --------------------------------------------------------------------------

std::string where(const msgrow& row, bool before_report) {
  std::string console = "on the console";
  if (row.kind == msgkind::UIERR) console += ", with an empty line after it";
  switch (row.route) {
    case msgroute::CONSOLE: return "Shown " + console + ".";
    case msgroute::STDERR: return "Shown on standard error.";
    case msgroute::RPT_CON:
      return before_report ? "Shown on the console (the report is not open yet)."
                           : "Shown in the report and " + console + ".";
    case msgroute::CON_RPT:
      return before_report ? "Shown on the console (the report is not open yet)."
                           : "Shown " + console + " and in the report.";
    case msgroute::ERR_RPT:
      return before_report ? "Shown on standard error (the report is not open yet)."
                           : "Shown on standard error and in the report.";
  }
  return "";
}

bool warning(msgkind k) {
  return k == msgkind::WARN || k == msgkind::WARNCAPS || k == msgkind::HEADWARN ||
         k == msgkind::LINEWARN;
}

// The effect that follows from the counter and the exit column; none for a
// row that stops the run some other way (its effect column says how).
std::optional<std::string> default_effect(const msgrow& row) {
  if (row.exit == torvask::DEPENDS) return "";  // the meaning says what it depends on
  if (row.count == msgcount::ERRCNT && row.exit == 7)
    return "Counted as an error: the file is read to its end, then the run stops with exit status "
           "7 "
           "and no netlist is written.";
  if (row.count == msgcount::WARNCNT) return "Counted as a warning; the run goes on.";
  if (row.exit == 0 && warning(row.kind))
    return "A warning: the run goes on and the exit status is not changed.";
  if (row.exit == 0) return "The run goes on.";
  return std::nullopt;
}

// The exit statuses a text names ("exit status 4").
std::set<int> statuses(const std::string& text) {
  std::set<int> out;
  const std::string key = "exit status ";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    std::size_t end = at + key.size();
    if (end < text.size() && text[end] >= '0' && text[end] <= '9')
      out.insert(std::stoi(text.substr(end)));
  }
  return out;
}

std::string effect(const msgrow& row) {
  const std::string given = row.doc.effect;
  const std::optional<std::string> fallback = default_effect(row);
  if (given.empty()) {
    if (!fallback)
      fault(&row, "it stops the run with exit status " + std::to_string(row.exit) +
                      ": its effect column must say how");
    return fallback.value_or("");
  }
  if (fallback && given == *fallback)
    fault(&row, "the effect column says what follows anyway: leave it out");
  const std::set<int> named = statuses(given);
  if (row.exit > 0 && named != std::set<int>{row.exit})
    fault(&row,
          "the effect column must name exit status " + std::to_string(row.exit) + " and no other");
  if (row.exit <= 0 && !named.empty())
    fault(&row, "the effect column names an exit status the row does not lead to");
  return given;
}

std::string entry(const std::vector<const msgrow*>& rows, bool before_report) {
  const msgrow& row = *rows[0];
  if (row.exit == torvask::DEPENDS &&
      (std::string(row.meaning) + row.doc.detail + row.doc.effect).find("exit") ==
          std::string::npos)
    fault(&row,
          "its exit status depends on where it is given: the meaning or the detail must say how");
  if (warning(row.kind) && row.exit != 0) fault(&row, "a warning that changes the exit status");
  for (std::size_t k = 1; k < rows.size(); ++k)
    if (*rows[k]->doc.detail || *rows[k]->doc.effect || *rows[k]->doc.action)
      fault(rows[k], "a CONT row is shown in the entry of its message: give its texts there");
  std::string out = ".PP\n.nf\n" + framed(rows) + ".fi\n.RS\n";
  out += prose(&row, row.meaning);
  out += column(&row, "detail", row.doc.detail);
  out += prose(&row, where(row, before_report));
  out += column(&row, "effect", effect(row));
  out += column(&row, "action", row.doc.action);
  return out + ".RE\n";
}

// --- the groups ---------------------------------------------------------------------------------

// The group line of each row of messages.def, in order.
std::vector<std::pair<std::string, std::string>> read_groups(const char* path) {
  std::ifstream in(path);
  if (!in) {
    fault(nullptr, std::string("cannot read ") + path);
    return {};
  }
  std::vector<std::pair<std::string, std::string>> out;  // (row id, group line)
  std::string current;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("// --- ", 0) == 0) {
      current = l.substr(7);
      while (!current.empty() && (current.back() == '-' || current.back() == ' '))
        current.pop_back();
    } else if (l.rfind("MSGROW(", 0) == 0) {
      out.emplace_back(l.substr(7, l.find(',') - 7), current);
    }
  }
  return out;
}

bool belongs(const std::string& line, const char* marker) {
  const std::string m = marker;
  return line.rfind(m, 0) == 0 && (line.size() == m.size() || line[m.size()] == ':');
}

std::string section(const char* def) {
  const auto lines = read_groups(def);
  if (lines.size() != torvask::msgrows) {
    fault(nullptr, std::string(def) + " has " + std::to_string(lines.size()) +
                       " rows, this program " + std::to_string(torvask::msgrows) +
                       ": build it again");
    return "";
  }
  std::map<const msgrow*, std::size_t> placed;  // row -> its group in the table
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (msgid id : groups[g].rows) placed[&rowof(id)] = g;
  std::set<std::string> unknown;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const msgrow* row = &msgtable[i];
    if (lines[i].first != row->id) {
      fault(row, std::string(def) + " has " + lines[i].first +
                     " in its place: build this program again");
      return "";
    }
    if (placed.count(row) || row->kind == msgkind::CONT) continue;
    for (std::size_t g = 0; g < groups.size() && !placed.count(row); ++g)
      if (groups[g].marker && belongs(lines[i].second, groups[g].marker)) placed[row] = g;
    if (!placed.count(row)) unknown.insert(lines[i].second);
  }
  for (const std::string& u : unknown)
    fault(nullptr, "messages.def has a group \"" + u +
                       "\" that the table of gen_diagnostics.cpp does not name");

  std::map<const msgrow*, std::vector<const msgrow*>> pieces;  // row -> its CONT rows
  for (std::size_t i = 0; i < torvask::msgrows; ++i) {
    if (msgtable[i].kind == msgkind::CONT) continue;
    for (std::size_t k = i + 1; k < torvask::msgrows && msgtable[k].kind == msgkind::CONT &&
                                msgtable[k].number == msgtable[i].number;
         ++k)
      pieces[&msgtable[i]].push_back(&msgtable[k]);
  }
  for (const auto& [row, cont] : more_continued) {
    if (rowof(cont).kind != msgkind::CONT || rowof(cont).number != rowof(row).number)
      fault(&rowof(cont), std::string("is no CONT row of the message of ") + rowof(row).id);
    pieces[&rowof(row)].push_back(&rowof(cont));
  }

  std::string out = std::string(begin_marker) + "\n";
  out += ".\\\" Do not edit it here: change the rows of src/support/messages.def, then run\n";
  out +=
      ".\\\" cmake --build BUILD --target manual_diagnostics (BUILD: a build folder with the "
      "tests).\n";
  out += ".SH DIAGNOSTICS\n";
  for (std::size_t p = 0; p < preamble.size(); ++p)
    out += (p ? ".PP\n" : "") + prose(nullptr, preamble[p]);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::vector<const msgrow*> rows;
    for (msgid id : groups[g].rows) rows.push_back(&rowof(id));
    if (groups[g].rows.empty())
      for (const msgrow& r : msgtable)
        if (placed.count(&r) && placed[&r] == g) rows.push_back(&r);
    if (rows.empty())
      fault(nullptr, std::string("the group \"") + groups[g].heading + "\" has no message");
    out += std::string(".SS \"") + groups[g].heading + "\"\n";
    out += column(nullptr, "intro", groups[g].intro);
    for (const msgrow* r : rows) {
      std::vector<const msgrow*> all{r};
      for (const msgrow* c : pieces[r]) all.push_back(c);
      out += entry(all, groups[g].before_report);
    }
  }
  return out + end_marker + "\n";
}

// Puts the section into the manual in place of the one between its markers.
int update(const char* manual, const std::string& text) {
  std::ifstream in(manual);
  if (!in) {
    fault(nullptr, std::string("cannot read ") + manual);
    return 2;
  }
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  in.close();
  std::vector<std::size_t> begins, ends;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == begin_marker) begins.push_back(i);
    if (lines[i] == end_marker) ends.push_back(i);
  }
  if (begins.size() != 1 || ends.size() != 1 || ends[0] < begins[0]) {
    std::cerr << "gen_diagnostics: " << manual << " must hold the section once, between the lines\n"
              << begin_marker << "\n"
              << end_marker << "\n";
    return 2;
  }
  std::string before, after;
  for (std::size_t i = 0; i < begins[0]; ++i) before += lines[i] + "\n";
  for (std::size_t i = ends[0] + 1; i < lines.size(); ++i) after += lines[i] + "\n";
  std::stringstream old;
  old << std::ifstream(manual).rdbuf();
  const std::string now = before + text + after;
  if (old.str() == now) {
    std::cout << manual << ": DIAGNOSTICS is up to date\n";
    return 0;
  }
  std::ofstream outf(manual, std::ios::binary | std::ios::trunc);
  outf << now;
  outf.close();
  if (!outf) {
    std::cerr << "gen_diagnostics: cannot write " << manual << "\n";
    return 2;
  }
  std::cout << manual << ": DIAGNOSTICS written from the message catalogue\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!(argc == 2 || (argc == 4 && std::string(argv[2]) == "--update"))) {
    std::fprintf(stderr, "usage: gen_diagnostics MESSAGES_DEF [--update MANUAL]\n");
    return 2;
  }
  const std::string text = section(argv[1]);
  if (faults) {
    std::cerr << "gen_diagnostics: " << faults << " fault(s); the section is not written\n";
    return 2;
  }
  if (argc == 4) return update(argv[3], text);
  std::cout << text;
  return 0;
}
