// The byte input stream through which picture players read, and its
// implementation over a private copy of a block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ChInputStream {
public:
    virtual ~ChInputStream() = default;
    // True once a read has run into the end.
    virtual bool IsEnd() = 0;
    // The next byte as 0-255, or -1 at the end.
    virtual int ReadByte() = 0;
    // Origin 0 from the start, 1 from the current position, 2 from the end;
    // answers true when the stream is in a failed state afterwards. Any other
    // origin does not move and only reports the state.
    virtual bool Seek(int64_t offset, int origin) = 0;
    // Answers the bytes actually read, fewer than count at the end.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Bytes taken by the last read (ReadByte included).
    virtual size_t LastCount() = 0;
};

class ChMemoryInputStream : public ChInputStream {
public:
    ChMemoryInputStream(const void* bytes, size_t length);

    bool IsEnd() override { return end_; }
    int ReadByte() override;
    bool Seek(int64_t offset, int origin) override;
    size_t Read(void* buffer, size_t count) override;
    size_t LastCount() override { return lastCount_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    size_t lastCount_ = 0;
    bool end_ = false;     // a read ran into the end
    bool failed_ = false;  // a read ran short or a seek went outside the bytes
};
