// The record stream writer's groups of a sheet substream: BOF and Index, the
// sheet settings, the cell table with its DBCell records and the Index fields
// patched block by block, windows, merged areas and the carried-over groups.
#include <algorithm>
#include <cstring>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlPhoneticTable.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {
template <class T>
T* Need(T* object) {
    if (!object) throw CsException(CsError::MissingObject);
    return object;
}

template <class R>
void Put(R& record, int32_t declaredLength, XlWriterVisitor& visitor) {
    record.Header().length = declaredLength;
    record.Accept(visitor);
}

// Entries of an Index record that still fits in one record.
constexpr int32_t kMaxIndexEntries = int32_t((kXlMaxRecordPayload - 16) / 4);

// Rows and columns past the sheet's last (the engine's whole-row and
// whole-column marks among them) are written as the last.
uint16_t RowAfterLast(uint32_t row) { return uint16_t(std::min<uint32_t>(row, 65536) & 0xFFFF); }
}  // namespace

// --- 22, the sheet start -----------------------------------------------------------------------

void XlBinaryWriter::WriteSheetInfo(const XlSheetInfo* info, int32_t announcedBlocks) {
    Need(info);
    AdvanceToGroup(XlWriteGroup::SheetInfo);
    ++m_currentSheet;
    m_drawing.ResetDrawing();
    m_blocksWritten = 0;
    m_blocksAnnounced = 0;
    m_indexPosition = 0;
    m_indexActive = announcedBlocks >= 0;
    const int32_t type = PatchSheetOffset(uint32_t(m_currentSheet));
    XlBof bof;
    FillBofFromDocumentInfo(bof, info->substreamType);
    Put(bof, 16, *m_visitor);
    if (type < 2 && m_indexActive) {
        // An Index of more entries would outgrow its one record; the blocks
        // past them get no DBCell, as when more come than were announced.
        m_blocksAnnounced = uint16_t(std::min<int32_t>(announcedBlocks, kMaxIndexEntries));
        m_indexPosition = m_stream->Tell();
        XlIndex index;
        if (m_blocksAnnounced) index.SetOffsets(new uint32_t[m_blocksAnnounced](), m_blocksAnnounced);
        Put(index, 16 + 4 * m_blocksAnnounced, *m_visitor);
    } else {
        m_indexActive = false;
    }
}

// --- 23 to 31 ----------------------------------------------------------------------------------

void XlBinaryWriter::WriteCalculationProperties(const XlCalculationProperties* p) {
    Need(p);
    AdvanceToGroup(XlWriteGroup::CalculationProperties);
    if (!CurrentIsWorksheet()) return;
    XlCalcMode mode;
    mode.SetMode(p->calcMode);
    Put(mode, 2, *m_visitor);
    XlCalcCount count;
    count.SetMaxIterations(p->maxIterations);
    Put(count, 2, *m_visitor);
    XlRefMode refMode;
    refMode.SetRefMode(p->refMode);
    Put(refMode, 2, *m_visitor);
    XlIteration iteration;
    iteration.SetIterate(p->iterate);
    Put(iteration, 2, *m_visitor);
    XlDelta delta;
    delta.SetMaxChange(p->maxChange);
    Put(delta, 8, *m_visitor);
    XlSaveRecalc save;
    save.SetRecalcBeforeSave(p->recalcBeforeSave);
    Put(save, 2, *m_visitor);
}

namespace {
template <class R>
void WriteBreaks(R& record, uint32_t count, XlBrk* (XlWorksheetProperties::*get)(uint32_t) const,
                 const XlWorksheetProperties& p, XlWriterVisitor& visitor) {
    record.owns = 0;
    for (uint32_t i = 0; i < count; ++i) record.AddBreak((p.*get)(i));
    Put(record, int32_t(2 + 6 * count), visitor);
    record.ClearBreaks();
}
}  // namespace

