// The property table in memory: value kinds by identifier, owned values, copies
// and colours. EshOptPayload.cpp reads and writes the record's payload.
#include "RXF_officecommon/src/officeart/EshOpt.h"

#include "RXF_officecommon/src/officeart/EshVisitor.h"
#include "base/core/ChAutoPtr.h"

#include "RXF_officecommon/src/officeart/EshPropertyKinds.inc"

EshOpt::EshOpt(uint16_t recordType) : EshAtom(recordType, 3) { m_scratchColor.SetUnset(); }

EshOpt::EshOpt(const EshOpt& other) : EshAtom(other) {
    m_scratchColor.SetUnset();
    CopyProperties(other);
}

EshOpt& EshOpt::operator=(const EshOpt& other) {
    if (this == &other) return *this;
    RemoveAll();
    CopyProperties(other);
    return *this;
}

EshOpt::~EshOpt() { RemoveAll(); }

bool EshOpt::Accept(EshVisitor& visitor) { return visitObject<EshOpt>(*this, visitor); }

int EshOpt::GetValueKind(unsigned long id) {
    const unsigned long index = id % 64;
    const unsigned long group = id / 64;
    if (index >= 0x30 && index <= 0x3F) return KindFlag;
    if (group >= kPropertyKindGroupCount) return KindUnknown;
    const EshPropertyKindGroup& g = kPropertyKindGroups[group];
    if (index >= g.count) return KindUnknown;
    return g.kinds[index];
}

const EshOpt::Value& EshOpt::GetProperty(unsigned long id, int) const {
    static const Value kAbsent;
    auto it = m_properties.Find(id);
    if (it == m_properties.End()) return kAbsent;
    return it->second;
}

void EshOpt::SetProperty(unsigned long id, int kind, const Value& value) {
    Value& v = m_properties[id];
    v.first = value.first;
    v.second = value.second;
}

void EshOpt::SetProperty(unsigned long id, int kind, uint32_t first, uint32_t second) {
    Value v;
    v.first = first;
    v.second = second;
    SetProperty(id, kind, v);
}

EshColor& EshOpt::GetColor(unsigned long id) {
    const Value& v = GetProperty(id, KindColor);
    m_scratchColor.SetKindAndPayload(v.first, v.second);
    return m_scratchColor;
}

void EshOpt::SetColor(unsigned long id, const EshColor& colour) {
    SetProperty(id, KindColor, colour.GetKind(), colour.GetPayloadWord());
}

void EshOpt::StoreObject(unsigned long id, ChAutoPointable* object) {
    ChAutoPtr<ChAutoPointable> holder(object);
    Value& v = m_properties[id];
    if (v.object && v.object != object) delete v.object;
    v.object = holder.Release();
    v.first = 0;
    v.second = 0;
}

void EshOpt::SetGenericValue(unsigned long id, GenericValue* value) { StoreObject(id, value); }
void EshOpt::SetString(unsigned long id, CsString* value) { StoreObject(id, value); }
void EshOpt::SetPropVal(unsigned long id, EshPropVal* value) { StoreObject(id, value); }

EshOpt::GenericValue* EshOpt::GetGenericValue(unsigned long id) const {
    return dynamic_cast<GenericValue*>(GetProperty(id).object);
}
CsString* EshOpt::GetString(unsigned long id) const { return dynamic_cast<CsString*>(GetProperty(id).object); }
EshPropVal* EshOpt::GetPropVal(unsigned long id) const { return dynamic_cast<EshPropVal*>(GetProperty(id).object); }

void EshOpt::ReleaseValue(unsigned long id) {
    auto it = m_properties.Find(id);
    if (it == m_properties.End()) return;
    Value& v = it->second;
    if (!OwnsObject(GetValueKind(id)) && !v.object) return;
    delete v.object;
    v.object = nullptr;
    v.first = 0;
}

void EshOpt::RemoveProperty(unsigned long id) {
    ReleaseValue(id);
    m_properties.Erase(id);
}

void EshOpt::RemoveAll() {
    for (auto it = m_properties.Begin(); it != m_properties.End(); ++it) {
        delete it->second.object;
        it->second.object = nullptr;
    }
    m_properties.Clear();
    m_flagResidue.Clear();
}

void EshOpt::CopyProperties(const EshOpt& from) {
    if (&from == this) return;
    for (auto it = from.m_flagResidue.Begin(); it != from.m_flagResidue.End(); ++it)
        m_flagResidue[it->first] |= it->second;
    for (auto it = from.m_properties.Begin(); it != from.m_properties.End(); ++it) {
        const Value& src = it->second;
        Value copy;
        copy.first = src.first;
        copy.second = src.second;
        if (src.object) {
            // Unknown properties are copied too, so that a copied shape writes them back.
            if (auto* g = dynamic_cast<const GenericValue*>(src.object)) copy.object = g->Clone();
            else if (auto* s = dynamic_cast<const CsString*>(src.object)) copy.object = s->Clone();
            else if (auto* p = dynamic_cast<const EshPropVal*>(src.object)) copy.object = p->Clone();
        }
        // An owned object already under the id is released rather than leaked.
        Value& dst = m_properties[it->first];
        delete dst.object;
        dst = copy;
    }
}
