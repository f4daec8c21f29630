// Break handling for the run: SIGINT, SIGTERM and SIGHUP only set breakflg,
// which the run polls; a file-size limit and a closed pipe are ignored, so
// that they show as failed writes.
#pragma once

namespace torvask {

// Installs the handling (once; a second call does nothing).
void setint();
// Puts the handling from before setint back.
void resetint();

}  // namespace torvask
