// Payloads of a worksheet's cell, row, column and index records: values,
// formulas with their token blocks joined over CONTINUE records, the cached
// text of a formula, rows, columns, merged areas and the row-block index.
#include <algorithm>
#include <cstring>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {
constexpr uint32_t kMaxLabelChars = 256;

uint64_t DoubleBits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

uint32_t DeclaredOr(int32_t length) { return length > 0 ? uint32_t(length) : 0; }
}  // namespace

// --- token blocks ----------------------------------------------------------------------

void XlParserVisitor::ReadFormulaBlock(XlRecord& record, XlFormulaBytes& block, uint16_t tokenLength) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    const uint32_t next = CollectContinued(Left(), -1, data, size);
    block.SetBytes(size ? data : nullptr, size, tokenLength);
    if (!size) delete[] data;
    record.Header().length = int32_t(next - m_payloadStart);
    m_recordEnd = next;
}

void XlWriterVisitor::WriteFormulaBlock(const XlRecord& record, const XlFormulaBytes& block, uint32_t fixed) {
    // As much of the block as the record holds goes into it; a record read from a
    // file keeps the first part it had.
    const uint32_t declared = std::max<uint32_t>(DeclaredOr(record.Length()), fixed + block.Size());
    const uint32_t first = std::min<uint32_t>(declared, kXlMaxRecordPayload) - fixed;
    WriteBlockWithContinue(block.Bytes(), block.Bytes() ? block.Size() : 0, first);
}

// --- single cells ----------------------------------------------------------------------

void XlParserVisitor::Visit(XlBlank& o) {
    BeginRecord();
    o.SetRow(m_stream->ReadUInt16());
    o.SetColumn(uint16_t(m_stream->ReadInt16()));
    o.SetXf(m_stream->ReadUInt16());
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlBlank& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetRow());
    m_stream->WriteUInt16(o.GetColumn());
    m_stream->WriteUInt16(o.GetXf());
    EndRecord();
}

void XlParserVisitor::Visit(XlNumberFP& o) {
    BeginRecord();
    o.SetRow(m_stream->ReadUInt16());
    o.SetColumn(uint16_t(m_stream->ReadInt16()));
    o.SetXf(m_stream->ReadUInt16());
    o.SetValue(m_stream->ReadDouble());
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlNumberFP& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetRow());
    m_stream->WriteUInt16(o.GetColumn());
    m_stream->WriteUInt16(o.GetXf());
    m_stream->WriteDouble(DoubleBits(o.GetValue()));
    EndRecord();
}

void XlParserVisitor::Visit(XlRk& o) {
    BeginRecord();
    o.SetRow(m_stream->ReadUInt16());
    o.SetColumn(uint16_t(m_stream->ReadInt16()));
    o.SetXf(m_stream->ReadUInt16());
    o.SetRk(m_stream->ReadInt32());
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlRk& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetRow());
    m_stream->WriteUInt16(o.GetColumn());
    m_stream->WriteUInt16(o.GetXf());
    m_stream->WriteInt32(o.GetRk());
    EndRecord();
}

void XlParserVisitor::Visit(XlLabelSst& o) {
    BeginRecord();
    o.SetRow(m_stream->ReadUInt16());
    o.SetColumn(uint16_t(m_stream->ReadInt16()));
    o.SetXf(m_stream->ReadUInt16());
    o.SetSstIndex(m_stream->ReadUInt32());
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlLabelSst& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetRow());
    m_stream->WriteUInt16(o.GetColumn());
    m_stream->WriteUInt16(o.GetXf());
    m_stream->WriteUInt32(o.GetSstIndex());
    EndRecord();
}

