// Comparisons of parsed LOC entries: IO conflicts, duplicates, copies.
#pragma once

namespace torvask {

struct loc;

// reason: caller's buffer of at least 1024 characters.
int ioloc_conflict(const loc* entry, const loc* list, char* reason);
int duplicateloc(const loc* entry, const loc* list);
loc* copyloc(const loc* entry);

}  // namespace torvask
