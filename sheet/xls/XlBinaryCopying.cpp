// Copying raw records from a source workbook stream into the one being written:
// each record is read with its header and payload as stored (decrypted when the
// source is encrypted) and written through the writer's visitor unchanged.
#include "sheet/xls/XlBinaryCopying.h"

#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/oc/OcBinaryReader.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "sheet/xls/XlWriterVisitor.h"
#include "sheet/xls/XlRecordNumbers.h"

namespace {

namespace Rec = XlRecordNumber;

constexpr int32_t kChart = 5;
constexpr int32_t kPicture = 8;
constexpr uint16_t kClientTextboxLength = 8;

struct RawHeader {
    uint16_t number = 0;
    uint16_t length = 0;
};

XlWorkbookStream& SourceStream(XlBinaryReader& reader) {
    if (!reader.IsOpen() || !reader.Stream()) throw CsException(CsError::MissingObject);
    return *reader.Stream();
}

XlWriterVisitor& TargetVisitor(XlBinaryWriter& writer) {
    if (!writer.Visitor()) throw CsException(CsError::MissingObject);
    return *writer.Visitor();
}

// The header at the stream's position, which stays where it was; number 0 when no
// whole header is left.
RawHeader Peek(XlWorkbookStream& stream) {
    RawHeader h;
    if (stream.Remaining() < 4) return h;
    h.number = stream.ReadUInt16();
    h.length = stream.ReadUInt16();
    stream.Seek(-4, 1);
    return h;
}

// The record at the stream's position into a generic record carrying its own
// number; the stream moves behind it.
std::unique_ptr<XlGenericRecord> ReadRaw(XlWorkbookStream& stream) {
    if (stream.Remaining() < 4) throw CsException(XlError::EndOfStream);
    const uint16_t number = stream.ReadUInt16();
    const uint16_t length = stream.ReadUInt16();
    if (length > stream.Remaining()) throw CsException(XlError::EndOfStream);
    auto record = std::make_unique<XlGenericRecord>(XlHeader(number, length, XlVersion::Biff8));
    auto* bytes = new uint8_t[length ? length : 1];
    record->SetData(bytes, length);
    uint32_t got = length;
    if (length) stream.Read(bytes, got);
    if (got != length) throw CsException(XlError::EndOfStream);
    return record;
}

bool IsDrawingChain(uint16_t number) {
    return number == Rec::Continue || number == Rec::MsoDrawingGroup || number == Rec::MsoDrawing;
}

// Copies the records in front of an embedded chart's BOF. Reaching the sheet's
// own EOF first means the chart is missing: CsException 3002, rather than
// copying the sheets that follow into this one.
void CopyUpToChart(XlWriterVisitor& visitor, XlBinaryReader& reader) {
    XlWorkbookStream& stream = SourceStream(reader);
    for (;;) {
        const RawHeader h = Peek(stream);
        if (h.number == 0 && stream.Remaining() < 4) throw CsException(XlError::EndOfStream);
        if (h.number == Rec::Bof) return;
        if (h.number == Rec::Eof) throw CsException(XlError::MalformedRecord);
        CopyRecordVerbatim(visitor, reader);
    }
}

}  // namespace

namespace VRN::XlsFilter {

void XlBinaryCopyingWriter::CopyStorageExceptWorkbook(XlBinaryReader& source) {
    if (!source.GetRootStorage() || !GetRootStorage()) throw CsException(CsError::MissingObject);
    static const char16_t* const kSkip[] = {u"Workbook", nullptr};
    CopyStorageEntries(kSkip, source);
}

}  // namespace VRN::XlsFilter

uint16_t CopyRecordVerbatim(XlWriterVisitor& visitor, XlBinaryReader& reader) {
    std::unique_ptr<XlGenericRecord> record = ReadRaw(SourceStream(reader));
    record->Accept(visitor);
    return record->FileRecordNumber();
}