void XlParserVisitor::Visit(XlBoolErr& o) {
    BeginRecord();
    o.SetRow(m_stream->ReadUInt16());
    o.SetColumn(uint16_t(m_stream->ReadInt16()));
    o.SetXf(m_stream->ReadUInt16());
    o.SetValue(m_stream->ReadUInt8());
    o.SetIsError(m_stream->ReadUInt8() == 1 ? 1 : 0);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlBoolErr& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetRow());
    m_stream->WriteUInt16(o.GetColumn());
    m_stream->WriteUInt16(o.GetXf());
    m_stream->WriteUInt8(o.GetValue());
    m_stream->WriteUInt8(o.GetIsError() ? 1 : 0);
    EndRecord();
}

void XlParserVisitor::Visit(XlLabel& o) {
    BeginRecord();
    o.row = m_stream->ReadUInt16();
    o.column = uint16_t(m_stream->ReadInt16());
    o.xf = m_stream->ReadUInt16();
    const uint16_t count = m_stream->ReadUInt16();
    if (count >= kMaxLabelChars) throw CsException(XlError::MalformedRecord);
    o.SetString(nullptr);
    if (count > 0) {
        if (o.Version() == XlVersion::Biff8) o.SetString(ReadUnicodeStringNoCch(count));
        else o.SetString(ReadCodePageText(count));
    }
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlLabel& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.row);
    m_stream->WriteUInt16(o.column);
    m_stream->WriteUInt16(o.xf);
    uint32_t limit = RecordLimit();
    if (o.String() && o.String()->CharCount()) WriteXLUnicodeString(*o.String(), limit, CountWidth::Bits16);
    else m_stream->WriteUInt16(0);
    EndRecord();
}

void XlParserVisitor::Visit(XlRString& o) {
    BeginRecord();
    o.row = m_stream->ReadUInt16();
    o.column = uint16_t(m_stream->ReadInt16());
    o.xf = m_stream->ReadUInt16();
    const uint16_t count = m_stream->ReadUInt16();
    o.ClearRuns();
    if (o.Version() == XlVersion::Biff8) {
        // The BIFF8 layout: a flags byte before the characters and runs of 16-bit
        // character and font indexes, kept with the text.
        std::unique_ptr<XlString> text(ReadUnicodeStringNoCch(count));
        if (Left() >= 2) {
            const uint16_t declared = m_stream->ReadUInt16();
            const uint16_t runs = uint16_t(std::min<uint32_t>(declared, Left() / 4));
            for (uint16_t i = 0; i < runs; ++i) {
                const uint16_t first = m_stream->ReadUInt16();
                text->AddRun(first, m_stream->ReadUInt16());
            }
        }
        o.SetString(text.release());
    } else {
        o.SetString(ReadCodePageText(count));
        if (Left() > 0) {
            const uint8_t runs = m_stream->ReadUInt8();
            for (uint8_t i = 0; i < runs && Left() >= 2; ++i) {
                const uint8_t first = m_stream->ReadUInt8();
                o.AddRun(first, m_stream->ReadUInt8());
            }
        }
    }
    EndRecord(o);
}

// Read only: the writer never writes this older form.
void XlWriterVisitor::Visit(XlRString&) {}

// --- runs of cells ---------------------------------------------------------------------

void XlParserVisitor::Visit(XlMulBlank& o) {
    BeginRecord();
    o.row = m_stream->ReadUInt16();
    o.firstColumn = uint16_t(m_stream->ReadInt16());
    const uint32_t declared = DeclaredOr(o.Length());
    const uint32_t count = std::min<uint32_t>(declared >= 6 ? (declared - 6) / 2 : 0, Left() / 2);
    std::unique_ptr<uint16_t[]> xfs(new uint16_t[count ? count : 1]);
    for (uint32_t i = 0; i < count; ++i) xfs[i] = m_stream->ReadUInt16();
    o.lastColumn = uint16_t(m_stream->ReadInt16());
    o.SetXfs(count ? xfs.release() : nullptr, count);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlMulBlank& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.row);
    m_stream->WriteUInt16(o.firstColumn);
    for (uint32_t i = 0; i < o.Count(); ++i) m_stream->WriteUInt16(o.Xfs()[i]);
    m_stream->WriteUInt16(o.lastColumn);
    EndRecord();
}

