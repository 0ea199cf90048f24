// Writing the payloads of the records that carry drawings and objects: the
// drawing group, a sheet's drawing and drawing selection, OBJ with its
// sub-records, TXO with its text and runs in their CONTINUE records, IMDATA /
// BkHim picture blocks continued past one record, notes, header and footer
// pictures in their chain of records, embedded-object sizes and sounds.
#include <algorithm>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/ChCodePage.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {
constexpr uint32_t kTxoFixed = 18;
constexpr uint32_t kImDataFixed = 8;
}  // namespace

// A record held only as a length (its data left in the source file) has
// nothing to write.
void XlWriterVisitor::WriteDrawingData(const XlDrawingDataRecord& record) {
    if (!record.Data()) return;
    const uint32_t size = record.DataLength();
    const uint32_t first = std::min<uint32_t>(size, kXlMaxRecordPayload);
    BeginRecord(record.RecordNumber(), int32_t(first));
    WriteBlockWithContinue(record.Data(), size, first);
    EndRecord();
}

void XlWriterVisitor::Visit(XlMsoDrawingGroup& object) { WriteDrawingData(object); }
void XlWriterVisitor::Visit(XlMsoDrawing& object) { WriteDrawingData(object); }
void XlWriterVisitor::Visit(XlMsoDrawingSelection& object) { WriteDrawingData(object); }

void XlWriterVisitor::Visit(XlObjBiff8& object) {
    BeginRecord(object.RecordNumber(), object.ComputeLength());
    bool ended = false;
    for (uint32_t i = 0; i < object.SubRecordCount(); ++i) {
        const XlGenericRecord* sub = object.GetSubRecord(i);
        const uint16_t type = sub->FileRecordNumber();
        m_stream->WriteUInt16(type);
        // The size as the sub-record states it (a list box's data says less
        // than it holds), then the bytes it holds.
        m_stream->WriteUInt16(uint16_t(sub->Length()));
        WriteBytes(sub->Data(), sub->Data() ? sub->DataSize() : 0);
        if (type == XlObjBiff8::kEnd) {
            ended = true;
            break;
        }
    }
    if (!ended) m_stream->WriteUInt32(0);
    EndRecord();
}

void XlWriterVisitor::Visit(XlTxo& object) {
    const XlString* text = object.Text();
    // Characters one byte each unless one of them needs two.
    std::vector<uint16_t> units;
    if (text) {
        OcText copy;
        copy = text->Text();
        if (copy.codePage != XlEncoding::Utf16 && copy.codePage != XlEncoding::Compressed)
            copy.ConvertCodePage(XlEncoding::Utf16);
        const uint32_t n = std::min<uint32_t>(copy.length, 0xFFFF);
        for (uint32_t i = 0; i < n; ++i)
            units.push_back(uint16_t(copy.codePage == XlEncoding::Compressed ? copy.UnitAt(i) & 0xFF : copy.UnitAt(i)));
    }
    const bool wide = std::any_of(units.begin(), units.end(), [](uint16_t u) { return u > 0xFF; });
    // The runs as held, with a first run and the closing run at the text's end
    // added when missing: the format asks for at least two.
    std::vector<XlFormatRun> runs;
    if (text)
        for (uint32_t i = 0; i < text->RunCount(); ++i) runs.push_back(text->Run(i));
    if (!units.empty()) {
        if (runs.empty() || runs.front().firstChar != 0) runs.insert(runs.begin(), XlFormatRun{0, 0});
        if (runs.size() < 2 || runs.back().firstChar != units.size())
            runs.push_back(XlFormatRun{uint16_t(units.size()), 0});
    }
    const uint16_t formulaSize = uint16_t(object.Formula().Bytes() ? object.Formula().Length() : 0);
    BeginRecord(object.RecordNumber(), int32_t(kTxoFixed + formulaSize));
    m_stream->WriteUInt16(object.Flags());
    m_stream->WriteUInt16(uint16_t(object.rotation));
    m_stream->WriteUInt16(object.control);
    m_stream->WriteUInt32(0);
    m_stream->WriteUInt16(uint16_t(units.size()));
    m_stream->WriteUInt16(uint16_t(units.empty() ? 0 : 8 * runs.size()));
    m_stream->WriteUInt16(object.emptyFont);
    m_stream->WriteUInt16(formulaSize);
    WriteBytes(object.Formula().Bytes(), formulaSize);
    EndRecord();
    if (units.empty()) return;
    // The text: each CONTINUE starts with the flags byte, holds whole characters.
    const uint32_t step = wide ? 2 : 1;
    const uint32_t perRecord = (kXlMaxRecordPayload - 1) / step;
    for (size_t done = 0; done < units.size();) {
        const size_t n = std::min<size_t>(perRecord, units.size() - done);
        BeginRecord(kXlContinueRecord, int32_t(1 + n * step));
        m_stream->WriteUInt8(wide ? 1 : 0);
        for (size_t i = done; i < done + n; ++i) {
            if (wide) m_stream->WriteUInt16(units[i]);
            else m_stream->WriteUInt8(uint8_t(units[i]));
        }
        EndRecord();
        done += n;
    }
    // The runs, eight bytes each.
    const uint32_t runsPerRecord = kXlMaxRecordPayload / 8;
    for (size_t done = 0; done < runs.size();) {
        const size_t n = std::min<size_t>(runsPerRecord, runs.size() - done);
        BeginRecord(kXlContinueRecord, int32_t(8 * n));
        for (size_t i = done; i < done + n; ++i) {
            m_stream->WriteUInt16(runs[i].firstChar);
            m_stream->WriteUInt16(runs[i].font);
            m_stream->WriteUInt32(0);
        }
        EndRecord();
        done += n;
    }
}

