// The selected sheet's record groups kept as records for the round trip: pivot
// tables, notes, validation, hyperlinks, scenarios, custom views, phonetic
// settings, filters, consolidation and shared features, beside XlSheetGroups.cpp.
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlPhoneticTable.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlFactoryObjects.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "sheet/xls/XlRecordNumbers.h"

namespace {
namespace Rec = XlRecordNumber;

bool IsConsolidation(uint16_t n) {
    return n == Rec::DCon || n == Rec::DConRef || n == Rec::DConName || n == Rec::DConBin;
}

// A record of the factory's class for the header, its payload read.
std::unique_ptr<XlRecord> FactoryRecord(const XlHeader& header, XlParserVisitor& parser) {
    std::unique_ptr<XlRecord> record(createRecordForHeader(header));
    record->Accept(parser);
    return record;
}
}  // namespace

void XlBinaryReader::GetSheetInfo(XlSheetInfo* out) {
    if (!out) throw CsException(CsError::MissingObject);
    if (m_selected < 0) SelectSubstream(0);
    *out = m_substream.sheetInfo;
}

bool XlBinaryReader::SeekGroup(int32_t position, XlHeader& header) {
    if (position == -1) return false;
    m_stream->Seek(position, 0);
    m_parser->ReadHeader(header, m_substreamVersion);
    return true;
}

void XlBinaryReader::ReadNoteTable(XlNoteTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (m_selected < 0) SelectSubstream(0);
    ReadPlainGroup<XlNote>(m_substreamPositions.notes, Rec::Note, 0, [table](XlNote* n) { table->Add(n); });
}

