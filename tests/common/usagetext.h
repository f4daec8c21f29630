// The usage text a command-line error prints, as the tests expect it.
#pragma once

namespace torvask::test {

// Tests compare this text byte for byte, directly after any error message. The empty first line
// and the blanks before the line ends of "only" and "report" therefore belong to it and must
// survive editing.
inline constexpr const char* kUsage =
    "\n"
    "Usage: TORVASK [options] input_file[.qel|.map] output_file\n"
    "       Options:\n"
    "           -d<directory>\n"
    "               Look in the directory for QEL files\n"
    "           -o<merge_report>[.mrg]\n"
    "               Send merge report to this file\n"
    "           -p<partname>\n"
    "               Use this part type in the output QEL file\n"
    "           -q\n"
    "               Suppress messages about unresolvable symbols\n"
    "           -x\n"
    "               Merge QEL files only \n"
    "           -a\n"
    "               Abbreviate file-reading report \n";

}  // namespace torvask::test
