// A sheet's phonetic settings as the model holds them between the PHONETIC record
// (XlRubi) of the file and the engine: the font, type, alignment and flags of the
// phonetic text, and the cell ranges that show it.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "base/core/ChVector.h"

class XlPhoneticTable : public XlObject {
public:
    XlPhoneticTable() = default;
    XlPhoneticTable(const XlPhoneticTable&) = delete;
    XlPhoneticTable& operator=(const XlPhoneticTable&) = delete;
    ~XlPhoneticTable() override { ClearRanges(); }

    uint16_t font = 0;
    uint8_t phoneticType = 3;
    int32_t alignment = 1;
    uint8_t flagBit4 = 1;
    uint8_t flagBit5 = 1;
    uint8_t flagBit6 = 0;

    // The settings back to their defaults, every range deleted.
    void Reset();
    void ClearRanges();
    // Takes ownership; null throws CsException 1003.
    void AddRange(XlRef* range);
    // An index not below the count throws CsException 1006.
    XlRef* GetRange(uint32_t index) const { return m_ranges.At(index); }
    uint32_t RangeCount() const { return m_ranges.GetCount(); }

private:
    ChVector<XlRef*> m_ranges{10};
};