void XlWriterVisitor::Visit(XlImData& object) {
    const uint32_t size = object.Data().Bytes() ? object.Data().Length() : 0;
    if (object.deferred && size == 0) return;
    const uint32_t declared = std::min<uint32_t>(size + kImDataFixed, kXlMaxRecordPayload);
    BeginRecord(object.RecordNumber(), int32_t(declared));
    m_stream->WriteUInt16(uint16_t(object.format));
    m_stream->WriteUInt16(uint16_t(object.environment));
    // The size the record was read with (a picture whose bytes go on in further
    // records of its own says more than this one holds), else the bytes held.
    m_stream->WriteUInt32(object.dataLength ? object.dataLength : size);
    WriteBlockWithContinue(object.Data().Bytes(), size, declared - kImDataFixed);
    EndRecord();
}

// --- notes, header and footer pictures, embedded sizes and sounds -----------------

namespace {
constexpr uint32_t kHfPictureFrame = 14;
constexpr uint32_t kHfPictureRoom = kXlMaxRecordPayload - kHfPictureFrame;
constexpr uint16_t kHfPictureContinued = 6;
constexpr uint32_t kSoundFixed = 8;
}  // namespace

namespace {
constexpr uint32_t kNoteTextRoom = 2048;
constexpr uint16_t kNoteContinuedRow = 0xFFFF;

// A cell note's text as the older layout stores it: one byte a character in
// the Western code page; a character it cannot hold becomes '?'.
std::vector<uint8_t> NoteTextBytes(const XlString& text) {
    const OcText& t = text.Text();
    const uint32_t n = std::min<uint32_t>(t.length, 0xFFFF);
    std::vector<uint8_t> bytes(n);
    if (OcIsByteCodePage(t.codePage)) {
        for (uint32_t i = 0; i < n; ++i) bytes[i] = uint8_t(t.UnitAt(i));
        return bytes;
    }
    uint16_t upper[32];
    for (uint16_t i = 0; i < 32; ++i) upper[i] = uint16_t(0x80 + i);
    ChMapCp1252(upper, 32);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t unit = t.UnitAt(i);
        uint8_t b = '?';
        if (const uint16_t* hit = std::find(upper, upper + 32, unit); unit != 0xFFFD && hit != upper + 32)
            b = uint8_t(0x80 + (hit - upper));
        else if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) b = uint8_t(unit);
        bytes[i] = b;
    }
    return bytes;
}
}  // namespace

