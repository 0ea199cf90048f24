// Class wrappers of the property sets for the document-property code: a set
// opened on a storage, its typed values, and single values of a root storage. Every failure is thrown as CsException.
#pragma once

#include <cstdint>

#include "base/cfb/SsrwPropSet.h"

class SsrwOORootStorage;

// One value of a property set; owns what it holds.
class SsrwOOPropValue {
public:
    SsrwOOPropValue() = default;
    SsrwOOPropValue(const SsrwOOPropValue&) = delete;
    SsrwOOPropValue& operator=(const SsrwOOPropValue&) = delete;
    virtual ~SsrwOOPropValue();

    uint16_t GetType() const { return m_value.type; }
    int16_t GetInt16() const { return int16_t(m_value.word0); }
    void SetInt16(int16_t value);
    // A number, a string's byte count or a blob's size.
    uint32_t GetUInt32() const;
    // A string's, blob's or clipboard data's bytes.
    const uint8_t* GetData() const { return m_value.bytes; }
    // Copies another value in (CsException 12 for a type the library does not hold).
    void Assign(const SsrwPropVariant& value);

    SsrwPropVariant& Variant() { return m_value; }
    const SsrwPropVariant& Variant() const { return m_value; }

private:
    SsrwPropVariant m_value;
};

// A property set opened on a storage; the set itself stays with the storage.
// Once that storage has closed, every call throws 6 (counts answer 0).
class SsrwOOPropertySet {
public:
    explicit SsrwOOPropertySet(SsrwPropSectionHandle* handle) : m_handle(handle) {}
    SsrwOOPropertySet(const SsrwOOPropertySet&) = delete;
    SsrwOOPropertySet& operator=(const SsrwOOPropertySet&) = delete;
    virtual ~SsrwOOPropertySet();

    // False when the set holds no such value (nothing thrown for absence).
    bool GetValue(uint32_t id, SsrwOOPropValue& value);
    void SetValue(uint32_t id, const SsrwOOPropValue& value);
    // The index-th dictionary name (FreeBuffer) and its id.
    char* GetName(uint32_t index, uint32_t& id);
    void SetName(uint32_t id, const char* name);
    uint32_t Count() const;
    uint32_t NameCount() const;
    // Whether any property or name of the set uses this id.
    bool IdInUse(uint32_t id) const;
    static void FreeBuffer(char* name);
    void Close();

private:
    SsrwPropSection* Section() const;

    SsrwPropSectionHandle* m_handle;
};

// Opens a set of a storage handle; the caller deletes the object.
SsrwOOPropertySet* SsrwOOOpenPropertySet(SsrwStorage* storage, const SsrwFormatId& formatId);
SsrwStorage* SsrwOORootHandle(SsrwOORootStorage& root);

// Single values of the root storage. GetProperty answers false when the value is
// absent; the bytes it hands out are freed with FreePropertyValue.
void SsrwOOSetProperty(SsrwOORootStorage& root, int set, uint32_t id, int kind, const void* bytes);
void SsrwOOSetPropertySized(SsrwOORootStorage& root, int set, uint32_t id, int kind, const void* bytes,
                            uint32_t size);
bool SsrwOOGetProperty(SsrwOORootStorage& root, int set, uint32_t id, int& kind, void*& bytes,
                       uint32_t* size = nullptr);
void SsrwOOFreePropertyValue(void*& bytes);
