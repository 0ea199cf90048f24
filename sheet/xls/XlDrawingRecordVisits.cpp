// Reading the payloads of the records that carry drawings and objects: the
// drawing group, a sheet's drawing and drawing selection, OBJ with its
// sub-records, TXO with its text and runs, IMDATA / BkHim picture blocks, notes,
// header and footer pictures, embedded-object sizes and sounds.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/ChCodePage.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"

namespace {

constexpr uint32_t kTxoFixed = 18;
constexpr uint32_t kImDataFixed = 8;
constexpr uint32_t kRunBytes = 8;
constexpr uint32_t kLeastRunBytes = 16;

// The payload and its continuations into the record, or only their joined size
// when the record is to be read later through the drawing streams. The record's
// length becomes the span consumed, so the visit's end lands behind the chain.
void ReadDrawingChain(XlParserVisitor& parser, XlDrawingDataRecord& record, int32_t extra) {
    SsrwOOStream* stream = parser.Stream();
    const uint32_t start = stream->Tell();
    const uint32_t first = std::min<uint32_t>(uint32_t(std::max(record.Length(), 0)), parser.Left());
    if (!record.deferred) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        const uint32_t end = parser.CollectContinued(first, extra, data, size);
        record.SetData(data, size);
        record.Header().length = int32_t(end - start);
        return;
    }
    uint32_t pos = start + first;
    if (first > stream->Remaining()) throw CsException(XlError::EndOfStream);
    stream->Seek(int32_t(pos), 0);
    while (stream->Remaining() >= 4) {
        const uint16_t number = stream->ReadUInt16();
        const uint16_t more = stream->ReadUInt16();
        if (number != kXlContinueRecord && !(extra >= 0 && number == uint16_t(extra))) break;
        if (more > stream->Remaining()) throw CsException(XlError::EndOfStream);
        pos += 4 + more;
        stream->Seek(int32_t(pos), 0);
    }
    stream->Seek(int32_t(pos), 0);
    record.SetData(nullptr, 0);
    record.Header().length = int32_t(pos - start);
}

// The header of the CONTINUE that must follow inside a text box record; its
// payload length, with the stream at the payload.
uint16_t ExpectContinue(SsrwOOStream* stream) {
    if (stream->Remaining() < 4) throw CsException(XlError::MalformedRecord);
    const uint16_t number = stream->ReadUInt16();
    const uint16_t length = stream->ReadUInt16();
    if (number != kXlContinueRecord) throw CsException(XlError::MalformedRecord);
    if (length > stream->Remaining()) throw CsException(XlError::EndOfStream);
    return length;
}

}  // namespace

