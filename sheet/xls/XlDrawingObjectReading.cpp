// The reader's way into a workbook's drawings: the drawing containers handed to
// the OfficeArt reader, the walk over a sheet's drawing objects with what belongs
// to each (OBJ data, text box text, picture and embedded chart positions), the
// sheet background, and byte blocks loaded on demand across continuation records.
#include <algorithm>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlEshClient.h"
#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "RXF_officecommon/src/officeart/EshOcServices.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "sheet/xls/XlRecordNumbers.h"

namespace {

namespace Rec = XlRecordNumber;

// The OfficeArt client text box of a text object: a drawing record of this size.
constexpr int32_t kClientTextboxRecord = 8;
// Bytes in front of the data of a picture record (format, environment, size) and
// of a header and footer picture record (future-record header and flags).
constexpr uint32_t kPictureFields = 8;
constexpr uint32_t kHfPictureFields = 14;

// OBJ flags word bits that the graphics info keeps.
constexpr uint16_t kLocked = 1u << 0;
constexpr uint16_t kPrint = 1u << 4;
constexpr uint16_t kAutoFill = 1u << 13;
constexpr uint16_t kAutoLine = 1u << 14;

bool IsDrawingRecord(uint16_t number) { return number == Rec::Continue || number == Rec::MsoDrawing; }

// Where a block's data begins inside a continuation record of the given number.
uint32_t ContinuationSkip(uint16_t number) { return number == Rec::HfPicture ? kHfPictureFields : 0; }

uint32_t StreamSize(SsrwOOStream* stream) { return stream->Tell() + stream->Remaining(); }

// Reads the header at position; CsException 15 when no whole header is left there.
void HeaderAt(XlParserVisitor& parser, uint32_t streamSize, int64_t position, XlHeader& header, uint8_t version) {
    if (position < 0 || position > streamSize || streamSize - position < 4) throw CsException(XlError::EndOfStream);
    parser.Stream()->Seek(int32_t(position), 0);
    parser.ReadHeader(header, version);
}

}  // namespace

// --- the drawing reader -------------------------------------------------------------

void XlBinaryReader::SetDrawingObjectFactory(XlEshObjectFactory* factory) {
    m_drawingFactory = factory;
    m_ocDrawingFactory.reset();
    if (m_drawingReader) m_drawingReader->SetObjectFactory(factory);
}

OcEshObjectFactory* XlBinaryReader::GetEshObjectFactory() {
    if (!m_drawingFactory) return nullptr;
    if (!m_ocDrawingFactory) m_ocDrawingFactory = std::make_unique<EshOcObjectFactory>(*m_drawingFactory);
    return m_ocDrawingFactory.get();
}

OcEshReader* XlBinaryReader::GetEshReader() {
    if (!m_ocDrawingReader) m_ocDrawingReader = std::make_unique<EshOcReader>(GetDrawingReader(), false);
    return m_ocDrawingReader.get();
}

OcEshReader* XlBinaryReader::CreateEshReader() { return new EshOcReader(new XlEshBinaryReader(), true); }

XlEshBinaryReader* XlBinaryReader::GetDrawingReader() {
    if (!m_drawingReader) {
        m_drawingReader = std::make_unique<XlEshBinaryReader>();
        m_drawingReader->SetObjectFactory(m_drawingFactory);
    }
    return m_drawingReader.get();
}

void XlBinaryReader::ResetDrawingReader() {
    if (m_drawingReader) m_drawingReader->Reset();
}

void XlBinaryReader::ReadDrawingGroup(EshRoot* root, int32_t kind) {
    if (!root) throw CsException(CsError::MissingObject);
    auto* drawing = dynamic_cast<XlEshDrawingRoot*>(root);
    if (!drawing) throw CsException(CsError::OutOfRange);
    drawing->drawingKind = kind;
    ReadDrawingGroup(drawing);
}

void XlBinaryReader::ReadDrawingGroup(XlEshDrawingRoot* root) {
    if (!root) throw CsException(CsError::MissingObject);
    root->found = false;
    if (!IsOpen()) throw CsException(CsError::MissingObject);
    int32_t position = -1;
    switch (root->drawingKind) {
        case 1: position = m_positions.drawingGroup; break;
        case 2: position = m_positions.headerFooterPictures; break;
        case 3: position = m_substream.drawingHeaderPosition; break;
        case 4: position = m_substreamPositions.headerFooterPictures; break;
        default: return;
    }
    if (position == -1) return;
    m_stream->Seek(position, 0);
    XlEshBinaryReader* reader = GetDrawingReader();
    reader->Attach(m_stream.get());
    reader->ReadDrawing(*root);
    root->found = true;
}

