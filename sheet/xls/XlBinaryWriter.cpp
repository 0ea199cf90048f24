// The writer's file, its group sequencer with the defaults of the groups nobody
// supplied, and the drawing records; the group operations themselves are in
// XlGlobalsWriting.cpp and XlSheetWriting.cpp.
#include "sheet/xls/XlBinaryWriter.h"

#include <algorithm>

#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlDrawingStreams.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/oc/OcMacros.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/xls/XlBinaryWriterState.h"
#include "sheet/xls/XlWriterVisitor.h"

XlBinaryWriter::XlBinaryWriter() = default;

XlBinaryWriter::~XlBinaryWriter() {
    m_visitor.reset();
    m_stream.reset();
    m_sst.reset();
    if (m_root) m_root->Close(true);
    m_root.reset();
    if (m_file) FileOps_fclose(m_file);
    m_file = nullptr;
}

// --- the file ------------------------------------------------------------------------------

void XlBinaryWriter::Create(const std::string& path) {
    if (m_stream) FinishWriting();
    Reset();
    m_file = FileOps_fopen(path.c_str(), "w+b");
    if (!m_file) throw CsException(CsError::CannotOpen);
    m_root = std::make_unique<SsrwOORootStorage>();
    m_root->Create(m_file);
    OpenWorkbookStream();
    m_visitor.reset(CreateVisitor(m_stream.get()));
    m_cursor = XlWriteGroup::Created;
}

void XlBinaryWriter::OpenWorkbookStream() { m_stream.reset(m_root->CreateStream(u"Workbook")); }

XlWriterVisitor* XlBinaryWriter::CreateVisitor(SsrwOOStream* stream) { return new XlWriterVisitor(stream); }

void XlBinaryWriter::Close() {
    FinishWriting();
    Reset();
}

void XlBinaryWriter::FinishWriting() {
    if (m_stream) AdvanceToGroup(XlWriteGroup::Closed);
    m_visitor.reset();
    m_stream.reset();
}

void XlBinaryWriter::Reset() {
    m_drawing.ResetDrawing();
    m_visitor.reset();
    m_stream.reset();
    std::unique_ptr<SsrwOORootStorage> root = std::move(m_root);
    void* file = m_file;
    m_file = nullptr;
    m_sheetPositions.clear();
    m_sheetTypes.clear();
    m_cursor = XlWriteGroup::Closed;
    m_sheetCount = 0;
    m_blocksWritten = 0;
    m_blocksAnnounced = 0;
    m_indexPosition = 0;
    m_currentSheet = -1;
    m_indexActive = false;
    m_drawingRecord = 0;
    m_sst.reset();
    m_fonts.Clear();
    // The file is closed even when the library reports an error; that error is
    // what the caller hears.
    struct FileCloser {
        void* file;
        ~FileCloser() {
            if (file) FileOps_fclose(file);
        }
    } closer{file};
    if (root) root->Close(false);
}

int32_t XlBinaryWriter::SheetType(uint32_t index) const {
    if (index >= m_sheetTypes.size()) throw CsException(CsError::IndexOutOfRange);
    return m_sheetTypes[index];
}

int32_t XlBinaryWriter::CurrentSheetType() const {
    if (m_currentSheet < 0 || size_t(m_currentSheet) >= m_sheetTypes.size()) return 0;
    return m_sheetTypes[size_t(m_currentSheet)];
}

void XlBinaryWriter::PatchUInt32(uint32_t position, uint32_t value) {
    const uint32_t here = m_stream->Tell();
    m_stream->Seek(int32_t(position), 0);
    m_stream->WriteUInt32(value);
    m_stream->Seek(int32_t(here), 0);
}

int32_t XlBinaryWriter::PatchSheetOffset(uint32_t sheet) {
    if (sheet >= m_sheetCount || sheet >= m_sheetPositions.size()) throw CsException(XlError::MalformedRecord);
    PatchUInt32(m_sheetPositions[sheet] + 4, m_stream->Tell());
    return m_sheetTypes[sheet];
}

// --- the group order -------------------------------------------------------------------------

namespace {
bool Repeatable(int32_t group) {
    switch (group) {
        case XlWriteGroup::Links:
        case XlWriteGroup::Strings:
        case XlWriteGroup::RowBlocks:
        case XlWriteGroup::GraphicsObjects:
        case XlWriteGroup::PivotTables:
        case XlWriteGroup::Closed: return true;
        default: return false;
    }
}
}  // namespace

void XlBinaryWriter::AdvanceToGroup(int32_t group) {
    if (!m_stream && group != XlWriteGroup::Closed) throw CsException(XlError::MalformedRecord);
    int32_t from = m_cursor;
    if (group < from) {
        if (group != XlWriteGroup::SheetInfo || m_currentSheet + 1 >= int32_t(m_sheetCount))
            throw CsException(XlError::MalformedRecord);
        WriteDefaultGroups(from + 1, XlWriteGroup::SheetsEnd);
        from = XlWriteGroup::GlobalsEnd;
    } else if (group == from) {
        if (!Repeatable(group)) throw CsException(XlError::MalformedRecord);
        return;
    }
    if (group > from + 1) WriteDefaultGroups(from + 1, group);
    m_cursor = group;
}