void XlWriterVisitor::Visit(XlNote& object) {
    // A note read from the older format holds its text: it goes back in that
    // layout, the text after the cell and its tail in further notes whose row
    // is 0xFFFF, so that the text is not lost.
    if (object.Text()) {
        const std::vector<uint8_t> text = NoteTextBytes(*object.Text());
        uint32_t n = std::min<uint32_t>(uint32_t(text.size()), kNoteTextRoom);
        BeginRecord(object.RecordNumber(), int32_t(6 + n));
        m_stream->WriteUInt16(object.row);
        m_stream->WriteUInt16(object.column);
        m_stream->WriteUInt16(uint16_t(text.size()));
        WriteBytes(text.data(), n);
        EndRecord();
        for (uint32_t done = n; done < text.size(); done += n) {
            n = std::min<uint32_t>(uint32_t(text.size()) - done, kNoteTextRoom);
            BeginRecord(object.RecordNumber(), int32_t(6 + n));
            m_stream->WriteUInt16(kNoteContinuedRow);
            m_stream->WriteUInt16(0);
            m_stream->WriteUInt16(uint16_t(n));
            WriteBytes(text.data() + done, n);
            EndRecord();
        }
        return;
    }
    BeginRecord(object);
    m_stream->WriteUInt16(object.row);
    m_stream->WriteUInt16(object.column);
    m_stream->WriteUInt16(object.shown ? 0x02 : 0);
    m_stream->WriteUInt16(object.objectId);
    uint32_t limit = RecordLimit();
    if (object.Author()) {
        WriteXLUnicodeString(*object.Author(), limit, CountWidth::Bits16);
    } else {
        m_stream->WriteUInt16(0);
        m_stream->WriteUInt8(0);
    }
    // The padding byte some writers leave after the author.
    if (int64_t(m_stream->Tell() - m_recordStart - 4) + 1 == int64_t(m_declared)) m_stream->WriteUInt8(0);
    EndRecord();
}

// Each record of the chain states its own length; continuations carry the
// continued-drawing flags.
void XlWriterVisitor::Visit(XlHdrFooterDrawing& object) {
    if (!object.Data() && object.deferred) return;
    const uint8_t* data = object.Data();
    const uint32_t size = data ? object.DataLength() : 0;
    const uint32_t held = std::clamp<uint32_t>(uint32_t(std::max(object.Length(), 0)), kHfPictureFrame,
                                               kXlMaxRecordPayload);
    uint32_t chunk = std::min(size, held - kHfPictureFrame);
    uint16_t flags = object.flags;
    uint32_t done = 0;
    do {
        BeginRecord(object.RecordNumber(), int32_t(kHfPictureFrame + chunk));
        m_stream->WriteUInt16(object.RecordNumber());
        m_stream->WriteUInt16(0);
        m_stream->WriteUInt32(0);
        m_stream->WriteUInt32(0);
        m_stream->WriteUInt16(flags);
        WriteBytes(data ? data + done : nullptr, chunk);
        EndRecord();
        done += chunk;
        chunk = std::min(size - done, kHfPictureRoom);
        flags = kHfPictureContinued;
    } while (done < size);
}

void XlWriterVisitor::Visit(XlOleSize& object) {
    BeginRecord(object.RecordNumber(), 8);
    m_stream->WriteUInt16(0);
    XlRef range(true);
    if (object.Range()) range = *object.Range();
    range.shortColumns = true;
    Visit(range);
    EndRecord();
}

void XlWriterVisitor::Visit(XlSound& object) {
    const uint32_t size = object.Data().Bytes() ? object.Data().Length() : 0;
    const uint32_t declared = std::min<uint32_t>(size + kSoundFixed, kXlMaxRecordPayload);
    BeginRecord(object.RecordNumber(), int32_t(declared));
    m_stream->WriteUInt16(uint16_t(object.format));
    m_stream->WriteUInt16(uint16_t(object.environment));
    m_stream->WriteUInt32(size);
    WriteBlockWithContinue(object.Data().Bytes(), size, declared - kSoundFixed);
    EndRecord();
}
