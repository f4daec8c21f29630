// Calls of the message printers, one per CALL number: the first is right and
// must compile; each other one gives a wrong argument and must not compile.
// Compiled by message_calls.cmake, not linked into a test binary.
#include "support/messages.h"

namespace torvask {

void calls(const char* name, int number) {
#if CALL == 0
  say(msgs::E220_CANT_OPEN, name);
  say(msgs::E13_VERSION, number, 1, 2, 4);
  say(msgs::BREAK);
#elif CALL == 1
  say(msgs::E220_CANT_OPEN, number);  // a number for a text
#elif CALL == 2
  say(msgs::E220_CANT_OPEN);  // the text is missing
#elif CALL == 3
  say(msgs::BREAK, name);  // one argument too many
#elif CALL == 4
  say(msgs::E13_VERSION, name, 1, 2, 4);  // a text for a number
#endif
  (void)name;
  (void)number;
}

}  // namespace torvask