void XlBinaryWriter::WriteDefaultGroups(int32_t from, int32_t to) {
    for (int32_t g = from; g < to; ++g) {
        if (g == XlWriteGroup::SheetInfo && m_currentSheet + 1 >= int32_t(m_sheetCount)) {
            // No BoundSheet8 left: the sheet groups have nothing to belong to.
            g = XlWriteGroup::SheetEnd;
            m_cursor = g;
            continue;
        }
        WriteDefaultGroup(g);
        m_cursor = g;
    }
}

void XlBinaryWriter::WriteDefaultGroup(int32_t group) {
    namespace G = XlWriteGroup;
    switch (group) {
        case G::DocumentInfo: {
            XlDocumentInfo info;
            WriteDocumentInfo(&info);
            break;
        }
        case G::Interface: {
            XlInterfaceTable table;
            table.SetDefault();
            WriteInterfaceRecords(&table);
            break;
        }
        case G::FileProtection: {
            XlFileProtection protection;
            protection.Reset();
            WriteFileProtection(&protection);
            break;
        }
        case G::DocumentProperties: {
            XlDocumentProperties properties;
            properties.Reset();
            WriteDocumentProperties(&properties);
            break;
        }
        case G::DocumentPresentation: {
            XlDocumentPresentationTable table;
            table.SetDefault();
            WriteDocumentPresentation(&table);
            break;
        }
        case G::Fonts: {
            XlFontTable table;
            table.ResetToDefaults();
            WriteFonts(&table);
            break;
        }
        case G::Formats: {
            XlContentFormatTable table;
            table.ResetToDefaults();
            WriteFormats(&table);
            break;
        }
        case G::CellFormats: {
            XlCellFormatTable table;
            table.ResetToDefaults();
            WriteCellFormats(&table);
            break;
        }
        case G::Styles: {
            XlStyleTable table;
            table.ResetToDefaults();
            WriteStyles(&table);
            break;
        }
        case G::SheetInfoTable: {
            XlSheetInfoTable table;
            table.SetDefault();
            WriteSheetInfoTable(&table);
            break;
        }
        case G::Strings: {
            XlStringTable table;
            WriteStrings(&table);
            break;
        }
        case G::GlobalsEnd:
            if (m_sst) throw CsException(XlError::MalformedRecord);
            m_cursor = G::GlobalsEnd;
            WriteEof();
            break;
        case G::SheetInfo: {
            XlSheetInfo info;
            WriteSheetInfo(&info, 0);
            break;
        }
        case G::CalculationProperties: {
            XlCalculationProperties properties;
            WriteCalculationProperties(&properties);
            break;
        }
        case G::WorksheetProperties: {
            XlWorksheetProperties properties;
            WriteWorksheetProperties(&properties);
            break;
        }
        case G::PageProperties: {
            XlPageProperties properties;
            WritePageProperties(&properties);
            break;
        }
        case G::CellTableInfo: {
            XlCellTableInfo info;
            WriteCellTableInfo(&info);
            break;
        }
        case G::SheetPresentation: {
            XlSheetPresentationTable table;
            table.Reset();
            WriteSheetPresentation(&table);
            break;
        }
        case G::SheetEnd:
            m_cursor = G::SheetEnd;
            WriteEof();
            break;
        case G::SheetsEnd:
            while (m_currentSheet + 1 < int32_t(m_sheetCount)) {
                m_cursor = G::GlobalsEnd;
                WriteDefaultGroups(G::SheetInfo, G::SheetsEnd);
            }
            m_cursor = G::SheetsEnd;
            break;
        default: break;
    }
}

// --- drawing records -------------------------------------------------------------------------

namespace {
constexpr uint16_t kHfPictureExtra = 14;  // future-record header and flags word
constexpr uint32_t kHfPictureRoom = 8210;
constexpr uint32_t kImDataFirstRoom = 8216;

void WriteHfPictureHeader(SsrwOOStream& s, uint16_t length, uint16_t flags) {
    s.WriteUInt16(XlDrawingRecord::HeaderFooterPicture);
    s.WriteUInt16(length);
    s.WriteUInt16(XlDrawingRecord::HeaderFooterPicture);
    s.WriteUInt16(0);
    s.WriteUInt32(0);
    s.WriteUInt32(0);
    s.WriteUInt16(flags);
}
}  // namespace