void XlBinaryWriter::WriteWorksheetProperties(const XlWorksheetProperties* p) {
    Need(p);
    AdvanceToGroup(XlWriteGroup::WorksheetProperties);
    if (CurrentIsWorksheet()) {
        XlPrintHeaders headers;
        headers.SetPrintHeaders(p->printHeaders);
        Put(headers, 2, *m_visitor);
        XlPrintGridlines grid;
        grid.SetPrintGridlines(p->printGridlines);
        Put(grid, 2, *m_visitor);
        XlGridSet gridSet;
        gridSet.SetGridSet(p->gridSet);
        Put(gridSet, 2, *m_visitor);
        XlGuts guts;
        guts.SetRowGutter(p->rowGutter);
        guts.SetColumnGutter(p->columnGutter);
        guts.SetRowLevels(p->rowLevels);
        guts.SetColumnLevels(p->columnLevels);
        Put(guts, 8, *m_visitor);
        XlDefaultRowHeight rowHeight;
        rowHeight.SetUnsynced(p->rowUnsynced);
        rowHeight.SetDyZero(p->rowsHidden);
        rowHeight.SetExAsc(p->extraSpaceAbove);
        rowHeight.SetExDsc(p->extraSpaceBelow);
        rowHeight.SetHeight(p->defaultRowHeight);
        Put(rowHeight, 4, *m_visitor);
        XlWsBool options;
        options.SetShowPageBreaks(p->showPageBreaks);
        options.SetDialogSheet(p->dialogSheet);
        options.SetApplyStyles(p->applyStyles);
        options.SetRowSumsBelow(p->rowSumsBelow);
        options.SetColumnSumsRight(p->columnSumsRight);
        options.SetFitToPage(p->fitToPage);
        options.SetShowOutlineSymbols(p->showOutlineSymbols);
        options.SetAltExprEval(p->altExprEval);
        options.SetAltFormulaEntry(p->altFormulaEntry);
        Put(options, 2, *m_visitor);
        if (p->HorizontalBreakCount()) {
            XlHorizPageBreaks breaks;
            WriteBreaks(breaks, p->HorizontalBreakCount(), &XlWorksheetProperties::GetHorizontalBreak, *p,
                        *m_visitor);
        }
        if (p->VerticalBreakCount()) {
            XlVerticalPageBreaks breaks;
            WriteBreaks(breaks, p->VerticalBreakCount(), &XlWorksheetProperties::GetVerticalBreak, *p, *m_visitor);
        }
        XlDefColWidth width;
        width.SetWidth(p->defaultColumnWidth);
        Put(width, 2, *m_visitor);
        if (p->standardWidth > 0) {
            XlStandardWidth standard;
            standard.SetWidth(uint16_t(p->standardWidth));
            Put(standard, 2, *m_visitor);
        }
        if (p->tabColor >= 0) {
            XlSheetTab tab;
            tab.SetTabColor(uint16_t(p->tabColor));
            Put(tab, XlSheetTab::kDefaultLength, *m_visitor);
        }
    }
    if (p->codeName.length) {
        XlCodeName codeName;
        codeName.SetName(new XlString(p->codeName));
        Put(codeName, int32_t(codeName.ComputeLength()), *m_visitor);
    }
}

namespace {
template <class R>
void PutMargin(double value, double standard, XlWriterVisitor& visitor) {
    if (value == standard) return;
    R record;
    record.SetMargin(value);
    Put(record, 8, visitor);
}
}  // namespace