void XlBinaryReader::ReadPivotTable(XlPivotTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (m_selected < 0) SelectSubstream(0);
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.pivotTables, header)) return;
    if (header.recordNumber != Rec::SxView) {
        m_substreamPositions.pivotTables = -1;
        return;
    }
    auto view = FactoryRecord(header, *m_parser);
    const auto* sxView = dynamic_cast<const XlSxView*>(view.get());
    const int16_t rowFields = sxView ? int16_t(sxView->rowFields) : 0;
    const int16_t columnFields = sxView ? int16_t(sxView->columnFields) : 0;
    table->Add(view.release());
    // A line-item record cannot be read without its field count: the first one
    // holds the row lines, every later one the column lines.
    bool firstLines = true;
    m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    // The data consolidation group that may follow the last pivot table is not
    // part of it.
    while (header.recordNumber != Rec::Eof && header.recordNumber != Rec::SxView &&
           header.recordNumber != Rec::Window2 && header.recordNumber != Rec::DCon) {
        std::unique_ptr<XlRecord> record(createRecordForHeader(header));
        if (header.recordNumber == Rec::SxLi) {
            if (auto* lines = dynamic_cast<XlSxLi*>(record.get())) {
                lines->SetIndexCount(firstLines ? rowFields : columnFields);
                firstLines = false;
            }
        }
        record->Accept(*m_parser);
        table->Add(record.release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
    m_substreamPositions.pivotTables = header.recordNumber == Rec::SxView ? int32_t(m_stream->Tell()) : -1;
}

void XlBinaryReader::ReadDataValidations(XlDataValidityTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->ClearAll();
    if (m_selected < 0) SelectSubstream(0);
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.dataValidation, header)) return;
    if (header.recordNumber != Rec::DVal) {
        m_substreamPositions.dataValidation = -1;
        return;
    }
    auto dval = std::make_unique<XlDVal>(header);
    dval->Accept(*m_parser);
    table->SetDVal(dval.release());
    m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    while (header.recordNumber == Rec::Dv) {
        auto dv = std::make_unique<XlDV>(header);
        dv->Accept(*m_parser);
        table->Add(dv.release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadHyperlinks(XlHyperlinkTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (m_selected < 0) SelectSubstream(0);
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.hyperlinks, header)) return;
    if (header.recordNumber != Rec::HLink) {
        m_substreamPositions.hyperlinks = -1;
        return;
    }
    while (header.recordNumber == Rec::HLink) {
        auto link = std::make_unique<XlHLink>(header);
        link->Accept(*m_parser);
        table->Add(link.release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
        if (header.recordNumber == Rec::HLinkToolTip) {
            auto tip = std::make_unique<XlHLinkToolTip>(header);
            tip->Accept(*m_parser);
            table->Add(tip.release());
            m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
        }
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadScenarios(XlScenarioTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (m_selected < 0) SelectSubstream(0);
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.scenarios, header)) return;
    if (header.recordNumber != Rec::ScenMan) {
        m_substreamPositions.scenarios = -1;
        return;
    }
    auto manager = std::make_unique<XlScenMan>(header);
    manager->Accept(*m_parser);
    table->Add(manager.release());
    m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    while (header.recordNumber == Rec::Scenario) {
        auto scenario = std::make_unique<XlScenario>(header);
        scenario->Accept(*m_parser);
        table->Add(scenario.release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadCustomViews(XlCustomViewTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (m_selected < 0) SelectSubstream(0);
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.customViews, header)) return;
    if (header.recordNumber != Rec::UserSViewBegin) {
        m_substreamPositions.customViews = -1;
        return;
    }
    while (header.recordNumber == Rec::UserSViewBegin) {
        auto view = MakeGroupObject<XlCustomView>(m_objectFactory, XlGroupObject::CustomView);
        for (;;) {
            const bool last = header.recordNumber == Rec::UserSViewEnd;
            view->Add(FactoryRecord(header, *m_parser).release());
            m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
            // A view the end of the sheet cuts short ends there, unfinished.
            if (last || header.recordNumber == Rec::Eof) break;
        }
        table->AddView(view.release());
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadPhoneticTable(XlPhoneticTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Reset();
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.phonetic, header)) return;
    if (header.recordNumber != Rec::Rubi) {
        m_substreamPositions.phonetic = -1;
        return;
    }
    XlRubi rubi(header);
    rubi.Accept(*m_parser);
    table->font = rubi.font;
    table->phoneticType = rubi.phoneticType;
    table->alignment = rubi.alignment;
    table->flagBit4 = rubi.flagBit4;
    table->flagBit5 = rubi.flagBit5;
    table->flagBit6 = rubi.flagBit6;
    rubi.ownsRanges = 0;
    for (uint32_t i = 0; i < rubi.RangeCount(); ++i) table->AddRange(rubi.Range(i));
}

void XlBinaryReader::ReadAutoFilters(XlAutoFilterTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    table->filterMode = 0;
    table->arrowCount = 0;
    if (m_selected < 0) SelectSubstream(0);
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.autoFilter, header)) return;
    if (header.recordNumber != Rec::FilterMode && header.recordNumber != Rec::AutoFilterInfo) {
        m_substreamPositions.autoFilter = -1;
        return;
    }
    if (header.recordNumber == Rec::FilterMode) {
        table->filterMode = 1;
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
    if (header.recordNumber == Rec::AutoFilterInfo) {
        XlAutoFilterInfo info(header);
        info.Accept(*m_parser);
        table->arrowCount = int16_t(info.GetArrowCount());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
    while (header.recordNumber == Rec::AutoFilter) {
        auto filter = std::make_unique<XlAutoFilter>(header);
        filter->Accept(*m_parser);
        table->AddAutoFilter(filter.release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadDataConsolidation(XlDataConsolidationInfo* info) {
    if (!info) throw CsException(CsError::MissingObject);
    info->Clear();
    if (m_selected < 0) SelectSubstream(0);
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.consolidation, header)) return;
    if (header.recordNumber != Rec::DCon) {
        m_substreamPositions.consolidation = -1;
        return;
    }
    while (IsConsolidation(header.recordNumber)) {
        info->Add(FactoryRecord(header, *m_parser).release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadFeatures(XlRangeProtectionTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (m_selected < 0) SelectSubstream(0);
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.features, header)) return;
    if (header.recordNumber != Rec::Feat) {
        m_substreamPositions.features = -1;
        return;
    }
    while (header.recordNumber == Rec::Feat) {
        table->Add(FactoryRecord(header, *m_parser).release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadTableFeatures(XlCollection* records) {
    if (!records) throw CsException(CsError::MissingObject);
    records->Clear();
    if (m_selected < 0) SelectSubstream(0);
    XlHeader header;
    if (!SeekGroup(m_substreamPositions.tables, header)) return;
    while (header.recordNumber == Rec::Feature11) {
        records->Add(FactoryRecord(header, *m_parser).release());
        m_parser->SkipRecordAndReadHeader(header, m_substreamVersion);
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}