void XlParserVisitor::Visit(XlMsoDrawingGroup& object) {
    BeginRecord();
    ReadDrawingChain(*this, object, XlMsoDrawingGroup::kRecordNumber);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlMsoDrawing& object) {
    BeginRecord();
    ReadDrawingChain(*this, object, -1);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlMsoDrawingSelection& object) {
    BeginRecord();
    ReadDrawingChain(*this, object, -1);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlObjBiff8& object) {
    BeginRecord();
    object.DeleteSubRecords();
    object.objectType = kXlNoObject;
    object.objectId = 0;
    object.options = 0;
    const uint32_t n = std::min<uint32_t>(uint32_t(std::max(object.Length(), 0)), Left());
    std::unique_ptr<uint8_t[]> payload(new uint8_t[n ? n : 1]);
    ReadBytes(payload.get(), n);
    object.ReadSubRecords(payload.get(), n);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlTxo& object) {
    BeginRecord();
    const uint32_t start = m_stream->Tell();
    const uint32_t declared = uint32_t(std::max(object.Length(), 0));
    if (declared < kTxoFixed || Left() < kTxoFixed) throw CsException(XlError::MalformedRecord);
    object.SetFlags(m_stream->ReadUInt16());
    object.rotation = m_stream->ReadUInt16();
    object.control = m_stream->ReadUInt16();
    Skip(4);
    const uint16_t charCount = m_stream->ReadUInt16();
    const uint16_t runBytes = m_stream->ReadUInt16();
    object.emptyFont = m_stream->ReadUInt16();
    const uint16_t formulaSize = m_stream->ReadUInt16();
    object.SetFormula(nullptr, 0);
    if (declared > kTxoFixed) {
        if (formulaSize != declared - kTxoFixed || formulaSize > Left()) throw CsException(XlError::MalformedRecord);
        auto* formula = new uint8_t[formulaSize];
        try {
            ReadBytes(formula, formulaSize);
        } catch (...) {
            delete[] formula;
            throw;
        }
        object.SetFormula(formula, formulaSize);
    }
    m_stream->Seek(int32_t(start + declared), 0);
    object.SetText(nullptr);
    if (charCount >= 1) {
        const uint16_t textLength = ExpectContinue(m_stream);
        if (textLength < 1) throw CsException(XlError::MalformedRecord);
        const uint32_t textEnd = m_stream->Tell() + textLength;
        // Only the high-byte bit means anything in a text box's flags byte.
        const uint8_t flags = m_stream->ReadUInt8() & 0x01;
        auto text = std::make_unique<XlString>();
        m_strings.ReadBody(m_stream, charCount, flags, textEnd, text.get());
        const uint16_t runLength = ExpectContinue(m_stream);
        if (runLength < runBytes || runBytes < kLeastRunBytes) throw CsException(XlError::MalformedRecord);
        const uint32_t runsEnd = m_stream->Tell() + runLength;
        for (uint32_t i = 0; i < runBytes / kRunBytes; ++i) {
            const uint16_t firstChar = m_stream->ReadUInt16();
            const uint16_t font = m_stream->ReadUInt16();
            Skip(4);
            text->AddRun(firstChar, font);
        }
        object.SetText(text.release());
        // The next header follows the runs' whole CONTINUE, whatever it holds
        // beyond the runs it announced.
        m_stream->Seek(int32_t(runsEnd), 0);
    }
    object.Header().length = int32_t(m_stream->Tell() - start);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlImData& object) {
    BeginRecord();
    const uint32_t start = m_stream->Tell();
    if (Left() < kImDataFixed) throw CsException(XlError::MalformedRecord);
    object.format = m_stream->ReadUInt16();
    object.environment = m_stream->ReadUInt16();
    object.dataLength = m_stream->ReadUInt32();
    object.SetData(nullptr, 0);
    if (!object.deferred) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        const uint32_t end = CollectContinued(Left(), -1, data, size);
        object.SetData(data, size);
        object.Header().length = int32_t(end - start);
    }
    EndRecord(object);
}

// --- notes, header and footer pictures, embedded sizes and sounds -----------------

namespace {
constexpr uint16_t kNote = 0x001C;
constexpr uint16_t kNoteContinuedRow = 0xFFFF;
constexpr uint32_t kNoteTextRoom = 2048;
constexpr uint32_t kHfPictureFrame = 14;  // future-record header and flags word
constexpr uint32_t kSoundFixed = 8;
}  // namespace

void XlParserVisitor::Visit(XlNote& object) {
    BeginRecord();
    object.row = m_stream->ReadUInt16();
    object.column = m_stream->ReadUInt16();
    object.SetAuthor(nullptr);
    object.SetText(nullptr);
    if (object.Header().version >= XlVersion::Biff8) {
        object.shown = (m_stream->ReadUInt16() & 0x02) != 0;
        object.objectId = m_stream->ReadUInt16();
        if (Left() >= 3) object.SetAuthor(ReadUnicodeString());
        EndRecord(object);
        return;
    }
    // The cell note of the older format: the text itself, its tail in further
    // notes whose row is 0xFFFF.
    const uint32_t start = uint32_t(m_payloadStart);
    const uint16_t count = m_stream->ReadUInt16();
    std::vector<uint8_t> text(std::min<uint32_t>(std::min<uint32_t>(count, kNoteTextRoom), Left()));
    ReadBytes(text.data(), uint32_t(text.size()));
    if (count > kNoteTextRoom) {
        uint32_t pos = start + uint32_t(std::max(object.Length(), 0));
        m_stream->Seek(int32_t(pos), 0);
        while (text.size() < count && m_stream->Remaining() >= 4) {
            const uint16_t number = m_stream->ReadUInt16();
            const uint16_t length = m_stream->ReadUInt16();
            if (number != kNote || length < 6 || length > m_stream->Remaining() ||
                m_stream->ReadUInt16() != kNoteContinuedRow)
                break;
            m_stream->ReadUInt16();  // column
            const uint32_t n = std::min<uint32_t>({m_stream->ReadUInt16(), uint32_t(length - 6),
                                                   uint32_t(count - text.size())});
            const size_t at = text.size();
            text.resize(at + n);
            ReadBytes(text.data() + at, n);
            pos += 4 + length;
            m_stream->Seek(int32_t(pos), 0);
        }
        m_stream->Seek(int32_t(pos), 0);
        object.Header().length = int32_t(pos - start);
    }
    auto* bytes = static_cast<uint8_t*>(std::calloc(text.size() + 1, 1));
    if (!bytes) throw CsException(CsError::OutOfRange);
    std::copy(text.begin(), text.end(), bytes);
    auto note = std::make_unique<XlString>();
    note->SetText(bytes, uint32_t(text.size() + 1), uint32_t(text.size()), ChCodePage::Cp1252Ansi);
    object.SetText(note.release());
    object.shown = true;
    object.objectId = 0;
    EndRecord(object);
}