void XlBinaryWriter::BeginDrawingRecord(int32_t kind, uint32_t totalLength) {
    if (!m_stream) throw CsException(XlError::MalformedRecord);
    const uint32_t recordStart = m_stream->Tell();
    uint16_t number = 0;
    switch (kind) {
        case XlDrawingKind::Group: number = XlDrawingRecord::Group; break;
        case XlDrawingKind::Drawing: number = XlDrawingRecord::Drawing; break;
        case XlDrawingKind::Selection: number = XlDrawingRecord::Selection; break;
        case XlDrawingKind::HeaderFooterGroup:
        case XlDrawingKind::HeaderFooterSheet: {
            const uint32_t first = std::min(totalLength, kHfPictureRoom) + kHfPictureExtra;
            WriteHfPictureHeader(*m_stream, uint16_t(first), kind == XlDrawingKind::HeaderFooterGroup ? 2 : 1);
            number = XlDrawingRecord::HeaderFooterPicture;
            break;
        }
        default: break;
    }
    m_drawingRecord = 0;
    if (number == XlDrawingRecord::Group || number == XlDrawingRecord::Drawing ||
        number == XlDrawingRecord::Selection) {
        m_stream->WriteUInt16(number);
        m_stream->WriteUInt16(uint16_t(std::min<uint32_t>(totalLength, kXlMaxRecordPayload)));
    }
    // Kind 0 reaches the drawing writer as record number 0, which it refuses.
    m_drawing.BeginDrawing(m_stream.get(), number);
    m_drawingRecord = recordStart;
    m_drawingEnd = m_stream->Tell();
}

void XlBinaryWriter::WriteDrawingObject(EshObject* object) {
    if (!object) throw CsException(CsError::MissingObject);
    if (!m_stream) throw CsException(XlError::MalformedRecord);
    // Records written since the last object end the drawing record: it is not
    // sized again over them.
    if (m_stream && m_drawingRecord && m_stream->Tell() != m_drawingEnd) m_drawingRecord = 0;
    m_drawing.WriteObject(*object);
    // Every physical record of the drawing but the last is full; the last
    // one's length becomes what it holds, whatever its header announced.
    if (!m_stream || m_drawingRecord == 0) return;
    const uint32_t here = m_stream->Tell();
    m_stream->Seek(0, 2);
    const uint32_t end = m_stream->Tell();
    for (uint32_t header = m_drawingRecord; end >= header + 4; header += 4 + kXlMaxRecordPayload) {
        m_stream->Seek(int32_t(header + 2), 0);
        m_stream->WriteUInt16(uint16_t(std::min<uint32_t>(end - header - 4, kXlMaxRecordPayload)));
        if (end <= header + 4 + kXlMaxRecordPayload) break;
    }
    m_stream->Seek(int32_t(here), 0);
    m_drawingEnd = here;
}

void XlBinaryWriter::WriteDrawingData(const XlDrawingChunk& chunk) {
    if (!m_stream) throw CsException(XlError::MalformedRecord);
    const uint32_t o = chunk.written;
    const uint32_t n = chunk.size;
    const uint32_t t = chunk.total;
    if (n == 0 || o >= t) return;
    if (!chunk.data) throw CsException(CsError::MissingObject);
    uint32_t count = n;
    if (chunk.recordNumber == 0x0809) {
        m_stream->Write(chunk.data, count);
        return;
    }
    uint32_t c1 = kXlMaxRecordPayload, c2 = kXlMaxRecordPayload;
    if (chunk.recordNumber == XlDrawingRecord::ImData || chunk.recordNumber == 0x00E9) {
        c1 = kImDataFirstRoom;
    } else if (chunk.recordNumber == XlDrawingRecord::HeaderFooterPicture) {
        c1 = c2 = kHfPictureRoom;
    }
    // The room left in the physical record that byte o falls into.
    uint32_t boundary = c1;
    while (boundary < o) boundary += c2;
    uint32_t room = boundary - o;
    // Never past the record's data.
    const uint32_t piece = std::min(n, t - o);
    uint32_t done = 0;
    while (done < piece) {
        if (room == 0) {
            const uint32_t next = std::min(c2, t - o - done);
            if (chunk.recordNumber == XlDrawingRecord::HeaderFooterPicture) {
                WriteHfPictureHeader(*m_stream, uint16_t(next + kHfPictureExtra), 6);
            } else {
                m_stream->WriteUInt16(kXlContinueRecord);
                m_stream->WriteUInt16(uint16_t(next));
            }
            room = c2;
        }
        uint32_t take = std::min(room, piece - done);
        const uint32_t want = take;
        m_stream->Write(chunk.data + done, take);
        if (take != want) throw CsException(CsError::ShortWrite);
        done += take;
        room -= take;
    }
}

void XlBinaryWriter::WriteMacroStorage(const OcMacros::OcStorage* holder) {
    if (!holder || !m_root) return;
    std::unique_ptr<SsrwOOStorage> storage(m_root->CreateStorage("_VBA_PROJECT_CUR"));
    OcBinaryWriter::WriteMacroStorage(holder, storage.get());
}
