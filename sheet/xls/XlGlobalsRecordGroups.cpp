// The workbook globals groups kept as records for the round trip (pivot caches,
// the interface group, routing, custom view windows, external caches), the
// revision log stream, the macro storage and reading marks; see XlGlobalsGroups.cpp.
#include <algorithm>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlReader.h"
#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlRevisions.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "sheet/xls/XlRecordNumbers.h"

namespace {
namespace Rec = XlRecordNumber;

std::unique_ptr<XlRecord> FactoryRecord(const XlHeader& header, XlParserVisitor& parser) {
    std::unique_ptr<XlRecord> record(createRecordForHeader(header));
    record->Accept(parser);
    return record;
}
}  // namespace

bool XlBinaryReader::SeekGlobalsGroup(int32_t position, XlHeader& header) {
    if (position == -1 || !m_stream) return false;
    m_stream->Seek(position, 0);
    m_parser->ReadHeader(header, m_globalsVersion);
    return true;
}

void XlBinaryReader::ReadPivotInfos(XlPivotInfoTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->DeletePivotInfos();
    XlHeader header;
    if (!SeekGlobalsGroup(m_positions.pivotCaches, header)) return;
    if (header.recordNumber != Rec::SxStreamId) {
        m_positions.pivotCaches = -1;
        return;
    }
    // The routing slip and the custom view windows that may follow the last
    // cache are groups of their own: a cache ends where one of them begins.
    while (header.recordNumber == Rec::SxStreamId) {
        auto info = std::make_unique<XlPivotInfo>();
        do {
            info->Add(FactoryRecord(header, *m_parser).release());
            m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
        } while (header.recordNumber != Rec::BoundSheet && header.recordNumber != Rec::SxStreamId &&
                 header.recordNumber != Rec::UsesElfs && header.recordNumber != Rec::Eof &&
                 header.recordNumber != Rec::DocRoute && header.recordNumber != Rec::UserBView);
        table->AppendPivotInfo(info.release());
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadInterfaceTable(XlInterfaceTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    XlHeader header;
    if (!SeekGlobalsGroup(m_positions.interface, header)) return;
    if (header.recordNumber != Rec::InterfaceHdr) {
        m_positions.interface = -1;
        return;
    }
    for (;;) {
        const bool last = header.recordNumber == Rec::InterfaceEnd;
        table->Add(FactoryRecord(header, *m_parser).release());
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
        if (last) break;
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadRouting(XlRouting* routing) {
    if (!routing) throw CsException(CsError::MissingObject);
    routing->Clear();
    XlHeader header;
    if (!SeekGlobalsGroup(m_positions.routing, header)) return;
    if (header.recordNumber != Rec::DocRoute) return;
    routing->Add(FactoryRecord(header, *m_parser).release());
    m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
    while (header.recordNumber == Rec::RecipName) {
        routing->Add(FactoryRecord(header, *m_parser).release());
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadCustomViewInfos(XlCustomViewInfoTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    XlHeader header;
    if (!SeekGlobalsGroup(m_positions.customViews, header)) return;
    if (header.recordNumber != Rec::UserBView) {
        m_positions.customViews = -1;
        return;
    }
    while (header.recordNumber == Rec::UserBView) {
        auto view = std::make_unique<XlUserBView>(header);
        view->Accept(*m_parser);
        table->Add(view.release());
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
    }
}

void XlBinaryReader::ReadExternalCache(XlLinkOperandTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    // The table's first value switches chunks on, its second is the chunk size.
    const bool chunked = table->first != 0;
    if (m_positions.linkCursor == -1 || (chunked && table->second == 0)) return;
    XlHeader header;
    SeekGlobalsGroup(m_positions.linkCursor, header);
    m_positions.linkCursor = -1;
    while (header.recordNumber == Rec::Xct || header.recordNumber == Rec::Crn) {
        table->Add(FactoryRecord(header, *m_parser).release());
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
        if (chunked && table->Count() >= table->second) {
            if (header.recordNumber == Rec::Xct || header.recordNumber == Rec::Crn)
                m_positions.linkCursor = int32_t(m_parser->HeaderPosition());
            break;
        }
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadChangeHistory(XlChangeHistory* history) {
    if (!history) throw CsException(CsError::MissingObject);
    history->Clear();
    if (!m_storage || !m_parser || !m_storage->Contains(u"Revision Log")) return;
    std::unique_ptr<SsrwOOStorageStream> log(m_storage->OpenStream(u"Revision Log"));
    if (!log || log->Remaining() == 0) return;
    SsrwOOStream* previous = m_parser->SetStream(log.get());
    try {
        XlHeader header;
        // Up to the first EOF; a log cut short ends where its records end.
        while (log->Remaining() >= 4) {
            m_parser->ReadHeader(header, m_globalsVersion);
            if (header.recordNumber == Rec::Eof) break;
            const int64_t start = m_parser->HeaderPosition() + m_parser->HeaderSize();
            std::unique_ptr<XlRecord> record(createRecordForStream(header, kXlRevisionLogStream));
            record->Accept(*m_parser);
            // The visit may have grown the record over the CONTINUE records it took in.
            const int64_t end = m_parser->Wrapped() ? m_parser->RecordEnd() : start + std::max(record->Length(), 0);
            history->AddRecord(record.release());
            log->Seek(int32_t(end), 0);
        }
    } catch (...) {
        m_parser->SetStream(previous);
        throw;
    }
    m_parser->SetStream(previous);
}

void XlBinaryReader::ReadMacroProject(OcMacros::OcStorage** holder) {
    if (!holder) throw CsException(CsError::MissingObject);
    if (!m_storage || !m_storage->Contains(u"_VBA_PROJECT_CUR")) return;
    std::unique_ptr<SsrwOOStorage> project(m_storage->OpenStorage(u"_VBA_PROJECT_CUR"));
    ReadMacroStorage(holder, project.get());
}

OcMark* XlBinaryReader::CreateMark() {
    auto mark = std::make_unique<XlMark>();
    SetMark(mark.get());
    return mark.release();
}

void XlBinaryReader::SetMark(OcMark* mark) {
    auto* own = dynamic_cast<XlMark*>(mark);
    if (!own) throw CsException(CsError::OutOfRange);
    if (m_drawingReader && m_drawingReader->IsAttached()) OcBinaryReader::GetMark(mark);
    own->position = m_stream ? m_stream->Tell() : 0;
}

void XlBinaryReader::GoToMark(OcMark* mark) {
    auto* own = dynamic_cast<XlMark*>(mark);
    if (!own) throw CsException(CsError::OutOfRange);
    if (m_drawingReader && m_drawingReader->IsAttached() && !mark->esh.words.empty())
        OcBinaryReader::SetMark(mark);
    if (m_stream) m_stream->Seek(int32_t(own->position), 0);
}