void XlBinaryWriter::WritePageProperties(XlPageProperties* p) {
    Need(p);
    AdvanceToGroup(XlWriteGroup::PageProperties);
    XlHdr header;
    if (p->HasHeader() && p->GetHeader().length) header.SetText(new XlString(p->GetHeader()));
    Put(header, header.GetTextSize(), *m_visitor);
    XlFooter footer;
    if (p->GetFooter().length) footer.SetText(new XlString(p->GetFooter()));
    Put(footer, footer.GetTextSize(), *m_visitor);
    XlHCenter hCenter;
    hCenter.SetCentered(p->centerHorizontally);
    Put(hCenter, 2, *m_visitor);
    XlVCenter vCenter;
    vCenter.SetCentered(p->centerVertically);
    Put(vCenter, 2, *m_visitor);
    PutMargin<XlBottomMargin>(p->bottomMargin, 1.0, *m_visitor);
    PutMargin<XlTopMargin>(p->topMargin, 1.0, *m_visitor);
    PutMargin<XlLeftMargin>(p->leftMargin, 0.75, *m_visitor);
    PutMargin<XlRightMargin>(p->rightMargin, 0.75, *m_visitor);
    XlSetup setup;
    setup.SetPaperSize(p->paperSize);
    setup.SetScale(p->scale);
    setup.SetPageStart(p->pageStart);
    setup.SetFitWidth(p->fitWidth);
    setup.SetFitHeight(p->fitHeight);
    setup.SetLeftToRight(p->leftToRight);
    setup.SetPortrait(p->portrait);
    setup.SetNoPls(p->noPls);
    setup.SetNoColor(p->noColor);
    setup.SetDraft(p->draft);
    setup.SetNotes(p->notes);
    setup.SetNoOrient(p->noOrient);
    setup.SetUsePage(p->usePage);
    setup.SetEndNotes(p->endNotes);
    setup.SetPrintErrors(p->printErrors);
    setup.SetHighFlagsOther(p->otherHighSetupFlags);
    setup.SetRes(p->resolution);
    setup.SetVRes(p->verticalResolution);
    setup.SetHeaderMargin(p->headerMargin);
    setup.SetFooterMargin(p->footerMargin);
    setup.SetCopies(p->copies);
    Put(setup, 34, *m_visitor);
    if (p->printSize > 0) {
        XlPrintSize size;
        size.SetPrintSize(uint16_t(p->printSize));
        Put(size, 2, *m_visitor);
    }
}

void XlBinaryWriter::WriteWorksheetProtection(const XlWorksheetProtection* p) {
    Need(p);
    AdvanceToGroup(XlWriteGroup::WorksheetProtection);
    if (p->IsDefault()) return;
    XlProtect protect;
    protect.SetProtected(p->sheetProtected);
    Put(protect, 2, *m_visitor);
    XlObjProtect objects;
    objects.SetObjectsProtected(p->objectsProtected);
    Put(objects, 2, *m_visitor);
    XlScenProtect scenarios;
    scenarios.SetProtected(p->scenariosProtected);
    Put(scenarios, 2, *m_visitor);
    XlPassword password;
    password.SetVerifier(p->passwordHash);
    Put(password, 2, *m_visitor);
    XlSheetProtection feature;
    const uint8_t* a = p->allow;
    feature.SetEditObjects(a[0]);
    feature.SetEditScenarios(a[1]);
    feature.SetFormatCells(a[2]);
    feature.SetFormatColumns(a[3]);
    feature.SetFormatRows(a[4]);
    feature.SetInsertColumns(a[5]);
    feature.SetInsertRows(a[6]);
    feature.SetInsertHyperlinks(a[7]);
    feature.SetDeleteColumns(a[8]);
    feature.SetDeleteRows(a[9]);
    feature.SetSelectLocked(a[10]);
    feature.SetSort(a[11]);
    feature.SetAutoFilter(a[12]);
    feature.SetPivotTables(a[13]);
    feature.SetSelectUnlocked(a[14]);
    Put(feature, 23, *m_visitor);
}

void XlBinaryWriter::WriteRangeProtection(XlRangeProtectionTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::RangeProtection);
    WriteCollection(table);
}

void XlBinaryWriter::WriteColumns(XlColumnTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Columns);
    for (uint32_t i = 0; i < table->Count(); ++i) {
        XlRecord* record = table->Record(i);
        if (record->RecordNumber() == XlColInfo::kRecordNumber) {
            auto* info = static_cast<XlColInfo*>(record);
            Put(*info, 12, *m_visitor);
        } else {
            record->Accept(*m_visitor);
        }
    }
}

void XlBinaryWriter::WriteSortInfo(const XlSortInfo* info) {
    Need(info);
    AdvanceToGroup(XlWriteGroup::SortInfo);
    if (info->IsDefault()) return;
    XlSort sort;
    sort.byColumns = info->byColumns;
    sort.key1Descending = info->key1Descending;
    sort.key2Descending = info->key2Descending;
    sort.key3Descending = info->key3Descending;
    sort.caseSensitive = info->caseSensitive;
    sort.customOrder = info->customOrder;
    sort.alternateMethod = info->alternateMethod;
    if (info->key1.length) sort.SetKey1(new XlString(info->key1));
    if (info->key2.length) sort.SetKey2(new XlString(info->key2));
    if (info->key3.length) sort.SetKey3(new XlString(info->key3));
    sort.key1Length = uint8_t(std::min<uint32_t>(info->key1.length, 0xFF));
    sort.key2Length = uint8_t(std::min<uint32_t>(info->key2.length, 0xFF));
    sort.key3Length = uint8_t(std::min<uint32_t>(info->key3.length, 0xFF));
    Put(sort, sort.GetRecordSize(), *m_visitor);
}