namespace {

// The source's parser visitor reading the record at the stream's position into
// the given object; the stream ends up behind it.
template <class Record>
std::unique_ptr<Record> ReadThroughClass(XlBinaryReader& reader) {
    XlWorkbookStream& stream = SourceStream(reader);
    XlParserVisitor* parser = reader.Parser();
    if (!parser) throw CsException(CsError::MissingObject);
    const RawHeader h = Peek(stream);
    if (stream.Remaining() < 4u + h.length) throw CsException(XlError::EndOfStream);
    XlHeader header;
    parser->ReadHeader(header, XlVersion::Biff8);
    auto record = std::make_unique<Record>(header);
    record->Accept(*parser);
    return record;
}

// The OBJ at the stream's position, read and written through its class (which
// gives back every sub-record as read); its object type.
int32_t CopyObject(XlWriterVisitor& visitor, XlBinaryReader& reader) {
    std::unique_ptr<XlObjBiff8> obj = ReadThroughClass<XlObjBiff8>(reader);
    obj->Accept(visitor);
    return obj->objectType;
}

// A picture's IMDATA with its CONTINUE records, read and written through its
// class. Further IMDATA records that continue the picture's bytes (as some
// writers split them) are carried as they stand, so no byte of it is lost.
void CopyPictureData(XlWriterVisitor& visitor, XlBinaryReader& reader) {
    XlWorkbookStream& stream = SourceStream(reader);
    std::unique_ptr<XlImData> image = ReadThroughClass<XlImData>(reader);
    image->Accept(visitor);
    uint64_t held = image->Data().Bytes() ? image->Data().Length() : 0;
    bool further = false;  // the CONTINUE records of the first one are in the class
    for (RawHeader h = Peek(stream);; h = Peek(stream)) {
        if (h.number == Rec::ImData && held + h.length <= image->dataLength) {
            held += h.length;
            further = true;
        } else if (h.number != Rec::Continue || !further) {
            break;
        }
        CopyRecordVerbatim(visitor, reader);
    }
}

// The drawing records from start on with the records that belong to their objects.
void CopyDrawingChain(XlBinaryWriter& writer, XlBinaryReader& reader, int32_t start) {
    XlWorkbookStream& stream = SourceStream(reader);
    XlWriterVisitor& visitor = TargetVisitor(writer);
    stream.Seek(start, 0);
    RawHeader h = Peek(stream);
    while (IsDrawingChain(h.number)) {
        CopyRecordVerbatim(visitor, reader);
        for (h = Peek(stream); h.number == Rec::Continue; h = Peek(stream)) CopyRecordVerbatim(visitor, reader);
        if (h.number == Rec::Obj) {
            // The OBJ through its class; its type says what follows it.
            const int32_t type = CopyObject(visitor, reader);
            if (type == kChart) {
                CopyUpToChart(visitor, reader);
                // The chart's substream, BOF to EOF.
                while (CopyRecordVerbatim(visitor, reader) != Rec::Eof) {
                }
            } else if (type == kPicture) {
                if (Peek(stream).number == Rec::ImData) CopyPictureData(visitor, reader);
            } else {
                h = Peek(stream);
                if (h.number == Rec::Continue || (h.number == Rec::MsoDrawing && h.length == kClientTextboxLength)) {
                    CopyRecordVerbatim(visitor, reader);
                    if (Peek(stream).number == Rec::Txo) CopyRecordVerbatim(visitor, reader);
                }
            }
        }
        h = Peek(stream);
    }
}

}  // namespace

void CopyDrawingRecords(XlBinaryWriter& writer, XlBinaryReader& reader) {
    SourceStream(reader);
    TargetVisitor(writer);
    const bool globals = reader.SelectedSubstream() < 0;
    const int32_t start = globals ? reader.Positions().drawingGroup : reader.NextObjectPosition();
    if (start < 0) return;
    CopyDrawingChain(writer, reader, start);
    if (!globals) reader.SetNextObjectPosition(-1);
}

void CopyDrawingGroup(XlBinaryWriter& writer, XlBinaryReader& reader) {
    SourceStream(reader);
    TargetVisitor(writer);
    if (reader.Positions().drawingGroup < 0) return;
    CopyDrawingChain(writer, reader, reader.Positions().drawingGroup);
}

void CopySheetBackground(XlBinaryWriter& writer, XlBinaryReader& reader) {
    if (reader.SelectedSubstream() < 0) return;
    const int32_t position = reader.SubstreamPositions().background;
    if (position < 0) return;
    XlWorkbookStream& stream = SourceStream(reader);
    XlWriterVisitor& visitor = TargetVisitor(writer);
    stream.Seek(position, 0);
    if (Peek(stream).number != Rec::BkHim) return;
    // The picture record and its CONTINUE records through the class they share
    // with IMDATA.
    ReadThroughClass<XlImData>(reader)->Accept(visitor);
}

void CopySheetInfo(XlBinaryWriter& writer, XlBinaryReader& reader) {
    XlSheetInfo info;
    reader.GetSheetInfo(&info);
    writer.WriteSheetInfo(&info, -1);
}

void CopySheetSubstream(XlBinaryWriter& writer, XlBinaryReader& reader) {
    CopySheetInfo(writer, reader);
    XlWorkbookStream& stream = SourceStream(reader);
    XlWriterVisitor& visitor = TargetVisitor(writer);
    stream.Seek(int32_t(reader.SheetTable()->GetSheetPosition(uint32_t(reader.SelectedSubstream()))), 0);
    if (Peek(stream).number != Rec::Bof) throw CsException(XlError::MalformedRecord);
    ReadRaw(stream);
    // Embedded substreams (a chart on a macro sheet) nest their own BOF and EOF.
    int32_t depth = 0;
    for (;;) {
        std::unique_ptr<XlGenericRecord> record = ReadRaw(stream);
        const uint16_t number = record->FileRecordNumber();
        if (number == Rec::Index) continue;
        record->Accept(visitor);
        if (number == Rec::Bof) ++depth;
        if (number == Rec::Eof && depth-- == 0) break;
    }
    writer.SetGroupCursor(XlWriteGroup::SheetEnd);
}