void XlBinaryReader::ReadDrawingObject(EshObject* object) {
    if (!object) throw CsException(CsError::MissingObject);
    // A drawing reader left attached to the stream of a workbook closed since
    // is never used.
    XlEshBinaryReader* reader = GetDrawingReader();
    if (!IsOpen() || reader->AttachedStream() != m_stream.get()) throw CsException(CsError::MissingObject);
    reader->ReadObject(*object);
}

// --- byte blocks --------------------------------------------------------------------

void XlBinaryReader::ReadBinaryData(XlBinaryData* block) {
    if (!block) throw CsException(CsError::MissingObject);
    // The block's start position, the offset of its first byte and the wanted
    // length (the buffer's capacity); the size read is set here.
    OcBinaryData& buffer = block->data;
    const uint32_t start = block->value1;
    const uint32_t offset = block->value2;
    const uint32_t wanted = buffer.capacity;
    buffer.size = 0;
    if (wanted == 0) return;
    if (!buffer.bytes) throw CsException(CsError::MissingObject);
    if (!IsOpen()) throw CsException(CsError::MissingObject);

    m_stream->Seek(0, 0);
    const uint32_t streamSize = m_stream->Remaining();
    if (start > streamSize || streamSize - start < 4) throw CsException(XlError::EndOfStream);
    m_stream->Seek(int32_t(start), 0);
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);

    uint32_t skip = 0;
    switch (header.recordNumber) {
        case Rec::Bof: {
            // A whole embedded substream: raw stream bytes from start + offset.
            if (uint64_t(start) + offset >= streamSize) return;
            const uint32_t from = start + offset;
            const uint32_t n = std::min(wanted, streamSize - from);
            m_stream->Seek(int32_t(from), 0);
            m_parser->ReadBytes(buffer.bytes, n);
            buffer.size = n;
            return;
        }
        case Rec::Continue:
        case Rec::MsoDrawingGroup:
        case Rec::MsoDrawing:
        case Rec::MsoDrawingSelection:
        case Rec::GelFrame: skip = 0; break;
        case Rec::ImData:
        case Rec::BkHim: skip = kPictureFields; break;
        case Rec::HfPicture: skip = kHfPictureFields; break;
        default: throw CsException(CsError::NotSupported);
    }

    // The data range of the record whose header was just read.
    uint32_t dataStart = 0;
    uint32_t dataEnd = 0;
    auto takeRecord = [&](uint32_t fields) {
        const uint32_t payload = m_stream->Tell();
        dataEnd = uint32_t(std::min<int64_t>(m_parser->RecordEnd(), streamSize));
        dataStart = std::min(payload + fields, dataEnd);
    };
    // The next record, when it continues the block.
    auto nextContinuation = [&]() {
        if (dataEnd > streamSize || streamSize - dataEnd < 4) return false;
        m_stream->Seek(int32_t(dataEnd), 0);
        m_parser->ReadHeader(header, m_globalsVersion);
        if (!IsDrawingContinuation(header.recordNumber)) return false;
        takeRecord(ContinuationSkip(header.recordNumber));
        return true;
    };

    takeRecord(skip);
    uint32_t toSkip = offset;
    while (toSkip >= dataEnd - dataStart) {
        toSkip -= dataEnd - dataStart;
        if (!nextContinuation()) return;
    }
    uint32_t position = dataStart + toSkip;
    uint32_t copied = 0;
    for (;;) {
        const uint32_t n = std::min(wanted - copied, dataEnd - position);
        m_stream->Seek(int32_t(position), 0);
        m_parser->ReadBytes(buffer.bytes + copied, n);
        copied += n;
        if (copied == wanted || !nextContinuation()) break;
        position = dataStart;
    }
    buffer.size = copied;
}

// --- drawing objects ----------------------------------------------------------------