void XlParserVisitor::Visit(XlMulRk& o) {
    BeginRecord();
    o.row = m_stream->ReadUInt16();
    o.firstColumn = uint16_t(m_stream->ReadInt16());
    const uint32_t declared = DeclaredOr(o.Length());
    const uint32_t count = std::min<uint32_t>(declared >= 6 ? (declared - 6) / 6 : 0, Left() / 6);
    std::unique_ptr<int32_t[]> rks(new int32_t[count ? count : 1]);
    std::unique_ptr<uint16_t[]> xfs(new uint16_t[count ? count : 1]);
    for (uint32_t i = 0; i < count; ++i) {
        xfs[i] = m_stream->ReadUInt16();
        rks[i] = m_stream->ReadInt32();
    }
    o.lastColumn = uint16_t(m_stream->ReadInt16());
    if (count) o.SetCells(rks.release(), xfs.release(), count);
    else o.SetCells(nullptr, nullptr, 0);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlMulRk& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.row);
    m_stream->WriteUInt16(o.firstColumn);
    for (uint32_t i = 0; i < o.Count(); ++i) {
        m_stream->WriteUInt16(o.Xfs()[i]);
        m_stream->WriteInt32(o.Rks()[i]);
    }
    m_stream->WriteUInt16(o.lastColumn);
    EndRecord();
}

// --- formulas --------------------------------------------------------------------------

void XlParserVisitor::Visit(XlFormula& o) {
    BeginRecord();
    o.row = m_stream->ReadUInt16();
    o.column = uint16_t(m_stream->ReadInt16());
    o.xf = m_stream->ReadUInt16();
    o.valueLow = m_stream->ReadUInt32();
    o.valueHigh = m_stream->ReadUInt32();
    const uint16_t flags = m_stream->ReadUInt16();
    o.alwaysCalc = flags & 0x01;
    o.calcOnOpen = (flags >> 1) & 1;
    o.shared = (flags >> 3) & 1;
    o.clearErrors = (flags >> 5) & 1;
    if (o.Version() >= XlVersion::Biff5) Skip(4);
    const uint16_t tokens = m_stream->ReadUInt16();
    ReadFormulaBlock(o, o.formula, tokens);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlFormula& o) {
    constexpr uint32_t kFixed = 22;
    BeginRecord(o.RecordNumber(), int32_t(std::min<uint32_t>(DeclaredOr(o.Length()), kXlMaxRecordPayload)));
    m_stream->WriteUInt16(o.row);
    m_stream->WriteUInt16(o.column);
    m_stream->WriteUInt16(o.xf);
    m_stream->WriteUInt32(o.valueLow);
    m_stream->WriteUInt32(o.valueHigh);
    m_stream->WriteUInt16(uint16_t((o.alwaysCalc & 1) | (o.calcOnOpen & 1) << 1 | (o.shared & 1) << 3 |
                                   (o.clearErrors & 1) << 5));
    m_stream->WriteUInt32(0);
    m_stream->WriteUInt16(o.formula.TokenLength());
    WriteFormulaBlock(o, o.formula, kFixed);
    EndRecord();
}

void XlParserVisitor::Visit(XlArray& o) {
    BeginRecord();
    o.range.shortColumns = true;
    Visit(o.range);
    const uint16_t flags = m_stream->ReadUInt16();
    o.alwaysCalc = flags & 0x01;
    o.calcOnOpen = (flags >> 1) & 1;
    o.chn = m_stream->ReadUInt32();
    const uint16_t tokens = m_stream->ReadUInt16();
    ReadFormulaBlock(o, o.formula, tokens);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlArray& o) {
    constexpr uint32_t kFixed = 14;
    BeginRecord(o.RecordNumber(), int32_t(std::min<uint32_t>(DeclaredOr(o.Length()), kXlMaxRecordPayload)));
    o.range.shortColumns = true;
    Visit(o.range);
    m_stream->WriteUInt16(uint16_t((o.alwaysCalc & 1) | (o.calcOnOpen & 1) << 1));
    m_stream->WriteUInt32(0);
    m_stream->WriteUInt16(o.formula.TokenLength());
    WriteFormulaBlock(o, o.formula, kFixed);
    EndRecord();
}