// A header or footer picture may run over several HFPicture records; they are
// joined into one record whose length spans the chain.
void XlParserVisitor::Visit(XlHdrFooterDrawing& object) {
    BeginRecord();
    const uint32_t start = m_stream->Tell();
    const uint32_t declared = uint32_t(std::max(object.Length(), 0));
    if (declared < kHfPictureFrame || Left() < kHfPictureFrame) throw CsException(XlError::MalformedRecord);
    if (m_stream->ReadUInt32() != XlHdrFooterDrawing::kRecordNumber) throw CsException(XlError::MalformedRecord);
    Skip(8);
    object.flags = uint16_t(m_stream->ReadInt16());
    std::vector<std::pair<uint32_t, uint32_t>> pieces{{start + kHfPictureFrame, declared - kHfPictureFrame}};
    uint64_t total = declared - kHfPictureFrame;
    uint32_t pos = start + declared;
    if (declared > m_stream->Remaining() + (m_stream->Tell() - start)) throw CsException(XlError::EndOfStream);
    m_stream->Seek(int32_t(pos), 0);
    while (m_stream->Remaining() >= 4) {
        const uint16_t number = m_stream->ReadUInt16();
        const uint16_t length = m_stream->ReadUInt16();
        if (number != XlHdrFooterDrawing::kRecordNumber) break;
        if (length < kHfPictureFrame) throw CsException(XlError::MalformedRecord);
        if (length > m_stream->Remaining()) throw CsException(XlError::EndOfStream);
        pieces.emplace_back(pos + 4 + kHfPictureFrame, length - kHfPictureFrame);
        total += length - kHfPictureFrame;
        pos += 4 + length;
        m_stream->Seek(int32_t(pos), 0);
    }
    if (!object.deferred && !object.Data() && total) {
        std::unique_ptr<uint8_t[]> data(new uint8_t[total]);
        uint32_t at = 0;
        for (const auto& [offset, size] : pieces) {
            m_stream->Seek(int32_t(offset), 0);
            ReadBytes(data.get() + at, size);
            at += size;
        }
        object.SetData(data.release(), uint32_t(total));
    }
    m_stream->Seek(int32_t(pos), 0);
    object.Header().length = int32_t(pos - start);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlOleSize& object) {
    BeginRecord();
    Skip(2);
    auto range = std::make_unique<XlRef>(true);
    Visit(*range);
    object.SetRange(range.release());
    EndRecord(object);
}

void XlParserVisitor::Visit(XlSound& object) {
    BeginRecord();
    const uint32_t start = m_stream->Tell();
    if (Left() < kSoundFixed) throw CsException(XlError::MalformedRecord);
    object.format = m_stream->ReadInt16();
    object.environment = m_stream->ReadUInt16();
    object.dataLength = m_stream->ReadUInt32();
    object.SetData(nullptr, 0);
    if (object.dataLength != 0) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        const uint32_t end = CollectContinued(Left(), -1, data, size);
        object.SetData(data, size);
        object.Header().length = int32_t(end - start);
    }
    EndRecord(object);
}
