// Payloads of a worksheet's page setup and printing records: header and footer
// texts, page breaks, margins, printing flags, printer settings and the page setup.
#include <algorithm>
#include <cstring>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {

// The bits of the Setup flags' high byte that have no name of their own (fEndNotes
// and the error display take bits 1 to 3 of it); kept so they are written back.
constexpr uint8_t kOtherHighSetupFlags = 0xF1;

uint64_t DoubleBits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

template <class R>
void ReadFlag(XlParserVisitor& v, R& record, void (R::*set)(uint8_t)) {
    v.BeginRecord();
    (record.*set)((v.Stream()->ReadInt16() & 1) ? 1 : 0);
    v.EndRecord(record);
}

template <class R>
void WriteFlag(XlWriterVisitor& w, R& record, bool value) {
    w.BeginRecord(record);
    w.Stream()->WriteUInt16(value ? 1 : 0);
    w.EndRecord();
}

template <class R>
void ReadMargin(XlParserVisitor& v, R& record) {
    v.BeginRecord();
    record.SetMargin(v.Stream()->ReadDouble());
    v.EndRecord(record);
}

template <class R>
void WriteMargin(XlWriterVisitor& w, R& record) {
    w.BeginRecord(record);
    w.Stream()->WriteDouble(DoubleBits(record.GetMargin()));
    w.EndRecord();
}

}  // namespace

// --- header and footer texts ------------------------------------------------------------

template <class R>
void XlParserVisitor::ReadHeaderFooter(R& record) {
    BeginRecord();
    record.SetText(nullptr);
    if (record.Length() > 0) {
        const int16_t count = m_stream->ReadInt16();
        if (count > 0 && Left() > 0) record.SetText(ReadUnicodeStringNoCch(uint16_t(count)));
    }
    EndRecord(record);
}

void XlParserVisitor::Visit(XlHdr& o) { ReadHeaderFooter(o); }
void XlParserVisitor::Visit(XlFooter& o) { ReadHeaderFooter(o); }

template <class R>
void XlWriterVisitor::WriteHeaderFooter(R& record) {
    BeginRecord(record);
    uint32_t limit = RecordLimit();
    if (record.Text()) WriteXLUnicodeString(*record.Text(), limit, CountWidth::Bits16);
    EndRecord();
}

void XlWriterVisitor::Visit(XlHdr& o) { WriteHeaderFooter(o); }
void XlWriterVisitor::Visit(XlFooter& o) { WriteHeaderFooter(o); }

// --- page breaks ------------------------------------------------------------------------

template <class R>
void XlParserVisitor::ReadPageBreaks(R& record) {
    BeginRecord();
    record.ClearBreaks();
    const uint16_t declared = m_stream->ReadUInt16();
    const uint16_t count = uint16_t(std::min<uint32_t>(declared, Left() / 6));
    for (uint16_t i = 0; i < count; ++i) {
        auto brk = std::make_unique<XlBrk>();
        Visit(*brk);
        record.AddBreak(brk.release());
    }
    EndRecord(record);
}

void XlParserVisitor::Visit(XlVerticalPageBreaks& o) { ReadPageBreaks(o); }
void XlParserVisitor::Visit(XlHorizPageBreaks& o) { ReadPageBreaks(o); }

template <class R>
void XlWriterVisitor::WritePageBreaks(R& record) {
    BeginRecord(record);
    m_stream->WriteUInt16(uint16_t(record.Count()));
    for (uint32_t i = 0; i < record.Count(); ++i) Visit(*record.GetBreak(i));
    EndRecord();
}

void XlWriterVisitor::Visit(XlVerticalPageBreaks& o) { WritePageBreaks(o); }
void XlWriterVisitor::Visit(XlHorizPageBreaks& o) { WritePageBreaks(o); }

// --- margins and printing flags ---------------------------------------------------------

void XlParserVisitor::Visit(XlLeftMargin& o) { ReadMargin(*this, o); }
void XlParserVisitor::Visit(XlRightMargin& o) { ReadMargin(*this, o); }
void XlParserVisitor::Visit(XlTopMargin& o) { ReadMargin(*this, o); }
void XlParserVisitor::Visit(XlBottomMargin& o) { ReadMargin(*this, o); }
void XlWriterVisitor::Visit(XlLeftMargin& o) { WriteMargin(*this, o); }
void XlWriterVisitor::Visit(XlRightMargin& o) { WriteMargin(*this, o); }
void XlWriterVisitor::Visit(XlTopMargin& o) { WriteMargin(*this, o); }
void XlWriterVisitor::Visit(XlBottomMargin& o) { WriteMargin(*this, o); }

void XlParserVisitor::Visit(XlPrintHeaders& o) { ReadFlag(*this, o, &XlPrintHeaders::SetPrintHeaders); }
void XlParserVisitor::Visit(XlPrintGridlines& o) { ReadFlag(*this, o, &XlPrintGridlines::SetPrintGridlines); }
void XlParserVisitor::Visit(XlGridSet& o) { ReadFlag(*this, o, &XlGridSet::SetGridSet); }
void XlParserVisitor::Visit(XlHCenter& o) { ReadFlag(*this, o, &XlHCenter::SetCentered); }
void XlParserVisitor::Visit(XlVCenter& o) { ReadFlag(*this, o, &XlVCenter::SetCentered); }
void XlWriterVisitor::Visit(XlPrintHeaders& o) { WriteFlag(*this, o, o.GetPrintHeaders()); }
void XlWriterVisitor::Visit(XlPrintGridlines& o) { WriteFlag(*this, o, o.GetPrintGridlines()); }
void XlWriterVisitor::Visit(XlGridSet& o) { WriteFlag(*this, o, o.GetGridSet()); }
void XlWriterVisitor::Visit(XlHCenter& o) { WriteFlag(*this, o, o.GetCentered()); }
void XlWriterVisitor::Visit(XlVCenter& o) { WriteFlag(*this, o, o.GetCentered()); }

