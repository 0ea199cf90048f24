// Payloads of the pivot table records of a worksheet. The formula holder SXFMLA
// also carries the two formulas of a data validation rule.
#include <algorithm>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

void XlParserVisitor::Visit(XlSxFmla& object) {
    BeginRecord();
    const uint16_t size = m_stream->ReadUInt16();
    object.nameCount = m_stream->ReadUInt16();
    object.SetFormula(nullptr, 0);
    // A formula longer than the record keeps what the record holds.
    const uint32_t n = std::min<uint32_t>(size, Left());
    if (n) {
        std::unique_ptr<uint8_t[]> block(new uint8_t[n]);
        ReadBytes(block.get(), n);
        object.SetFormula(block.release(), uint16_t(n));
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxFmla& object) {
    BeginRecord(object);
    const uint16_t size = object.Formula() ? object.FormulaLength() : 0;
    m_stream->WriteUInt16(size);
    m_stream->WriteUInt16(object.nameCount);
    WriteBytes(object.Formula(), size);
    EndRecord();
}