void XlBinaryWriter::WriteScenarios(XlScenarioTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Scenarios);
    WriteCollection(table);
}

void XlBinaryWriter::WriteCellTableInfo(const XlCellTableInfo* info) {
    Need(info);
    AdvanceToGroup(XlWriteGroup::CellTableInfo);
    if (CurrentSheetType() >= 3) return;
    XlDimensions dimensions;
    dimensions.SetFirstRow(std::min<uint32_t>(info->firstRow, 65535));
    dimensions.SetRowAfterLast(std::min<uint32_t>(info->rowAfterLast, 65536));
    dimensions.SetFirstColumn(uint16_t(std::min<uint32_t>(info->firstColumn, 255)));
    dimensions.SetColumnAfterLast(uint16_t(std::min<uint32_t>(info->columnAfterLast, 256)));
    Put(dimensions, 14, *m_visitor);
}

// --- 32, the cell table ------------------------------------------------------------------------

void XlBinaryWriter::WriteRow(const XlRowProperties* p) {
    Need(p);
    if (!m_stream) throw CsException(XlError::MalformedRecord);
    XlRow row;
    row.SetRow(p->row);
    row.SetFirstColumn(uint16_t(std::min<uint32_t>(p->firstColumn, 255)));
    row.SetColumnAfterLast(uint16_t(std::min<uint32_t>(p->columnAfterLast, 256)));
    row.SetHeight(p->height);
    row.SetXf(p->xf);
    row.SetOutlineLevel(p->outlineLevel);
    row.SetDefaultHeight(p->defaultHeight);
    row.SetCollapsed(p->collapsed);
    row.SetZeroHeight(p->hidden);
    row.SetUnsynced(p->customHeight);
    row.SetFormatted(p->formatted);
    row.SetThickTop(p->thickTop);
    row.SetThickBottom(p->thickBottom);
    row.SetPhonetic(p->phonetic);
    Put(row, 16, *m_visitor);
}

namespace {
// The cached result of a formula, as the record's eight value bytes.
void SetFormulaResult(XlFormula& f, const XlCell& cell) {
    switch (cell.Kind()) {
        case XlCellKind::Blank:
            f.valueLow = 3;
            f.valueHigh = 0xFFFF0000;
            break;
        case XlCellKind::Boolean:
            f.valueLow = 1u | uint32_t(cell.Boolean() ? 1 : 0) << 16;
            f.valueHigh = 0xFFFF0000;
            break;
        case XlCellKind::Error:
            f.valueLow = 2u | uint32_t(uint8_t(cell.ErrorCode())) << 16;
            f.valueHigh = 0xFFFF0000;
            break;
        case XlCellKind::Number: {
            uint64_t bits;
            const double value = cell.Number();
            std::memcpy(&bits, &value, sizeof bits);
            f.valueLow = uint32_t(bits);
            f.valueHigh = uint32_t(bits >> 32);
            break;
        }
        default: break;
    }
}
}  // namespace

