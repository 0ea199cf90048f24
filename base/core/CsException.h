// The one exception type of the engines: a signed 32-bit code and nothing else.
// Every engine, reader, writer and filter throws it by value; the catching layer
// chooses what to tell the user from the code.
#pragma once

#include <cstdint>

class CsException {
public:
    int32_t code;

    explicit CsException(int32_t c) : code(c) {}
};

// Generic codes of the base library. Component blocks (compound files, OfficeArt,
// the spreadsheet engine, the zip layer, ...) define their own beside their code.
namespace CsError {
constexpr int32_t General = -1;
constexpr int32_t NoElement = 1000;          // empty vector, failed read, writer position
constexpr int32_t ShortWrite = 1001;         // a write stored fewer bytes than asked
constexpr int32_t MissingObject = 1003;      // null where an object is required
constexpr int32_t OutOfRange = 1005;         // argument or value outside its range
constexpr int32_t IndexOutOfRange = 1006;    // index outside a container
constexpr int32_t CannotOpen = 1007;         // a file cannot be opened or created
constexpr int32_t RecordNotFound = 1008;     // a required record is absent
constexpr int32_t NotSupported = 1010;       // the object does not support the operation
constexpr int32_t BadFieldValue = 1011;      // a record field holds a forbidden value
}  // namespace CsError
