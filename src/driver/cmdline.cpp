/*
 * Walks the argument list once, from left to right, and fills the options record that the rest of
 * the run works from. parseargs hands its own counter and pointer to scanname, so a value taken
 * from the next argument is not met again as a file name. Bad names and wrong combinations end in
 * usage, which leaves through errexit's exception, so the code after such a call can rely on the
 * check having passed. Long options are only checked for validity here; readlongopts has already
 * taken their values.
 */
#include "driver/cmdline.h"

#include "driver/longopts.h"

#include <cctype>
#include <cstdio>

#include "merge/filesearch.h"
#include "netlist/netlist.h"
#include "reader/setpart.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xfn.h"

namespace torvask {

void usage() {
  std::printf("\n");
  std::printf("Usage: %s [options] input_file[.qel|.map] output_file\n", pgm_name);
  std::printf("       Options:\n");
  std::printf("           -%c<directory>\n", 'd');
  std::printf("               Look in the directory for QEL files\n");
  std::printf("           -%c<merge_report>[%s]\n", 'o', ".mrg");
  std::printf("               Send merge report to this file\n");
  std::printf("           -%c<partname>\n", 'p');
  std::printf("               Use this part type in the output QEL file\n");
  std::printf("           -%c\n", 'q');
  std::printf("               Suppress messages about unresolvable symbols\n");
  std::printf("           -%c\n", 'x');
  std::printf("               Merge QEL files only \n");
  std::printf("           -%c\n", 'a');
  std::printf("               Abbreviate file-reading report \n");
  errexit(1);
}

// The value of a value option: the current argument from its third character,
// or the next argument when that is empty and the next one is not an option.
char* scanname(int* argc, char*** argv, int letter) {
  char* value = (**argv) + 2;
  if (*value != '\0') return value;
  // The count still includes the current argument, so more than 1 means another one follows. For
  // -d lib both the count and the pointer move on and lib is returned; for -d -q nothing is
  // consumed and the run stops with the usage text.
  if (*argc > 1 && (*argv)[1][0] != '-') {
    --*argc;
    ++*argv;
    return **argv;
  }
  say(msgs::E284_OPTION_VALUE, letter);
  usage();
}

namespace {

// Prints the file-name message of a check result and shows the usage text.
[[noreturn]] void badname(const char* ext, xfn* x, int code) {
  ui_showmsg(ext, x, code);
  xfn_free(x);
  usage();
}

// tail is the address of the link to fill next, at first opts->dirs itself, so the directories
// keep their command-line order and the first one needs no special case.
void appenddir(strnode**& tail, const char* dir) {
  strnode* node = alocT<strnode>();
  node->str = stralloc(dir);
  *tail = node;
  tail = &node->next;
}

}  // namespace

void parseargs(int argc, char** argv, options* opts, network* top) {
  opts->infile = opts->outfile = opts->indir = opts->parttype = opts->report = nullptr;
  opts->dirs = nullptr;
  opts->tostdout = opts->quiet = opts->hierids = opts->abbrev = 0;
  strnode** dirtail = &opts->dirs;
  if (argc < 2) usage();
  while (--argc > 0) {
    ++argv;
    char* arg = *argv;
    if (arg[0] != '-') {
      if (opts->outfile) {
        say(msgs::E283_TOO_MANY_NAMES);
        usage();
      }
      if (opts->infile) {
        xfn* x = nullptr;
        int rc = ui_chkfn_ckext(arg, ".qel", UI_FORWRITE, &x, 0);
        if (rc != UI_OK && rc != UI_EXISTS) badname(".qel", x, rc);
        opts->outfile = fullname(x);
        xfn_free(x);
      } else {
        opts->infile = getfilenm(opts, arg, &opts->indir, 1);
        if (!opts->infile) usage();
      }
      continue;
    }
    // Long options were taken before the banner; one that is none of them is
    // refused here, in argument order with the other command-line errors.
    if (arg[1] == '-') {
      if (longoption(arg) == longkind::UNKNOWN) {
        say(msgs::UNKNOWN_OPTION, arg);
        errexit(1);
      }
      continue;
    }
    if (arg[1] == '\0') continue;
    // Only the first letter of a group is folded to lower case, in the argument itself: -Q works
    // as -q, while the Q in -aQ falls to the default case and is ignored.
    arg[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
    for (char* p = arg + 1; *p; ++p) {
      bool valued = false;
      switch (*p) {
        case 'a': opts->abbrev = 1; break;
        case 'f': opts->tostdout = 1; break;
        case 'h': opts->hierids = 1; break;
        case 'q': opts->quiet = 1; break;
        case 'x': qelonly() = 1; break;
        case 'd':
          appenddir(dirtail, scanname(&argc, &argv, 'd'));
          valued = true;
          break;
        case 'o': {
          char* value = scanname(&argc, &argv, 'o');
          xfn* x = nullptr;
          int rc = ui_chkfn(value, ".mrg", UI_FORWRITE, &x);
          if (rc != UI_OK && rc != UI_EXISTS) badname(".mrg", x, rc);
          opts->report = fullname(x);
          xfn_free(x);
          valued = true;
          break;
        }
        case 'p': {
          opts->parttype = stralloc(scanname(&argc, &argv, 'p'));
          char c = opts->parttype[0];
          if (c != '2' && c != '3' && c != '4') {
            say(msgs::E241_PART_TYPE, opts->parttype);
            errexit(1);
          }
          setpart(top, opts->parttype);
          valued = true;
          break;
        }
        default: break;
      }
      // The rest of the argument was the value. Reading on would take the f of -dfast for an
      // option and switch on standard output.
      if (valued) break;
    }
  }
  // Tested after the loop because -f may follow the names: with it there must be an input and no
  // output name, without it both.
  if (opts->tostdout ? (!opts->infile || opts->outfile) : (!opts->infile || !opts->outfile))
    usage();
}

}  // namespace torvask