void XlBinaryWriter::WriteCell(const XlCell* cell) {
    Need(cell);
    if (!m_stream) throw CsException(XlError::MalformedRecord);
    const uint16_t column = cell->column;
    if (const XlFormulaInfo* info = cell->FormulaInfo()) {
        XlFormula formula;
        formula.row = cell->row;
        formula.column = column;
        formula.xf = cell->xf;
        formula.alwaysCalc = info->alwaysCalc;
        formula.calcOnOpen = info->calcOnOpen;
        formula.shared = info->shared;
        formula.clearErrors = info->clearErrors;
        SetFormulaResult(formula, *cell);
        const XlFormulaBytes& bytes = info->Bytes();
        // The record borrows the cell's token bytes and gives them back.
        formula.formula.SetBytes(const_cast<uint8_t*>(bytes.Bytes()), bytes.Size(), bytes.TokenLength());
        struct GiveBack {
            XlFormulaBytes& b;
            ~GiveBack() { b.DetachBytes(); }
        } giveBack{formula.formula};
        Put(formula, int32_t(22 + bytes.Size()), *m_visitor);
        if (info->state == XlFormulaState::SharedOrArray) {
            if (XlShrFmla* shared = info->SharedFormula()) {
                Put(*shared, int32_t(10 + shared->formula.Size()), *m_visitor);
            } else if (XlArray* array = info->Array()) {
                Put(*array, int32_t(14 + array->formula.Size()), *m_visitor);
            }
        } else if (info->state == XlFormulaState::DataTable) {
            if (XlTable* table = info->Table()) Put(*table, 16, *m_visitor);
        }
        if (cell->String()) {
            XlFmlaString string;
            string.SetString(cell->String());
            struct Release {
                XlFmlaString& s;
                ~Release() { s.DetachString(); }
            } release{string};
            Put(string, int32_t(cell->String()->ComputeLength()), *m_visitor);
        }
        return;
    }
    switch (cell->Kind()) {
        case XlCellKind::Blank: {
            XlBlank blank;
            blank.SetRow(cell->row);
            blank.SetColumn(column);
            blank.SetXf(cell->xf);
            Put(blank, 6, *m_visitor);
            break;
        }
        case XlCellKind::Boolean:
        case XlCellKind::Error: {
            XlBoolErr value;
            value.SetRow(cell->row);
            value.SetColumn(column);
            value.SetXf(cell->xf);
            const bool error = cell->Kind() == XlCellKind::Error;
            value.SetValue(error ? uint8_t(cell->ErrorCode()) : cell->Boolean());
            value.SetIsError(error ? 1 : 0);
            Put(value, 8, *m_visitor);
            break;
        }
        case XlCellKind::Number: {
            XlNumberFP number;
            number.SetRow(cell->row);
            number.SetColumn(column);
            number.SetXf(cell->xf);
            number.SetValue(cell->Number());
            Put(number, 14, *m_visitor);
            break;
        }
        case XlCellKind::String: {
            const XlString* s = cell->String();
            if (!s) break;
            if (s->SstIndex() < 0) {
                XlLabel label;
                label.row = cell->row;
                label.column = column;
                label.xf = cell->xf;
                label.SetString(const_cast<XlString*>(s));
                struct Release {
                    XlLabel& l;
                    ~Release() { l.DetachString(); }
                } release{label};
                Put(label, label.ComputeLength(), *m_visitor);
            } else {
                XlLabelSst label;
                label.SetRow(cell->row);
                label.SetColumn(column);
                label.SetXf(cell->xf);
                label.SetSstIndex(uint32_t(s->SstIndex()));
                Put(label, 10, *m_visitor);
            }
            break;
        }
        default: break;
    }
}

void XlBinaryWriter::WriteRowBlock(XlRowBlock* block) {
    Need(block);
    if (block->RowCount() == 0) throw CsException(XlError::MalformedRecord);
    if (m_indexActive && m_blocksWritten >= m_blocksAnnounced) m_indexActive = false;
    AdvanceToGroup(XlWriteGroup::RowBlocks);
    const uint32_t blockStart = m_stream->Tell();
    uint32_t base = 0;
    for (uint32_t i = 0; i < block->RowCount(); ++i) {
        const XlCellRow* row = block->Row(i);
        if (!row->Properties()) throw CsException(CsError::MissingObject);
        WriteRow(row->Properties());
        if (i == 0) base = m_stream->Tell();
    }
    std::vector<uint16_t> offsets(block->RowCount());
    for (uint32_t i = 0; i < block->RowCount(); ++i) {
        const uint32_t here = m_stream->Tell();
        offsets[i] = uint16_t(here - base);
        base = here;
        const XlCellRow* row = block->Row(i);
        for (uint32_t c = 0; c < row->CellCount(); ++c) WriteCell(row->Cell(c));
    }
    if (m_indexActive) {
        const uint32_t p = m_stream->Tell();
        const uint32_t k = m_blocksWritten;
        if (k == 0) PatchUInt32(m_indexPosition + 8, block->FirstRow());
        PatchUInt32(m_indexPosition + 12, uint32_t(block->LastRow()) + 1);
        PatchUInt32(m_indexPosition + 20 + 4 * k, p);
        if (k + 1 < m_blocksAnnounced) PatchUInt32(m_indexPosition + 20 + 4 * (m_blocksAnnounced - 1u), p);
        XlDbCell dbCell;
        dbCell.firstRowOffset = p - blockStart;
        auto* copy = new uint16_t[offsets.size()];
        std::copy(offsets.begin(), offsets.end(), copy);
        dbCell.SetOffsets(copy, uint32_t(offsets.size()));
        Put(dbCell, int32_t(4 + 2 * offsets.size()), *m_visitor);
    }
    ++m_blocksWritten;
}

