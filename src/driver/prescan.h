// Whether -f is given, read from the arguments before anything is printed.
#pragma once

namespace torvask {

// True when an option group holds the letter f before any value letter. The
// letters follow the command line's rules: only a group's first letter is
// case-converted, a value letter (d, o, p) ends its group and takes the rest
// of it as its value, or the next argument when the rest is empty and the
// next argument is not an option. Long options ("--...") are no letter groups.
bool prescan_tostdout(int argc, char** argv);

}  // namespace torvask
