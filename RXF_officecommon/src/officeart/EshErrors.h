// Error codes of the OfficeArt drawing records (CsException codes 7000-7014),
// thrown by the record model, the reader and writer, geometry and colour code.
#pragma once

#include <cstdint>

namespace EshError {
constexpr int32_t NoObjectOfKind = 7000;       // no object of the wanted kind before the region's end
constexpr int32_t NoStream = 7001;             // the reader or writer has no stream
constexpr int32_t WrongObjectKind = 7005;      // a client operation given an object of the wrong kind
constexpr int32_t MalformedGeometry = 7007;    // a formula operand out of range, a path without segments
constexpr int32_t IncompleteRecord = 7009;     // the stream does not start with a complete record
constexpr int32_t RootNotAtStart = 7010;       // the root read away from the region's start
constexpr int32_t WriterResetOpen = 7011;      // the writer reset while a container is open
constexpr int32_t StructuralError = 7013;      // a structural error in the record tree
constexpr int32_t MissingColorSource = 7014;   // a colour needs a source the drawing lacks
}  // namespace EshError
