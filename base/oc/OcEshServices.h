// What the record reader bases need of the OfficeArt record library: a record
// reader, a root of record headers, an object factory and a blip store entry.
// The OfficeArt library implements these for the Word, Excel and PowerPoint readers.
#pragma once

#include <cstdint>
#include <vector>

class EshObject;  // an OfficeArt record, owned by the OfficeArt library
class SsrwOOStream;

// A reader's record-header state as a mark keeps it; its layout is the OfficeArt reader's.
struct OcEshMarkPayload {
    std::vector<uint32_t> words;
};

class OcEshRoot {
public:
    virtual ~OcEshRoot() = default;
    virtual uint32_t GetChildCount() const = 0;
    virtual uint16_t GetChildType(uint32_t n) const = 0;
    virtual uint16_t GetChildInstance(uint32_t n) const = 0;
    // The header's record version; a root that does not keep it answers 0, the
    // version of the picture records a delay stream holds.
    virtual uint16_t GetChildVersion(uint32_t n) const { return 0; }
};

class OcEshObjectFactory {
public:
    virtual ~OcEshObjectFactory() = default;
    // A new record for the type and record version (15: a container), or null
    // when the factory makes none.
    virtual EshObject* Create(uint16_t recordType, uint16_t version) = 0;
};

class OcEshBlipEntry {
public:
    virtual ~OcEshBlipEntry() = default;
    virtual uint32_t GetRefCount() const = 0;
    // The picture's offset in the delay stream; -1 (the file's 0xFFFFFFFF) when it
    // is already in memory. The file's 32 bits are kept as they are.
    virtual int32_t GetDelayOffset() const = 0;
    virtual void SetDelayOffset(int32_t offset) = 0;
    // The entry owns the record from then on.
    virtual void SetBlip(EshObject* blip) = 0;
};

class OcEshReader {
public:
    virtual ~OcEshReader() = default;
    virtual void SetObjectFactory(OcEshObjectFactory* factory) = 0;
    // The stream stands at a record header.
    virtual void Attach(SsrwOOStream* stream) = 0;
    // A fresh, empty root the caller owns.
    virtual OcEshRoot* CreateRoot() = 0;
    virtual void ReadRoot(OcEshRoot* root) = 0;
    virtual void ReadObject(EshObject* target) = 0;
    // Detaches the stream.
    virtual void Reset() = 0;
    virtual void SaveState(OcEshMarkPayload& payload) = 0;
    virtual void RestoreState(const OcEshMarkPayload& payload) = 0;
    // record must be the current record, else CsException 1005.
    virtual void PositionAtChild(EshObject* record, int32_t index) = 0;
    // Empties the record stack first.
    virtual void ResetToChild(EshObject* record, int32_t index) = 0;
};
