// Telling a file's kind from its first bytes, before any filter is chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumora::app {

enum class FileKind { CompoundFile, ZipPackage, PlainText, Unknown };

// How many leading bytes DetectFileKind looks at.
constexpr size_t kFileKindProbeSize = 4096;

FileKind DetectFileKind(const uint8_t* bytes, size_t count);
const char* FileKindName(FileKind kind);

}  // namespace lumora::app
