// Entry names of zip packages: the 32-bit lookup hash of the stored name bytes,
// and the check that turns a part name into a path under a working folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/core/lmstring.h"

// The name hash of the schema runtime taken over the name's bytes, each widened
// as a signed 8-bit value; runs to the terminating NUL (line feeds included).
// The empty name hashes to 0xFFFFF000.
uint32_t HashZipEntryName(const char* name);
uint32_t HashZipEntryName(const char* bytes, size_t length);

// Whether a part name may become a path below a folder: non-empty, relative,
// "/"-separated segments none of which is empty, "." or "..", and no "\" or NUL.
bool IsSafeZipPartName(const lmstring& partName);
bool IsSafeZipPartName(const std::string& partNameUtf8);

// The folder followed by the part name, for a part's working file. A part name
// that IsSafeZipPartName refuses throws 27651 and never reaches the file system.
lmstring ZipWorkingPath(const lmstring& folder, const lmstring& partName);
