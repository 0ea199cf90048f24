// The phonetic settings of a sheet and the ranges they apply to.
#include "RXF_Excel/src/XlObjectModel/XlPhoneticTable.h"

#include "base/core/CsException.h"

void XlPhoneticTable::Reset() {
    font = 0;
    phoneticType = 3;
    alignment = 1;
    flagBit4 = 1;
    flagBit5 = 1;
    flagBit6 = 0;
    ClearRanges();
}

void XlPhoneticTable::ClearRanges() {
    for (uint32_t i = m_ranges.GetCount(); i > 0; --i) delete m_ranges.At(i - 1);
    m_ranges.RemoveAll();
}

void XlPhoneticTable::AddRange(XlRef* range) {
    if (!range) throw CsException(CsError::MissingObject);
    m_ranges.Append(range);
}
