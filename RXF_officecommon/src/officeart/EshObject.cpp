// Child access of OfficeArt objects and containers, and the default dispatch of
// the base classes; the visitor header supplies the double dispatch.
#include "RXF_officecommon/src/officeart/EshObject.h"

#include "RXF_officecommon/src/officeart/EshVisitor.h"
#include "base/core/ChAutoPtr.h"
#include "base/core/CsException.h"

uint16_t EshObject::GetChildType(uint32_t) const { throw CsException(CsError::IndexOutOfRange); }
uint8_t EshObject::GetChildVersion(uint32_t) const { throw CsException(CsError::IndexOutOfRange); }
uint16_t EshObject::GetChildInstance(uint32_t) const { throw CsException(CsError::IndexOutOfRange); }

uint32_t EshObject::FindChild(uint32_t start, uint16_t type, uint16_t instance) const {
    const uint32_t count = GetChildCount();
    for (uint32_t i = start; i < count; ++i) {
        if (GetChildType(i) != type) continue;
        if (instance != 0xFFFF && GetChildInstance(i) != instance) continue;
        return i;
    }
    return EshNoChild;
}

bool EshObject::Accept(EshVisitor& visitor) { return visitor.VisitObject(*this); }

bool EshAtom::Accept(EshVisitor& visitor) { return visitObject<EshAtom>(*this, visitor); }

EshContainer::EshContainer(const EshContainer& other) : EshRecord(other), m_children(10) {
    for (uint32_t i = 0; i < other.m_children.GetCount(); ++i) AddChildHeader(*other.m_children.At(i));
}

EshContainer& EshContainer::operator=(const EshContainer& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

EshContainer::~EshContainer() { DeleteChildren(); }

bool EshContainer::Accept(EshVisitor& visitor) { return visitObject<EshContainer>(*this, visitor); }

void EshContainer::CopyFrom(const EshRecord& other) {
    if (&other == this) return;
    DeleteChildren();
    SetHeader(other.GetHeader());
    const uint32_t count = other.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const EshHeader* h = other.GetChildHeader(i);
        if (h) AddChildHeader(*h);
    }
}

const EshHeader* EshContainer::FindChild(uint16_t type, int32_t instance) const {
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        const EshHeader* h = m_children.At(i);
        if (h->type == type && (instance == -1 || h->instance == static_cast<uint16_t>(instance))) return h;
    }
    return nullptr;
}

EshHeader* EshContainer::FindChild(uint16_t type, int32_t instance) {
    return const_cast<EshHeader*>(static_cast<const EshContainer*>(this)->FindChild(type, instance));
}

void EshContainer::DeleteChildren() {
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) delete m_children.At(i);
    m_children.RemoveAll();
}

void EshContainer::DeleteChild(uint32_t index) {
    EshHeader* h = m_children.At(index);
    m_children.RemoveAt(index);
    delete h;
}

void EshContainer::AddChild(const EshObject& object) {
    if (const auto* record = dynamic_cast<const EshRecord*>(&object)) {
        AddChildHeader(record->GetHeader());
    } else {
        AddChildHeader(EshHeader(0, 0, object.GetKind(), 0, 0));
    }
}

void EshContainer::AddChildHeader(const EshHeader& header) {
    ChAutoPtr<EshHeader> copy(new EshHeader(header));
    m_children.AppendOwned(copy);
}
