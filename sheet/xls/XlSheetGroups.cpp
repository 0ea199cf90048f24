// Reading the record groups of the selected sheet into the record model's
// collections: sheet windows with their panes, selections and zoom, column
// information and merged areas, and copies of the sheet's settings; the groups
// kept only as records are in XlSheetRecordGroups.cpp.
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlFactoryObjects.h"
#include "sheet/xls/XlWorkbookStream.h"

namespace {
constexpr uint16_t kWindow2 = 0x023E;
constexpr uint16_t kOldWindow2 = 0x003E;
constexpr uint16_t kSelection = 0x001D;
constexpr uint16_t kPane = 0x0041;
constexpr uint16_t kScl = 0x00A0;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kUserSViewBegin = 0x01AA;
constexpr uint16_t kColInfo = 0x007D;
constexpr uint16_t kMergeCells = 0x00E5;
constexpr uint16_t kCondFmt = 0x01B0;
constexpr uint16_t kCf = 0x01B1;
constexpr uint16_t kRulePlaceholder = 0xFFFF;
constexpr uint16_t kMsoDrawingSelection = 0x00ED;

bool IsWindow2(uint16_t n) { return n == kWindow2 || n == kOldWindow2; }
}  // namespace

void XlBinaryReader::ReadSheetPresentations(XlSheetPresentationTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    if (m_substreamPositions.windows == -1) {
        table->Reset();
        return;
    }
    table->Clear();
    XlHeader header;
    if (m_substreamPositions.drawingSelection > 0) {
        m_stream->Seek(m_substreamPositions.drawingSelection, 0);
        m_parser->ReadHeader(header, m_substreamVersion);
        if (header.recordNumber == kMsoDrawingSelection) {
            std::unique_ptr<XlRecord> selection(createRecordForHeader(header));
            selection->Accept(*m_parser);
            table->SetDrawingSelection(selection.release());
        } else {
            m_substreamPositions.drawingSelection = -1;
        }
    }
    m_stream->Seek(m_substreamPositions.windows, 0);
    m_parser->ReadHeader(header, m_substreamVersion);
    while (IsWindow2(header.recordNumber)) {
        auto presentation = MakeGroupObject<XlSheetPresentation>(m_objectFactory, XlGroupObject::SheetPresentation);
        auto window = std::make_unique<XlWindow2>(header);
        window->Accept(*m_parser);
        presentation->SetWindow2(window.release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
        while (header.recordNumber != kEof && !IsWindow2(header.recordNumber) &&
               header.recordNumber != kUserSViewBegin) {
            if (header.recordNumber == kSelection) {
                auto selection = std::make_unique<XlSelection>(header);
                selection->Accept(*m_parser);
                presentation->AddSelection(selection.release());
            } else if (header.recordNumber == kPane) {
                // Visited directly: a pane skips its visit while its fields hold
                // their defaults, which is what a pane about to be read holds.
                auto pane = std::make_unique<XlPane>(header);
                m_parser->Visit(*pane);
                presentation->SetPane(pane.release());
            } else if (header.recordNumber == kScl) {
                auto zoom = std::make_unique<XlScl>(header);
                zoom->Accept(*m_parser);
                presentation->SetScl(zoom.release());
            }
            m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
        }
        table->AddPresentation(presentation.release());
    }
}

void XlBinaryReader::ReadColumnTable(XlColumnTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (m_selected < 0) SelectSubstream(0);
    ReadPlainGroup<XlColInfo>(m_substreamPositions.columns, kColInfo, 0, [table](XlColInfo* c) { table->Add(c); });
}

void XlBinaryReader::ReadMergeTable(XlMergeTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->ClearRefs();
    if (m_substreamPositions.mergedCells == -1) return;
    m_stream->Seek(m_substreamPositions.mergedCells, 0);
    XlHeader header;
    m_parser->ReadHeader(header, m_substreamVersion);
    while (header.recordNumber == kMergeCells) {
        XlMerge merge(header);
        merge.Accept(*m_parser);
        table->TakeFrom(merge);
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
}

void XlBinaryReader::GetWorksheetProperties(XlWorksheetProperties* out) {
    if (!out) throw CsException(CsError::MissingObject);
    if (m_selected < 0) SelectSubstream(0);
    out->Assign(m_sheetProperties);
}

void XlBinaryReader::GetWorksheetProtection(XlWorksheetProtection* out) {
    if (!out) throw CsException(CsError::MissingObject);
    if (m_selected < 0) SelectSubstream(0);
    out->Assign(m_sheetProtection);
}

void XlBinaryReader::GetCalculationProperties(XlCalculationProperties* out) {
    if (!out) throw CsException(CsError::MissingObject);
    if (m_selected < 0) SelectSubstream(0);
    *out = m_calculation;
}

void XlBinaryReader::GetCellTableInfo(XlCellTableInfo* out) {
    if (!out) throw CsException(CsError::MissingObject);
    if (m_selected < 0) SelectSubstream(0);
    *out = m_substream.cellTableInfo;
}

void XlBinaryReader::GetPageProperties(XlPageProperties* out) {
    if (!out) throw CsException(CsError::MissingObject);
    if (m_selected < 0) SelectSubstream(0);
    out->Assign(m_substream.pageProperties);
}

void XlBinaryReader::GetSortInfo(XlSortInfo* out) {
    if (!out) throw CsException(CsError::MissingObject);
    if (m_selected < 0) SelectSubstream(0);
    *out = m_sort;
}

void XlBinaryReader::ReadConditionalFormats(XlConditionalFormatTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (m_selected < 0) SelectSubstream(0);
    if (m_substreamPositions.conditionalFormats == -1) return;
    m_stream->Seek(m_substreamPositions.conditionalFormats, 0);
    XlHeader header;
    m_parser->ReadHeader(header, m_substreamVersion);
    if (header.recordNumber != kCondFmt) {
        m_substreamPositions.conditionalFormats = -1;
        return;
    }
    // Some writers put an empty record numbered 0xFFFF where a rule they could
    // not write would stand; it is passed over and the group goes on.
    auto skipPlaceholders = [&] {
        while (header.recordNumber == kRulePlaceholder && header.length == 0)
            m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    };
    while (header.recordNumber == kCondFmt) {
        auto format = MakeGroupObject<XlConditionalFormat>(m_objectFactory, XlGroupObject::ConditionalFormat);
        auto condFmt = std::make_unique<XlCondFmt>(header);
        condFmt->Accept(*m_parser);
        format->SetCondFmt(condFmt.release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
        skipPlaceholders();
        while (header.recordNumber == kCf) {
            auto cf = std::make_unique<XlCf>(header);
            cf->Accept(*m_parser);
            format->Add(cf.release());
            m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
            skipPlaceholders();
        }
        table->AddFormat(format.release());
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}