// --- 33 to 43 ------------------------------------------------------------------------------------

namespace {
constexpr int32_t kTextBoxObject = 6;
// An OfficeArt client text box record with nothing in it: what a text box's
// MsoDrawing holds between its Obj and its TxO.
constexpr uint8_t kEmptyClientTextbox[8] = {0x00, 0x00, 0x0D, 0xF0, 0x00, 0x00, 0x00, 0x00};
}  // namespace

void XlBinaryWriter::WriteGraphicsObject(XlGraphicsInfo* object) {
    Need(object);
    AdvanceToGroup(XlWriteGroup::GraphicsObjects);
    if (object->objectType == kXlNoObject) return;
    XlObjBiff8 obj;
    for (uint32_t i = 0; i < object->ObjDataCount(); ++i) {
        const XlGraphicsInfo::XlObjData* data = object->GetObjData(i);
        auto* sub = new XlGenericRecord(XlHeader(uint16_t(data->type), data->size, XlVersion::Biff8));
        obj.AppendSubRecord(sub);
        if (data->data && data->dataLength) {
            auto* bytes = new uint8_t[data->dataLength];
            std::memcpy(bytes, data->data, data->dataLength);
            sub->SetData(bytes, data->dataLength);
        }
    }
    Put(obj, obj.ComputeLength(), *m_visitor);
    // A picture's bytes stay in the file it came from (the object holds only
    // where they are); the copying routines carry its ImData.
    if (object->objectType != kTextBoxObject && !object->hasText) return;
    XlMsoDrawing drawing;
    auto* box = new uint8_t[sizeof kEmptyClientTextbox];
    std::memcpy(box, kEmptyClientTextbox, sizeof kEmptyClientTextbox);
    drawing.SetData(box, sizeof kEmptyClientTextbox);
    Put(drawing, sizeof kEmptyClientTextbox, *m_visitor);
    XlTxo txo;
    txo.rotation = object->textRotation;
    txo.vertical = object->textVertical;
    txo.horizontal = object->textHorizontal;
    txo.lockText = object->textLocked;
    txo.control = object->textControl;
    txo.emptyFont = object->emptyFont;
    if (object->Text()) txo.SetText(new XlString(*object->Text()));
    if (object->TextFormula().Bytes() && object->TextFormula().Length()) {
        auto* formula = new uint8_t[object->TextFormula().Length()];
        std::memcpy(formula, object->TextFormula().Bytes(), object->TextFormula().Length());
        txo.SetFormula(formula, uint16_t(object->TextFormula().Length()));
    }
    txo.Accept(*m_visitor);
}

void XlBinaryWriter::WriteNotes(XlNoteTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Notes);
    for (uint32_t i = 0; i < table->Count(); ++i) {
        XlRecord* record = table->Record(i);
        if (record->RecordNumber() == XlNote::kRecordNumber)
            Put(*static_cast<XlNote*>(record), static_cast<XlNote*>(record)->ComputeLength(), *m_visitor);
        else
            record->Accept(*m_visitor);
    }
}

void XlBinaryWriter::WritePivotTables(XlPivotTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::PivotTables);
    WriteCollection(table);
}

