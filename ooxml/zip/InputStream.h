// The engines' byte input stream: parts of a package are read through it, from a
// zip entry or from the working file of a replaced part. Held by shared pointer.
#pragma once

#include <cstdint>

namespace VRN {

class InputStream {
public:
    InputStream() = default;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    virtual ~InputStream() = default;

    // Fills up to `size` bytes; answers how many, 0 at the end of the data.
    // Failures throw CsException.
    virtual uint32_t Read(void* buffer, uint32_t size) = 0;
};

}  // namespace VRN
