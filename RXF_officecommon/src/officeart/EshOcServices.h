// The OfficeArt library behind the record reader bases' services: a record reader,
// a root of record headers, an object factory and a picture-store entry as the
// bases see them, so that delayed pictures load through the real reader.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshBinaryReader.h"
#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "base/core/ChAutoPtr.h"
#include "base/oc/OcEshServices.h"

class EshBSE;

class EshOcRoot : public OcEshRoot {
public:
    uint32_t GetChildCount() const override { return m_root.GetChildCount(); }
    uint16_t GetChildType(uint32_t n) const override { return m_root.GetChildHeader(n)->type; }
    uint16_t GetChildInstance(uint32_t n) const override { return m_root.GetChildHeader(n)->instance; }
    uint16_t GetChildVersion(uint32_t n) const override { return m_root.GetChildHeader(n)->version; }
    EshRoot& Get() { return m_root; }

private:
    EshRoot m_root;
};

// Creates through an OfficeArt factory, which stays the caller's.
class EshOcObjectFactory : public OcEshObjectFactory {
public:
    explicit EshOcObjectFactory(EshObjectFactory& factory) : m_factory(factory) {}
    EshObject* Create(uint16_t recordType, uint16_t version) override {
        return m_factory.Create(recordType, static_cast<uint8_t>(version));
    }
    EshObjectFactory& Get() { return m_factory; }

private:
    EshObjectFactory& m_factory;
};

// A picture-store entry, which stays the caller's. An entry already holding its
// picture reports it as in memory whatever its stored offset says.
class EshOcBlipEntry : public OcEshBlipEntry {
public:
    explicit EshOcBlipEntry(EshBSE& entry) : m_entry(entry) {}
    uint32_t GetRefCount() const override;
    int32_t GetDelayOffset() const override;
    void SetDelayOffset(int32_t offset) override;
    // A record that is no picture leaves the entry without one; the adapter keeps
    // it (the loader still reads into it) and deletes it with itself.
    void SetBlip(EshObject* blip) override;

private:
    EshBSE& m_entry;
    ChAutoPtr<EshObject> m_notAPicture;
};

// The bases' record reader over an OfficeArt reader, owned or the caller's.
class EshOcReader : public OcEshReader {
public:
    EshOcReader(EshBinaryReader* reader, bool owned);
    ~EshOcReader() override;
    EshOcReader(const EshOcReader&) = delete;
    EshOcReader& operator=(const EshOcReader&) = delete;

    // A factory of another library is reached through a forwarding factory.
    void SetObjectFactory(OcEshObjectFactory* factory) override;
    void Attach(SsrwOOStream* stream) override { m_reader->Attach(stream); }
    OcEshRoot* CreateRoot() override { return new EshOcRoot(); }
    // A root of another reader is the wrong kind (7005).
    void ReadRoot(OcEshRoot* root) override;
    // A null target is a missing object (1003).
    void ReadObject(EshObject* target) override;
    void Reset() override { m_reader->Reset(); }
    // The open containers and the cursor as words; a payload of another layout
    // is out of range (1005) and changes nothing.
    void SaveState(OcEshMarkPayload& payload) override;
    void RestoreState(const OcEshMarkPayload& payload) override;
    void PositionAtChild(EshObject* record, int32_t index) override;
    void ResetToChild(EshObject* record, int32_t index) override;

    EshBinaryReader& Get() { return *m_reader; }

private:
    class ForwardingFactory;

    EshBinaryReader* m_reader;
    bool m_owned;
    ForwardingFactory* m_forwarder = nullptr;
};