void XlParserVisitor::Visit(XlShrFmla& o) {
    BeginRecord();
    o.range.shortColumns = true;
    Visit(o.range);
    Skip(2);  // reserved, cUse
    const uint16_t tokens = m_stream->ReadUInt16();
    ReadFormulaBlock(o, o.formula, tokens);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlShrFmla& o) {
    constexpr uint32_t kFixed = 10;
    BeginRecord(o.RecordNumber(), int32_t(std::min<uint32_t>(DeclaredOr(o.Length()), kXlMaxRecordPayload)));
    o.range.shortColumns = true;
    Visit(o.range);
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt16(o.formula.TokenLength());
    WriteFormulaBlock(o, o.formula, kFixed);
    EndRecord();
}

void XlParserVisitor::Visit(XlFmlaString& o) {
    BeginRecord();
    o.SetString(nullptr);
    if (o.Version() == XlVersion::Biff8) {
        const uint16_t count = m_stream->ReadUInt16();
        if (count > 0) {
            o.SetString(ReadUnicodeStringNoCch(count));
            // A text that ran on into CONTINUE records extends the record over them.
            const uint32_t after = m_stream->Tell();
            if (int64_t(after) > m_recordEnd) {
                o.Header().length = int32_t(after - m_payloadStart);
                m_recordEnd = after;
            }
        }
    } else {
        if (o.Version() == XlVersion::Biff2) m_stream->ReadUInt8();
        else m_stream->ReadUInt16();
        o.SetString(ReadCodePageText(Left()));
    }
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlFmlaString& o) {
    BeginRecord(o.RecordNumber(), int32_t(std::min<uint32_t>(DeclaredOr(o.Length()), kXlMaxRecordPayload)));
    uint32_t limit = RecordLimit();
    if (o.String() && o.String()->CharCount()) WriteXLUnicodeString(*o.String(), limit, CountWidth::Bits16);
    else m_stream->WriteUInt16(0);
    EndRecord();
}

// --- rows, columns and the sheet's extent ---------------------------------------------------

void XlParserVisitor::Visit(XlRow& o) {
    BeginRecord();
    o.SetRow(m_stream->ReadUInt16());
    o.SetFirstColumn(m_stream->ReadUInt16());
    o.SetColumnAfterLast(m_stream->ReadUInt16());
    const uint16_t height = m_stream->ReadUInt16();
    o.SetHeight(height & 0x7FFF);
    o.SetDefaultHeight((height >> 15) & 1);
    o.SetReserved(m_stream->ReadUInt16());
    Skip(2);
    const uint16_t options = m_stream->ReadUInt16();
    o.SetOutlineLevel(options & 0x07);
    o.SetCollapsed((options >> 4) & 1);
    o.SetZeroHeight((options >> 5) & 1);
    o.SetUnsynced((options >> 6) & 1);
    o.SetFormatted((options >> 7) & 1);
    o.SetOptionBit8((options >> 8) & 1);
    const uint16_t xf = m_stream->ReadUInt16();
    o.SetXf(xf & 0x0FFF);
    o.SetThickTop((xf >> 12) & 1);
    o.SetThickBottom((xf >> 13) & 1);
    o.SetPhonetic((xf >> 14) & 1);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlRow& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetRow());
    m_stream->WriteUInt16(o.GetFirstColumn());
    m_stream->WriteUInt16(o.GetColumnAfterLast());
    m_stream->WriteUInt16(uint16_t((o.GetHeight() & 0x7FFF) | (o.GetDefaultHeight() ? 0x8000 : 0)));
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt16(uint16_t((o.GetOutlineLevel() & 7) | (o.GetCollapsed() & 1) << 4 |
                                   (o.GetZeroHeight() & 1) << 5 | (o.GetUnsynced() & 1) << 6 |
                                   (o.GetFormatted() & 1) << 7 | 0x0100));
    m_stream->WriteUInt16(uint16_t((o.GetXf() & 0x0FFF) | (o.GetThickTop() & 1) << 12 |
                                   (o.GetThickBottom() & 1) << 13 | (o.GetPhonetic() & 1) << 14));
    EndRecord();
}