void XlBinaryWriter::WriteDataConsolidation(XlDataConsolidationInfo* info) {
    Need(info);
    AdvanceToGroup(XlWriteGroup::DataConsolidation);
    WriteCollection(info);
}

void XlBinaryWriter::WriteSheetPresentation(XlSheetPresentationTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::SheetPresentation);
    if (XlRecord* selection = table->DrawingSelection()) selection->Accept(*m_visitor);
    const bool worksheet = CurrentIsWorksheet();
    for (uint32_t i = 0; i < table->PresentationCount(); ++i) {
        XlSheetPresentation* view = table->GetPresentation(i);
        XlWindow2 fallback;
        XlWindow2* window = view->Window2() ? view->Window2() : &fallback;
        Put(*window, 18, *m_visitor);
        if (XlScl* scl = view->Scl()) Put(*scl, 4, *m_visitor);
        if (!worksheet) continue;
        if (XlPane* pane = view->Pane()) Put(*pane, 10, *m_visitor);
        for (int32_t p : {XlPaneId::TopLeft, XlPaneId::BottomLeft, XlPaneId::TopRight, XlPaneId::BottomRight}) {
            XlSelection* s = view->GetSelection(p);
            if (!s) continue;
            Put(*s, int32_t(9 + 6 * s->RefCount()), *m_visitor);
        }
    }
}

void XlBinaryWriter::WriteCustomViews(XlCustomViewTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::CustomViews);
    for (uint32_t i = 0; i < table->ViewCount(); ++i) WriteCollection(table->GetView(i));
}

void XlBinaryWriter::WriteMergedCells(XlMergeTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::MergedCells);
    CsSimpleHeapVector<XlRecord> records;
    table->MakeRecords(records);
    for (uint32_t i = 0; i < records.GetCount(); ++i) records.At(i)->Accept(*m_visitor);
}

void XlBinaryWriter::WritePhonetic(const XlPhoneticTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Phonetic);
    // The record only lends the table's ranges.
    XlRubi record;
    record.font = table->font;
    record.phoneticType = table->phoneticType;
    record.alignment = table->alignment;
    record.flagBit4 = table->flagBit4;
    record.flagBit5 = table->flagBit5;
    record.flagBit6 = table->flagBit6;
    record.ownsRanges = 0;
    for (uint32_t i = 0; i < table->RangeCount(); ++i) record.AddRange(table->GetRange(i));
    Put(record, int32_t(6 + 8 * record.RangeCount()), *m_visitor);
}

void XlBinaryWriter::WriteConditionalFormats(XlConditionalFormatTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::ConditionalFormats);
    for (uint32_t i = 0; i < table->FormatCount(); ++i) {
        XlConditionalFormat* format = table->GetFormat(i);
        if (!format->CondFmt()) continue;
        format->CondFmt()->Accept(*m_visitor);
        WriteCollection(format);
    }
}

void XlBinaryWriter::WriteHyperlinks(XlHyperlinkTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Hyperlinks);
    WriteCollection(table);
}

void XlBinaryWriter::WriteDataValidity(XlDataValidityTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::DataValidity);
    if (!table->DVal()) return;
    table->DVal()->Accept(*m_visitor);
    WriteCollection(table);
}

void XlBinaryWriter::WriteAutoFilters(XlAutoFilterTable* table) {
    Need(table);
    if (!m_stream) throw CsException(XlError::MalformedRecord);
    // The arrows decide: a filter range whose columns have no criteria yet still
    // has its drop-down arrows.
    if (table->arrowCount > 0) {
        if (table->filterMode) {
            XlFilterMode mode;
            Put(mode, 0, *m_visitor);
        }
        XlAutoFilterInfo info;
        info.SetArrowCount(uint16_t(table->arrowCount));
        Put(info, 2, *m_visitor);
    }
    for (uint32_t i = 0; i < table->AutoFilterCount(); ++i)
        if (XlAutoFilter* filter = table->GetAutoFilter(i)) Put(*filter, filter->GetRecordSize(), *m_visitor);
}

void XlBinaryWriter::WriteImageData(XlImData* image) {
    Need(image);
    if (!m_stream) throw CsException(XlError::MalformedRecord);
    image->Accept(*m_visitor);
}