void XlBinaryReader::ReadGraphicsInfo(XlGraphicsInfo* info) {
    if (!info) throw CsException(CsError::MissingObject);
    info->Reset();
    if (m_selected < 0) SelectSubstream(0);
    int32_t& next = m_substream.firstDrawingPosition;
    if (next == -1) return;

    const uint32_t streamSize = StreamSize(m_stream.get());
    XlHeader header;
    auto readNext = [&]() { HeaderAt(*m_parser, streamSize, m_parser->RecordEnd(), header, m_substreamVersion); };
    HeaderAt(*m_parser, streamSize, next, header, m_substreamVersion);
    if (!IsDrawingRecord(header.recordNumber)) {
        next = -1;
        return;
    }
    m_substream.drawingHeaderPosition = next;
    do {
        readNext();
    } while (header.recordNumber == Rec::Continue);
    if (header.recordNumber != Rec::Obj) {
        next = -1;
        return;
    }

    {
        XlObjBiff8 obj(header);
        obj.Accept(*m_parser);
        info->objectType = obj.objectType;
        info->objectId = obj.objectId;
        info->locked = (obj.options & kLocked) != 0;
        info->print = (obj.options & kPrint) != 0;
        info->autoFill = (obj.options & kAutoFill) != 0;
        info->autoLine = (obj.options & kAutoLine) != 0;
        for (uint32_t i = 0; i < obj.SubRecordCount(); ++i) {
            XlGenericRecord* sub = obj.GetSubRecord(i);
            auto data = std::make_unique<XlGraphicsInfo::XlObjData>();
            data->type = sub->FileRecordNumber();
            data->size = uint16_t(sub->Length());
            data->dataLength = uint16_t(sub->DataSize());
            data->data = const_cast<uint8_t*>(sub->Data());
            sub->ReleaseData();
            info->AppendObjData(data.release());
        }
    }
    const int32_t afterObj = int32_t(m_stream->Tell());
    // The next object starts at the drawing record the stream now stands on, or
    // there is none.
    auto nextFromHere = [&]() {
        const uint32_t here = m_stream->Tell();
        if (here > streamSize || streamSize - here < 4) {
            next = -1;
            return;
        }
        m_parser->PeekHeader(header, m_substreamVersion);
        next = IsDrawingRecord(header.recordNumber) ? int32_t(here) : -1;
    };
    // The header right behind the record just read.
    auto readHere = [&]() { HeaderAt(*m_parser, streamSize, m_stream->Tell(), header, m_substreamVersion); };

    switch (info->objectType) {
        case 5: {
            // An embedded chart: its substream from the next BOF to its EOF.
            readHere();
            while (header.recordNumber != Rec::Bof) {
                // The sheet's own EOF first: the chart is missing, and the sheets
                // after this one are not its substream.
                if (header.recordNumber == Rec::Eof) throw CsException(XlError::MalformedRecord);
                readNext();
            }
            do {
                readNext();
            } while (header.recordNumber != Rec::Eof);
            if (m_parser->RecordEnd() > int64_t(streamSize)) throw CsException(XlError::EndOfStream);
            m_stream->Seek(int32_t(m_parser->RecordEnd()), 0);
            info->chartPosition = afterObj;
            info->chartLength = int32_t(m_stream->Tell()) - afterObj;
            nextFromHere();
            return;
        }
        case 8: {
            readHere();
            if (header.recordNumber == Rec::ImData) {
                XlImData image(header);
                image.deferred = true;
                image.Accept(*m_parser);
                info->hasPicture = true;
                info->picturePosition = afterObj;
                info->pictureFormat = image.format;
                info->pictureEnvironment = image.environment;
                info->pictureLength = int32_t(image.dataLength);
                // Pass over the picture's continuations.
                uint64_t held = uint64_t(std::max(image.Length(), 8)) - 8;
                readNext();
                for (;;) {
                    if (header.recordNumber == Rec::ImData && held + uint32_t(header.length) <= image.dataLength)
                        held += uint32_t(header.length);
                    else if (header.recordNumber != Rec::Continue)
                        break;
                    readNext();
                }
            }
            next = IsDrawingRecord(header.recordNumber) ? int32_t(m_parser->HeaderPosition()) : -1;
            return;
        }
        default: {
            readHere();
            if (!IsDrawingRecord(header.recordNumber)) {
                next = -1;
                return;
            }
            if (header.length == kClientTextboxRecord) {
                readNext();
                if (header.recordNumber == Rec::Txo) {
                    XlTxo txo(header);
                    txo.Accept(*m_parser);
                    info->hasText = true;
                    info->textRotation = txo.rotation;
                    info->textVertical = txo.vertical;
                    info->textHorizontal = txo.horizontal;
                    info->textLocked = txo.lockText;
                    info->textControl = txo.control;
                    info->emptyFont = txo.emptyFont;
                    if (txo.Text()) info->SetText(new XlString(*txo.Text()));
                    const XlOwnedBytes& formula = txo.Formula();
                    if (formula.Length()) {
                        auto* bytes = new uint8_t[formula.Length()];
                        std::copy(formula.Bytes(), formula.Bytes() + formula.Length(), bytes);
                        info->SetTextFormula(bytes, uint16_t(formula.Length()));
                    }
                    nextFromHere();
                    return;
                }
            }
            // The drawing record after the OBJ starts the next object.
            next = afterObj;
            return;
        }
    }
}

void XlBinaryReader::ReadSheetBackground(XlSheetBackgroundInfo* background) {
    if (!background) throw CsException(CsError::MissingObject);
    background->Reset();
    if (m_selected < 0) SelectSubstream(0);
    int32_t& position = m_substreamPositions.background;
    if (position == -1) return;
    m_stream->Seek(position, 0);
    XlHeader header;
    m_parser->ReadHeader(header, m_substreamVersion);
    if (header.recordNumber != Rec::BkHim) {
        position = -1;
        return;
    }
    XlImData image(header);
    image.deferred = true;
    image.Accept(*m_parser);
    background->position = position;
    background->size = image.dataLength;
    background->format = uint32_t(image.format);
    background->environment = uint32_t(image.environment);
}