void XlParserVisitor::Visit(XlDimensions& o) {
    BeginRecord();
    uint32_t firstRow, rowAfter;
    if (o.Version() == XlVersion::Biff8) {
        firstRow = m_stream->ReadUInt32();
        rowAfter = m_stream->ReadUInt32();
    } else {
        firstRow = m_stream->ReadUInt16();
        rowAfter = m_stream->ReadUInt16();
    }
    const uint16_t firstColumn = m_stream->ReadUInt16();
    const uint16_t columnAfter = m_stream->ReadUInt16();
    // At least one row and one column.
    o.SetFirstRow(firstRow);
    o.SetRowAfterLast(rowAfter > firstRow ? rowAfter : firstRow + 1);
    o.SetFirstColumn(firstColumn);
    o.SetColumnAfterLast(columnAfter > firstColumn ? columnAfter : uint16_t(firstColumn + 1));
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlDimensions& o) {
    BeginRecord(o);
    m_stream->WriteUInt32(o.GetFirstRow());
    m_stream->WriteUInt32(o.GetRowAfterLast());
    m_stream->WriteUInt16(o.GetFirstColumn());
    m_stream->WriteUInt16(o.GetColumnAfterLast());
    m_stream->WriteUInt16(0);
    EndRecord();
}

void XlParserVisitor::Visit(XlColInfo& o) {
    BeginRecord();
    o.SetFirstColumn(m_stream->ReadInt16());
    o.SetLastColumn(m_stream->ReadInt16());
    o.SetWidth(m_stream->ReadUInt16());
    o.SetXf(m_stream->ReadInt16());
    const uint16_t options = m_stream->ReadUInt16();
    o.SetHidden(options & 1);
    o.SetUserSet((options >> 1) & 1);
    o.SetBestFit((options >> 2) & 1);
    o.SetOutlineLevel((options >> 8) & 7);
    o.SetCollapsed((options >> 12) & 1);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlColInfo& o) {
    // The engine's whole-row mark (column 16383) is written as column 255; 256,
    // which other programs write for the last column, stays as it is.
    const auto column = [](int16_t c) { return int16_t(c > XlRef::kLastColumn + 1 ? XlRef::kLastColumn : c); };
    BeginRecord(o);
    m_stream->WriteInt16(column(o.GetFirstColumn()));
    m_stream->WriteInt16(column(o.GetLastColumn()));
    m_stream->WriteUInt16(o.GetWidth());
    m_stream->WriteInt16(o.GetXf());
    m_stream->WriteUInt16(uint16_t((o.GetHidden() & 1) | (o.GetUserSet() & 1) << 1 | (o.GetBestFit() & 1) << 2 |
                                   (o.GetOutlineLevel() & 7) << 8 | (o.GetCollapsed() & 1) << 12));
    m_stream->WriteUInt16(0);
    EndRecord();
}

void XlParserVisitor::Visit(XlDefColWidth& o) {
    BeginRecord();
    o.SetWidth(m_stream->ReadUInt16());
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlDefColWidth& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetWidth());
    EndRecord();
}

void XlParserVisitor::Visit(XlStandardWidth& o) {
    BeginRecord();
    o.SetWidth(m_stream->ReadUInt16());
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlStandardWidth& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetWidth());
    EndRecord();
}

