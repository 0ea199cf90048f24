// The OfficeArt record reader: a cursor over the records of one stream region and
// the stack of containers it is inside. It finds records and drawing objects by
// type in a depth-first walk, turns shape containers into patriarchs, groups,
// shapes, backgrounds and shape defaults, and reads payloads through its parser
// visitor into objects that the caller creates with an object factory.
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
class EshObjectFactory;
class EshParserVisitor;

// A saved cursor: the open containers, innermost last, and the position.
struct EshReaderState {
    EshReaderState() : stack(10) {}
    ChVector<EshHeader> stack;
    uint32_t current = 0;
};

class EshBinaryReader : public ChAutoPointable {
public:
    EshBinaryReader();
    ~EshBinaryReader() override;
    EshBinaryReader(const EshBinaryReader&) = delete;
    EshBinaryReader& operator=(const EshBinaryReader&) = delete;

    // Attaches to the record at the stream's position: CsException 7001 without a
    // stream, 7009 when no complete OfficeArt record starts there.
    virtual void Attach(SsrwOOStream* stream);
    virtual void Reset();
    // The translated header of the region's first record as the root's only child.
    virtual void ReadRoot(EshRoot& root);
    // Finds the next record or drawing object of the object's kind and reads it;
    // a container is entered, anything else stepped over. 7000 when none is left.
    virtual void ReadObject(EshObject& object);
    virtual void SaveState(EshReaderState& state) const;
    virtual void RestoreState(const EshReaderState& state);
    // Cursor to child index of the innermost open container.
    virtual void MoveToChild(const EshRecord& container, uint32_t index);
    virtual void MoveToRootChild(const EshRoot& root, uint32_t index);
    // The header at a position, checked against the innermost open container and
    // translated into a drawing object's kind where it stands for one.
    virtual void ReadHeaderAt(uint32_t position, EshHeader& out);
    // The raw header at the cursor.
    virtual const EshHeader& CurrentHeader();
    virtual void ReadInto(EshRecord& record, const EshHeader& header);
    virtual void ReadContainer(EshRecord& record);
    virtual void ReadCurrentRecord(EshRecord& record);
    virtual void ReadShapeDefaults(EshObject& object);
    virtual void ReadPatriarch(EshPatriarch& patriarch);
    virtual void ReadBackground(EshObject& object);
    virtual void ReadShape(EshObject& object);
    virtual void ReadGroup(EshObject& object);
    // Client records of a shape container; the formats read them.
    virtual void ReadClientAnchor(EshObject& object, const EshHeader& header) {}
    virtual void ReadClientData(EshObject& object, const EshHeader& header) {}
    virtual void ReadClientTextbox(EshObject& object, const EshHeader& header) {}

    void SetObjectFactory(EshObjectFactory* factory) { m_factory = factory; }
    bool IsAttached() const { return m_stream != nullptr; }
    bool AtEnd() const { return m_current == m_end; }
    uint32_t GetCursor() const { return m_current; }
    uint32_t GetOpenContainerCount() const { return m_open.GetCount(); }

protected:
    EshParserVisitor* GetParser() const { return m_parser; }
    // For readers whose stream region grows while they read: the region's
    // bounds, the open containers (innermost last) and the cursor.
    uint32_t GetStart() const { return m_start; }
    uint32_t GetEnd() const { return m_end; }
    void SetRegion(uint32_t start, uint32_t end) {
        m_start = m_current = start;
        m_end = end;
    }
    ChVector<EshHeader>& OpenContainers() { return m_open; }

private:
    void RequireAttached() const;
    void Advance(const EshHeader& header);
    bool FindNext(EshHeader& header, uint16_t wanted);
    const EshHeader& Innermost() const;

    SsrwOOStream* m_stream = nullptr;
    EshParserVisitor* m_parser = nullptr;
    EshObjectFactory* m_factory = nullptr;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    ChVector<EshHeader> m_open;
    uint32_t m_current = 0;
    EshHeader m_currentHeader;
};
