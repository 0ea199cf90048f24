// The base classes of every OfficeArt drawing object: EshObject (a kind and the
// child-access protocol), EshRecord (a record with its header), EshAtom (a leaf
// record) and EshContainer (a record that holds copies of its children's headers,
// never the child records themselves; clients read children through the reader).
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshHeader.h"
#include "RXF_officecommon/src/officeart/EshRecordTypes.h"
#include "base/core/ChAutoPointable.h"
#include "base/core/ChVector.h"

class EshVisitor;

// Index search result when no child matched.
constexpr uint32_t EshNoChild = 0xFFFFFFFFu;

class EshObject : public ChAutoPointable {
public:
    explicit EshObject(uint16_t kind = 0) : m_kind(kind) {}
    EshObject(const EshObject&) = default;
    EshObject& operator=(const EshObject&) = default;
    ~EshObject() override = default;

    virtual uint16_t GetKind() const { return m_kind; }
    virtual void SetKind(uint16_t kind) { m_kind = kind; }
    virtual uint32_t GetChildCount() const { return 0; }
    virtual uint16_t GetChildType(uint32_t index) const;
    virtual uint8_t GetChildVersion(uint32_t index) const;
    virtual uint16_t GetChildInstance(uint32_t index) const;
    // First index from start whose child has the type and, unless instance is
    // 0xFFFF, the instance; EshNoChild when none does.
    virtual uint32_t FindChild(uint32_t start, uint16_t type, uint16_t instance) const;
    virtual bool IsAtom() const { return true; }
    virtual bool IsContainer() const { return !IsAtom(); }
    virtual bool Accept(EshVisitor& visitor);

    bool IsEsherRecordType() const { return ::IsEsherRecordType(GetKind()); }

protected:
    uint16_t m_kind;
};

class EshRecord : public EshObject {
public:
    explicit EshRecord(const EshHeader& header) : EshObject(header.type), m_header(header) {}
    EshRecord(uint16_t type, uint8_t version) : EshObject(type), m_header(version, 0, type, 0, 0) {}
    EshRecord(const EshRecord&) = default;
    EshRecord& operator=(const EshRecord& other) {
        if (this != &other) SetHeader(other.m_header);
        return *this;
    }
    ~EshRecord() override = default;

    // The kind always follows the header's type.
    void SetKind(uint16_t kind) override {
        m_kind = kind;
        m_header.type = kind;
    }
    bool Accept(EshVisitor& visitor) override = 0;
    virtual const EshHeader* GetChildHeader(uint32_t index) const { return nullptr; }

    uint8_t GetVersion() const { return m_header.version; }
    void SetVersion(uint8_t v) { m_header.version = v; }
    int16_t GetInstance() const { return static_cast<int16_t>(m_header.instance); }
    void SetInstance(uint16_t instance) { m_header.instance = instance; }
    uint16_t GetType() const { return m_header.type; }
    void SetType(uint16_t type) {
        m_header.type = type;
        m_kind = type;
    }
    uint32_t GetLength() const { return m_header.length; }
    void SetLength(uint32_t length) { m_header.length = length; }
    uint32_t GetPosition() const { return m_header.position; }
    void SetPosition(uint32_t position) { m_header.position = position; }
    bool IsEsherRecordType() const { return ::IsEsherRecordType(m_header.type); }
    const EshHeader& GetHeader() const { return m_header; }
    void SetHeader(const EshHeader& header) {
        m_header = header;
        m_kind = header.type;
    }

protected:
    EshHeader m_header;
};

class EshAtom : public EshRecord {
public:
    explicit EshAtom(const EshHeader& header) : EshRecord(header) {}
    EshAtom(uint16_t type, uint8_t version) : EshRecord(type, version) {}
    EshAtom(const EshAtom&) = default;
    EshAtom& operator=(const EshAtom&) = default;
    ~EshAtom() override = default;

    bool Accept(EshVisitor& visitor) override;
    // Kept for the record classes' common layout; no atom gives it a meaning.
    virtual int32_t AtomHook() const { return 0; }
};

class EshContainer : public EshRecord {
public:
    explicit EshContainer(uint16_t type) : EshRecord(type, EshContainerVersion), m_children(10) {}
    explicit EshContainer(const EshHeader& header) : EshRecord(header), m_children(10) {}
    EshContainer(const EshContainer& other);
    EshContainer& operator=(const EshContainer& other);
    ~EshContainer() override;

    uint32_t GetChildCount() const override { return m_children.GetCount(); }
    uint16_t GetChildType(uint32_t index) const override { return m_children.At(index)->type; }
    uint8_t GetChildVersion(uint32_t index) const override { return m_children.At(index)->version; }
    uint16_t GetChildInstance(uint32_t index) const override { return m_children.At(index)->instance; }
    bool IsAtom() const override { return false; }
    bool Accept(EshVisitor& visitor) override;
    const EshHeader* GetChildHeader(uint32_t index) const override { return m_children.At(index); }
    EshHeader* GetChildHeader(uint32_t index) { return m_children.At(index); }
    // Replaces this container's header and children with copies of other's.
    virtual void CopyFrom(const EshRecord& other);
    virtual void SetChildType(uint32_t index, uint16_t type) { m_children.At(index)->type = type; }

    using EshObject::FindChild;
    // First child header of the type and instance (-1: any instance), or null.
    const EshHeader* FindChild(uint16_t type, int32_t instance = -1) const;
    EshHeader* FindChild(uint16_t type, int32_t instance = -1);
    void DeleteChildren();
    void DeleteChild(uint32_t index);
    // A record's own header, or for another object a header of its kind.
    void AddChild(const EshObject& object);
    void AddChildHeader(const EshHeader& header);

private:
    ChVector<EshHeader*> m_children;
};
