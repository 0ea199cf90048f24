// Reading the payloads of the records that carry drawings and objects: the
// drawing group, a sheet's drawing and drawing selection, OBJ with its
// sub-records, TXO with its text and runs, and IMDATA / BkHim picture blocks.
#include <algorithm>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "base/cfb/SsrwOO.h"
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
