// The OfficeArt drawing writer: the caller hands over records and drawing objects
// in document order; records go through the record writer, shapes, groups,
// backgrounds and patriarchs become whole shape containers, and open containers
// are closed, their lengths patched, once their children have been written.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshHeader.h"
#include "base/core/ChAutoPointable.h"
#include "base/core/ChVector.h"

class SsrwOOStream;
class EshObject;
class EshRecord;
class EshRoot;
class EshPatriarch;
class EshShapeDefaults;
class EshBackground;
class EshShape;
class EshGroup;
class EshContentBase;
class EshOpt;
class EshRecordWriterVisitor;

class EshBinaryWriter : public ChAutoPointable {
public:
    EshBinaryWriter() : m_pending(10), m_open(10) {}
    ~EshBinaryWriter() override;
    EshBinaryWriter(const EshBinaryWriter&) = delete;
    EshBinaryWriter& operator=(const EshBinaryWriter&) = delete;

    // CsException 7001 without a stream; 7011 while a container is open.
    virtual void Attach(SsrwOOStream* stream);
    virtual void Reset();
    virtual void WriteObject(EshObject& object);
    virtual void WriteRecord(EshRecord& record);
    virtual void BeginContainer(uint16_t type, uint16_t instance, long childCount);
    virtual void EndContainer();
    // Whether the shape or group being written lies in a group below the patriarch.
    virtual bool IsChildShape() { return false; }
    virtual bool IsChildGroup() { return false; }
    virtual void WriteRoot(EshRoot& root) {}
    virtual void WritePatriarch(EshPatriarch& patriarch);
    virtual void WriteShapeDefaults(EshShapeDefaults& defaults);
    virtual void WriteBackground(EshBackground& background);
    virtual void WriteShape(EshShape& shape);
    virtual void WriteGroup(EshGroup& group);
    // Client records; the formats write them.
    virtual void WriteClientAnchor(EshContentBase& object) {}
    virtual void WriteClientData(EshContentBase& object) {}
    virtual void WriteClientTextBox(EshShape& shape) {}

    bool IsAttached() const { return m_stream != nullptr; }
    uint32_t GetOpenContainerCount() const { return m_open.GetCount(); }

protected:
    EshRecordWriterVisitor* GetRecordWriter() const { return m_writer; }

private:
    EshRecordWriterVisitor& Writer();
    void WriteTable(EshOpt& table);
    void WriteAnchor(EshContentBase& object);

    SsrwOOStream* m_stream = nullptr;
    EshRecordWriterVisitor* m_writer = nullptr;
    ChVector<long> m_pending;
    ChVector<EshHeader> m_open;
};