void XlParserVisitor::Visit(XlPrintSize& o) {
    BeginRecord();
    o.SetPrintSize(uint16_t(m_stream->ReadInt16()));
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlPrintSize& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetPrintSize());
    EndRecord();
}

// --- printer settings -------------------------------------------------------------------

void XlParserVisitor::Visit(XlPls& o) {
    BeginRecord();
    o.environment = m_stream->ReadUInt16() & 1;
    const uint32_t size = std::min<uint32_t>(o.Length() > 2 ? uint32_t(o.Length()) - 2 : 0, Left());
    o.SetData(nullptr, 0);
    if (size) {
        delete[] m_bytes;
        m_bytes = new uint8_t[size];
        ReadBytes(m_bytes, size);
        o.SetData(m_bytes, uint16_t(size));
        m_bytes = nullptr;
    }
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlPls& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.environment ? 1 : 0);
    WriteBytes(o.Data(), o.Data() ? o.DataSize() : 0);
    EndRecord();
}

void XlParserVisitor::Visit(XlLpr& o) {
    BeginRecord();
    const uint16_t flags = m_stream->ReadUInt16();
    for (int i = 0; i < 3; ++i) o.flags[i] = (flags >> i) & 1;
    for (uint16_t& v : o.values) v = uint16_t(m_stream->ReadInt16());
    const uint16_t count = m_stream->ReadUInt16();
    o.SetText(nullptr);
    if (count > 0 && Left() > 0) o.SetText(ReadUnicodeStringNoCch(count));
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlLpr& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(uint16_t((o.flags[0] & 1) | (o.flags[1] & 1) << 1 | (o.flags[2] & 1) << 2));
    for (uint16_t v : o.values) m_stream->WriteUInt16(v);
    uint32_t limit = RecordLimit();
    if (o.Text()) WriteXLUnicodeString(*o.Text(), limit, CountWidth::Bits16);
    else m_stream->WriteUInt16(0);
    EndRecord();
}

void XlParserVisitor::Visit(XlSetup& o) {
    BeginRecord();
    o.SetPaperSize(uint16_t(m_stream->ReadInt16()));
    o.SetScale(uint16_t(m_stream->ReadInt16()));
    o.SetPageStart(uint16_t(m_stream->ReadInt16()));
    o.SetFitWidth(uint16_t(m_stream->ReadInt16()));
    o.SetFitHeight(uint16_t(m_stream->ReadInt16()));
    const uint16_t flags = m_stream->ReadUInt16();
    o.SetLeftToRight(flags & 1);
    o.SetPortrait((flags >> 1) & 1);
    o.SetNoPls((flags >> 2) & 1);
    o.SetNoColor((flags >> 3) & 1);
    o.SetDraft((flags >> 4) & 1);
    o.SetNotes((flags >> 5) & 1);
    o.SetNoOrient((flags >> 6) & 1);
    o.SetUsePage((flags >> 7) & 1);
    o.SetEndNotes((flags >> 9) & 1);
    o.SetPrintErrors((flags >> 10) & 3);
    o.SetHighFlagsOther(uint8_t((flags >> 8) & kOtherHighSetupFlags));
    o.SetRes(uint16_t(m_stream->ReadInt16()));
    o.SetVRes(uint16_t(m_stream->ReadInt16()));
    o.SetHeaderMargin(m_stream->ReadDouble());
    o.SetFooterMargin(m_stream->ReadDouble());
    o.SetCopies(uint16_t(m_stream->ReadInt16()));
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlSetup& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.GetPaperSize());
    m_stream->WriteUInt16(o.GetScale());
    m_stream->WriteUInt16(o.GetPageStart());
    m_stream->WriteUInt16(o.GetFitWidth());
    m_stream->WriteUInt16(o.GetFitHeight());
    m_stream->WriteUInt16(uint16_t((o.GetLeftToRight() & 1) | (o.GetPortrait() & 1) << 1 | (o.GetNoPls() & 1) << 2 |
                                   (o.GetNoColor() & 1) << 3 | (o.GetDraft() & 1) << 4 | (o.GetNotes() & 1) << 5 |
                                   (o.GetNoOrient() & 1) << 6 | (o.GetUsePage() & 1) << 7 |
                                   (o.GetHighFlagsOther() & kOtherHighSetupFlags) << 8 | (o.GetEndNotes() & 1) << 9 |
                                   (o.GetPrintErrors() & 3) << 10));
    m_stream->WriteUInt16(o.GetRes());
    m_stream->WriteUInt16(o.GetVRes());
    m_stream->WriteDouble(DoubleBits(o.GetHeaderMargin()));
    m_stream->WriteDouble(DoubleBits(o.GetFooterMargin()));
    m_stream->WriteUInt16(o.GetCopies());
    EndRecord();
}
