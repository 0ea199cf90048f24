// The property table of a shape, group, background or the drawing group's
// defaults (records 0xF00B and 0xF122): a map from the 14-bit property number to
// its value, the value kind of every identifier, and the table's payload both
// ways. Property groups read and set shape properties through it.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshColor.h"
#include "RXF_officecommon/src/officeart/EshObject.h"
#include "RXF_officecommon/src/officeart/EshPropVal.h"
#include "base/core/ChTree.h"
#include "base/core/CsString.h"

class SsrwOOStream;

class EshOpt : public EshAtom {
public:
    enum ValueKind : int {
        KindUnknown = 0,
        KindFlag = 1,
        KindInteger = 2,
        KindValue32 = 3,
        KindFixed = 4,
        KindColor = 5,
        KindPictureFlags = 6,
        KindShadeType = 7,
        KindTableFlags = 8,
        KindPictureRef = 9,
        KindString = 10,
        KindComplex = 11,
    };

    // Two 32-bit words for the plain kinds (bit layouts per kind); kinds 0, 10
    // and 11 keep their owned object (GenericValue, CsString, EshPropVal) in
    // `object`, null when the property holds none.
    struct Value {
        uint32_t first = 0;
        uint32_t second = 0;
        ChAutoPointable* object = nullptr;
    };

    // A property whose identifier has no known kind, kept as read so that it is
    // copied with its table and written back unchanged.
    class GenericValue : public ChAutoPointable {
    public:
        GenericValue(bool bid, bool complex, uint32_t op) : fBid(bid), fComplex(complex), operand(op) {}
        GenericValue* Clone() const { return new GenericValue(*this); }

        uint8_t fBid;
        uint8_t fComplex;
        uint32_t operand;      // 0 when complex
        EshRawPropVal data;    // the complex bytes; empty when not complex

    private:
        GenericValue(const GenericValue&) = default;
    };

    using Map = ChMap<unsigned long, Value, CsLess<unsigned long>>;

    explicit EshOpt(uint16_t recordType = EshRecordType::Opt);
    EshOpt(const EshOpt& other);
    EshOpt& operator=(const EshOpt& other);
    ~EshOpt() override;

    bool Accept(EshVisitor& visitor) override;

    bool HasProperty(unsigned long id) const { return m_properties.Contains(id); }
    // The entry's value; both words 0 (and no object) for an absent id, which
    // stays absent.
    const Value& GetProperty(unsigned long id, int kind = 0) const;
    // Kinds 1 to 9: inserts or overwrites both words.
    void SetProperty(unsigned long id, int kind, const Value& value);
    void SetProperty(unsigned long id, int kind, uint32_t first, uint32_t second = 0);
    // The entry's colour in a scratch colour that the next call overwrites.
    EshColor& GetColor(unsigned long id);
    void SetColor(unsigned long id, const EshColor& colour);

    // Take ownership; an owned object already under the id is deleted first.
    void SetGenericValue(unsigned long id, GenericValue* value);
    void SetString(unsigned long id, CsString* value);
    void SetPropVal(unsigned long id, EshPropVal* value);
    GenericValue* GetGenericValue(unsigned long id) const;
    CsString* GetString(unsigned long id) const;
    EshPropVal* GetPropVal(unsigned long id) const;

    void ReleaseValue(unsigned long id);
    void RemoveProperty(unsigned long id);
    void RemoveAll();
    // Copies every entry of from, owned objects (unknown properties included)
    // cloned; an entry already present is replaced.
    void CopyProperties(const EshOpt& from);
    unsigned short GetPropertyCount() const { return static_cast<unsigned short>(m_properties.GetCount()); }
    const Map& GetProperties() const { return m_properties; }

    static int GetValueKind(unsigned long id);

    // The payload. Reading starts at the first entry (the header already read)
    // and leaves the stream at the record's end; writing sets the instance, the
    // length and version 3, and leaves the stream after the complex data. Unknown
    // properties are written back as they were read.
    void ReadPayload(SsrwOOStream& stream);
    void WritePayload(SsrwOOStream& stream);


private:
    static bool OwnsObject(int kind) { return kind == KindUnknown || kind == KindString || kind == KindComplex; }
    void StoreObject(unsigned long id, ChAutoPointable* object);

    Map m_properties;
    // Per group, value bits of a flags entry read without their use bits: no flag
    // property stands for them, but they are written back with the group's flags.
    ChMap<unsigned long, uint32_t> m_flagResidue;
    EshColor m_scratchColor;
};