void XlParserVisitor::Visit(XlDefaultRowHeight& o) {
    BeginRecord();
    if (o.Version() != XlVersion::Biff2) {
        const uint16_t flags = m_stream->ReadUInt16();
        o.SetUnsynced(flags & 1);
        o.SetDyZero((flags >> 1) & 1);
        o.SetExAsc((flags >> 2) & 1);
        o.SetExDsc((flags >> 3) & 1);
    }
    o.SetHeight(m_stream->ReadUInt16());
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlDefaultRowHeight& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(uint16_t((o.GetUnsynced() & 1) | (o.GetDyZero() & 1) << 1 | (o.GetExAsc() & 1) << 2 |
                                   (o.GetExDsc() & 1) << 3));
    m_stream->WriteUInt16(o.GetHeight());
    EndRecord();
}

void XlParserVisitor::Visit(XlMerge& o) {
    BeginRecord();
    o.ClearRefs();
    const uint16_t declared = m_stream->ReadUInt16();
    const uint16_t count = uint16_t(std::min<uint32_t>(declared, Left() / 8));
    for (uint16_t i = 0; i < count; ++i) {
        auto ref = std::make_unique<XlRef>(false);
        Visit(*ref);
        o.AddRef(ref.release());
    }
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlMerge& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(uint16_t(o.RefCount()));
    for (uint32_t i = 0; i < o.RefCount(); ++i) {
        XlRef ref = *o.GetRef(i);
        ref.shortColumns = false;
        Visit(ref);
    }
    EndRecord();
}

// --- the row-block index -----------------------------------------------------------------

void XlParserVisitor::Visit(XlDbCell& o) {
    BeginRecord();
    o.firstRowOffset = m_stream->ReadUInt32();
    const uint32_t declared = DeclaredOr(o.Length());
    const uint32_t count = std::min<uint32_t>(declared >= 4 ? (declared - 4) / 2 : 0, Left() / 2);
    std::unique_ptr<uint16_t[]> offsets(new uint16_t[count ? count : 1]);
    for (uint32_t i = 0; i < count; ++i) offsets[i] = m_stream->ReadUInt16();
    o.SetOffsets(count ? offsets.release() : nullptr, count);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlDbCell& o) {
    BeginRecord(o);
    m_stream->WriteUInt32(o.firstRowOffset);
    for (uint32_t i = 0; i < o.Count(); ++i) m_stream->WriteUInt16(o.Offsets()[i]);
    EndRecord();
}

void XlParserVisitor::Visit(XlIndex& o) {
    BeginRecord();
    Skip(4);
    uint32_t fixed = 16;
    if (o.Version() == XlVersion::Biff8) {
        o.firstRow = m_stream->ReadUInt32();
        o.rowAfterLast = m_stream->ReadUInt32();
    } else {
        o.firstRow = m_stream->ReadUInt16();
        o.rowAfterLast = m_stream->ReadUInt16();
        fixed = 12;
    }
    Skip(4);
    const uint32_t declared = DeclaredOr(o.Length());
    const uint32_t count = std::min<uint32_t>(declared >= fixed ? (declared - fixed) / 4 : 0, Left() / 4);
    std::unique_ptr<uint32_t[]> offsets(new uint32_t[count ? count : 1]);
    for (uint32_t i = 0; i < count; ++i) offsets[i] = m_stream->ReadUInt32();
    o.SetOffsets(count ? offsets.release() : nullptr, count);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlIndex& o) {
    BeginRecord(o);
    m_stream->WriteUInt32(0);
    m_stream->WriteUInt32(o.firstRow);
    m_stream->WriteUInt32(o.rowAfterLast);
    m_stream->WriteUInt32(0);
    const uint32_t declared = DeclaredOr(o.Length());
    const uint32_t count = o.Offsets() ? o.Count() : (declared >= 16 ? (declared - 16) / 4 : 0);
    for (uint32_t i = 0; i < count; ++i) m_stream->WriteUInt32(o.Offsets() ? o.Offsets()[i] : 0);
    EndRecord();
}
