// Payloads of a sheet's option and display records: sheet options, outline
// gutters, standard-width columns, zoom, tab colour and phonetic settings.
#include <algorithm>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {
constexpr uint16_t kSheetExt = 0x0862;
constexpr uint32_t kSheetExtSize = 20;
}  // namespace

void XlParserVisitor::Visit(XlWsBool& o) {
    BeginRecord();
    const uint16_t w = m_stream->ReadUInt16();
    o.SetShowPageBreaks(w & 1);
    o.SetDialogSheet((w >> 4) & 1);
    o.SetApplyStyles((w >> 5) & 1);
    o.SetRowSumsBelow((w >> 6) & 1);
    o.SetColumnSumsRight((w >> 7) & 1);
    o.SetFitToPage((w >> 8) & 1);
    o.SetShowOutlineSymbols((w >> 10) & 1);
    o.SetAltExprEval((w >> 14) & 1);
    o.SetAltFormulaEntry((w >> 15) & 1);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlWsBool& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(uint16_t((o.GetShowPageBreaks() & 1) | (o.GetDialogSheet() & 1) << 4 |
                                   (o.GetApplyStyles() & 1) << 5 | (o.GetRowSumsBelow() & 1) << 6 |
                                   (o.GetColumnSumsRight() & 1) << 7 | (o.GetFitToPage() & 1) << 8 |
                                   (o.GetShowOutlineSymbols() & 1) << 10 | (o.GetAltExprEval() & 1) << 14 |
                                   (o.GetAltFormulaEntry() & 1) << 15));
    EndRecord();
}

void XlParserVisitor::Visit(XlGuts& o) {
    BeginRecord();
    o.SetRowGutter(m_stream->ReadUInt16());
    o.SetColumnGutter(m_stream->ReadUInt16());
    o.SetRowLevels(m_stream->ReadUInt16());
    o.SetColumnLevels(m_stream->ReadUInt16());
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlGuts& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetRowGutter());
    m_stream->WriteUInt16(o.GetColumnGutter());
    m_stream->WriteUInt16(o.GetRowLevels());
    m_stream->WriteUInt16(o.GetColumnLevels());
    EndRecord();
}

void XlParserVisitor::Visit(XlGcw& o) {
    BeginRecord();
    const uint16_t declared = m_stream->ReadUInt16();
    const uint16_t count = uint16_t(std::min<uint32_t>(declared, Left()));
    delete[] m_bytes;
    m_bytes = new uint8_t[count ? count : 1];
    ReadBytes(m_bytes, count);
    o.SetBitmap(count ? m_bytes : nullptr, count);
    if (!count) delete[] m_bytes;
    m_bytes = nullptr;
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlGcw& o) {
    BeginRecord(o);
    const uint16_t count = o.Bitmap() ? o.ByteCount() : 0;
    m_stream->WriteUInt16(count);
    WriteBytes(o.Bitmap(), count);
    EndRecord();
}

void XlParserVisitor::Visit(XlScl& o) {
    BeginRecord();
    o.SetNumerator(uint16_t(m_stream->ReadInt16()));
    o.SetDenominator(uint16_t(m_stream->ReadInt16()));
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlScl& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetNumerator());
    m_stream->WriteUInt16(o.GetDenominator());
    EndRecord();
}

void XlParserVisitor::Visit(XlSheetTab& o) {
    BeginRecord();
    Skip(16);  // future-record header and cb
    o.SetTabColor(uint16_t(m_stream->ReadInt16()));
    EndRecord(o);
}

// Only the tab colour is written back; the optional extension is not.
void XlWriterVisitor::Visit(XlSheetTab& o) {
    BeginRecord(o.RecordNumber(), int32_t(kSheetExtSize));
    m_stream->WriteUInt16(kSheetExt);
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt32(0);
    m_stream->WriteUInt32(0);
    m_stream->WriteUInt32(kSheetExtSize);
    m_stream->WriteUInt16(o.GetTabColor());
    m_stream->WriteUInt16(0);
    EndRecord();
}

void XlParserVisitor::Visit(XlRubi& o) {
    BeginRecord();
    o.font = m_stream->ReadUInt16();
    const uint16_t ph = m_stream->ReadUInt16();
    o.phoneticType = ph & 0x03;
    o.alignment = (ph >> 2) & 0x03;
    o.flagBit4 = (ph >> 4) & 1;
    o.flagBit5 = (ph >> 5) & 1;
    o.flagBit6 = (ph >> 6) & 1;
    o.ClearRanges();
    const uint16_t declared = m_stream->ReadUInt16();
    const uint16_t count = uint16_t(std::min<uint32_t>(declared, Left() / 8));
    for (uint16_t i = 0; i < count; ++i) {
        auto ref = std::make_unique<XlRef>(false);
        Visit(*ref);
        o.AddRange(ref.release());
    }
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlRubi& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.font);
    m_stream->WriteUInt16(uint16_t((o.phoneticType & 3) | (o.alignment & 3) << 2 | (o.flagBit4 & 1) << 4 |
                                   (o.flagBit5 & 1) << 5 | (o.flagBit6 & 1) << 6));
    m_stream->WriteUInt16(uint16_t(o.RangeCount()));
    for (uint32_t i = 0; i < o.RangeCount(); ++i) {
        XlRef ref = *o.Range(i);
        ref.shortColumns = false;
        Visit(ref);
    }
    EndRecord();
}
