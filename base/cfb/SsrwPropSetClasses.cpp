// Class wrappers of the property sets: each library result other than success
// becomes a CsException of the same code.
#include "base/cfb/SsrwPropSetClasses.h"

#include "base/cfb/SsrwInternal.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"

namespace {

void Check(SsrwResult r) {
    if (r != SSRW_OK) throw CsException(r);
}

}  // namespace

SsrwOOPropValue::~SsrwOOPropValue() { SsrwPropVariantClear(&m_value); }

void SsrwOOPropValue::SetInt16(int16_t value) {
    SsrwPropVariantClear(&m_value);
    m_value.type = SSRW_VT_I2;
    m_value.word0 = uint16_t(value);
}

uint32_t SsrwOOPropValue::GetUInt32() const {
    switch (m_value.type) {
        case SSRW_VT_LPSTR: case SSRW_VT_BLOB: case SSRW_VT_CF: case SSRW_VT_BSTR:
            return m_value.size;
        default:
            return m_value.word0;
    }
}

void SsrwOOPropValue::Assign(const SsrwPropVariant& value) { Check(SsrwPropVariantCopy(&m_value, &value)); }

SsrwOOPropertySet::~SsrwOOPropertySet() { Close(); }

// The section for a call; 6 when the set is closed or its storage closed first.
SsrwPropSection* SsrwOOPropertySet::Section() const {
    if (!m_handle || !m_handle->section) throw CsException(SSRW_INVALID);
    return m_handle->section;
}

bool SsrwOOPropertySet::GetValue(uint32_t id, SsrwOOPropValue& value) {
    Section();
    SsrwPropVariant v;
    SsrwResult r = SsrwPropGetValue(m_handle->section, id, &v);
    if (r == SSRW_PROP_ABSENT) return false;
    Check(r);
    SsrwPropVariantClear(&value.Variant());
    value.Variant() = v;
    return true;
}

void SsrwOOPropertySet::SetValue(uint32_t id, const SsrwOOPropValue& value) {
    Section();
    Check(SsrwPropSetValue(m_handle, id, &value.Variant()));
}

char* SsrwOOPropertySet::GetName(uint32_t index, uint32_t& id) {
    Section();
    char* name = nullptr;
    Check(SsrwPropGetName(m_handle->section, index, &id, &name));
    return name;
}

void SsrwOOPropertySet::SetName(uint32_t id, const char* name) {
    Section();
    if (m_handle->file) Check(m_handle->file->MarkDirty());
    Check(SsrwPropSetName(m_handle->section, id, name));
}

uint32_t SsrwOOPropertySet::Count() const { return m_handle ? SsrwPropCount(m_handle->section) : 0; }
uint32_t SsrwOOPropertySet::NameCount() const { return m_handle ? SsrwPropNameCount(m_handle->section) : 0; }

bool SsrwOOPropertySet::IdInUse(uint32_t id) const {
    if (!m_handle || !m_handle->section) return false;
    const SsrwPropSection* s = m_handle->section;
    for (uint32_t i = 0; i < s->count; ++i)
        if (s->props[i].id == id) return true;
    for (uint32_t k = 0; k < s->dictCount; ++k)
        if (s->dict[k].id == id) return true;
    return false;
}

void SsrwOOPropertySet::FreeBuffer(char* name) { SsrwFreeBuffer(name); }

void SsrwOOPropertySet::Close() {
    if (m_handle) SsrwClosePropertySection(&m_handle);
    m_handle = nullptr;
}

SsrwOOPropertySet* SsrwOOOpenPropertySet(SsrwStorage* storage, const SsrwFormatId& formatId) {
    SsrwPropSectionHandle* h = nullptr;
    Check(SsrwOpenPropertySection(storage, formatId, &h));
    return new SsrwOOPropertySet(h);
}

SsrwStorage* SsrwOORootHandle(SsrwOORootStorage& root) {
    SsrwStorage* handle = nullptr;
    Check(SsrwGetRootStorage(root.File(), &handle));
    return handle;
}

void SsrwOOSetProperty(SsrwOORootStorage& root, int set, uint32_t id, int kind, const void* bytes) {
    Check(SsrwSetProperty(root.File(), set, id, kind, bytes));
}

void SsrwOOSetPropertySized(SsrwOORootStorage& root, int set, uint32_t id, int kind, const void* bytes,
                            uint32_t size) {
    Check(SsrwSetPropertySized(root.File(), set, id, kind, bytes, size));
}

bool SsrwOOGetProperty(SsrwOORootStorage& root, int set, uint32_t id, int& kind, void*& bytes, uint32_t* size) {
    bytes = nullptr;
    SsrwResult r = SsrwGetPropertySized(root.File(), set, id, &kind, &bytes, size);
    if (r == SSRW_PROP_ABSENT) {
        SsrwOOFreePropertyValue(bytes);
        return false;
    }
    Check(r);
    return true;
}

void SsrwOOFreePropertyValue(void*& bytes) {
    SsrwFreeBuffer(bytes);
    bytes = nullptr;
}
