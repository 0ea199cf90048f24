// The Excel side of the writer interface: each operation writes one group of
// records of the workbook being saved from a model object the caller owns. The
// BIFF writer implements it; the XLS filter and the copying routines call it.
#pragma once

#include <cstdint>

#include "base/oc/OcReader.h"

class XlAutoFilterTable;
class XlCalculationProperties;
class XlCell;
class XlCellFormatTable;
class XlCellTableInfo;
class XlColorTable;
class XlColumnTable;
class XlConditionalFormatTable;
class XlContentFormatTable;
class XlCustomViewInfoTable;
class XlCustomViewTable;
class XlDataConsolidationInfo;
class XlDataValidityTable;
class XlDocumentInfo;
class XlDocumentPresentationTable;
class XlDocumentProperties;
class XlDocumentProtection;
class XlFileProtection;
class XlFontTable;
class XlGraphicsInfo;
class XlHyperlinkTable;
class XlImData;
class XlLink;
class XlLinkOperandTable;
class XlLinkTable;
class XlMergeTable;
class XlNameTable;
class XlNoteTable;
class XlPageProperties;
class XlPhoneticTable;
class XlPivotInfoTable;
class XlPivotTable;
class XlRangeProtectionTable;
class XlRouting;
class XlRowBlock;
class XlRowProperties;
class XlScenarioTable;
class XlSheetInfo;
class XlSheetInfoTable;
class XlSheetPresentationTable;
class XlSortInfo;
class XlStringTable;
class XlStyleTable;
class XlWorksheetProperties;
class XlWorksheetProtection;
class XlXtiList;

// Kinds of the drawing records BeginDrawingRecord opens.
namespace XlDrawingKind {
constexpr int32_t Group = 1;               // MsoDrawingGroup
constexpr int32_t HeaderFooterGroup = 2;   // HFPicture, flags word 2
constexpr int32_t Drawing = 3;             // MsoDrawing
constexpr int32_t HeaderFooterSheet = 4;   // HFPicture, flags word 1
constexpr int32_t Selection = 5;           // MsoDrawingSelection
}  // namespace XlDrawingKind

// One piece of a long record's data for WriteDrawingData.
struct XlDrawingChunk {
    uint32_t written = 0;         // bytes of this record's data already written
    uint32_t size = 0;            // bytes in this piece
    const uint8_t* data = nullptr;
    uint32_t total = 0;           // the record's whole data length
    uint16_t recordNumber = 0;
};

// Every operation reports failure by throwing CsException. Whatever order the
// caller uses, the records land in the file's fixed group order; a group asked
// for after a later one was written is refused (3002). A null collection
// throws 1003.
class XlWriter : public virtual OcWriter {
public:
    void WriteDrawingObject(EshObject* object) override = 0;
    // kind: an XlDrawingKind; totalLength: the data bytes the record will carry.
    virtual void BeginDrawingRecord(int32_t kind, uint32_t totalLength) = 0;
    virtual void WriteDrawingData(const XlDrawingChunk& chunk) = 0;

    // The workbook globals.
    virtual void WriteDocumentProperties(const XlDocumentProperties* properties) = 0;
    virtual void WriteDocumentPresentation(const XlDocumentPresentationTable* table) = 0;
    virtual void WriteFonts(const XlFontTable* table) = 0;
    virtual void WriteFormats(XlContentFormatTable* table) = 0;
    virtual void WriteNames(XlNameTable* table) = 0;
    virtual void WriteCellFormats(XlCellFormatTable* table) = 0;
    virtual void WriteSheetInfoTable(XlSheetInfoTable* table) = 0;
    virtual void WriteStyles(XlStyleTable* table) = 0;
    // The whole table, or one slice of it when its windowed flag is set.
    virtual void WriteStrings(XlStringTable* table) = 0;
    virtual void WriteColors(const XlColorTable* table) = 0;
    virtual void WriteLink(XlLink* link) = 0;
    virtual void WriteExternSheet(const XlXtiList* entries) = 0;
    virtual void WriteLinkOperands(XlLinkOperandTable* table) = 0;
    virtual void WriteLinks(XlLinkTable* table) = 0;
    virtual void WriteDocumentInfo(const XlDocumentInfo* info) = 0;
    virtual void WriteFileProtection(const XlFileProtection* protection) = 0;
    virtual void WriteDocumentProtection(const XlDocumentProtection* protection) = 0;
    virtual void WritePivotInfo(XlPivotInfoTable* table) = 0;
    virtual void WriteCustomViewInfo(XlCustomViewInfoTable* table) = 0;
    virtual void WriteRouting(XlRouting* routing) = 0;
    virtual void ReservedOperation1(void*) {}

    // One sheet substream.
    virtual void WriteWorksheetProperties(const XlWorksheetProperties* properties) = 0;
    virtual void WriteSheetPresentation(XlSheetPresentationTable* table) = 0;
    virtual void WriteCell(const XlCell* cell) = 0;
    virtual void WriteRow(const XlRowProperties* row) = 0;
    virtual void WriteColumns(XlColumnTable* table) = 0;
    virtual void WriteNotes(XlNoteTable* table) = 0;
    virtual void WriteRowBlock(XlRowBlock* block) = 0;
    virtual void ReservedOperation2(void*) {}
    virtual void WriteGraphicsObject(XlGraphicsInfo* object) = 0;
    virtual void WritePivotTables(XlPivotTable* table) = 0;
    virtual void WriteImageData(XlImData* image) = 0;
    virtual void WriteConditionalFormats(XlConditionalFormatTable* table) = 0;
    virtual void WriteDataValidity(XlDataValidityTable* table) = 0;
    virtual void WriteHyperlinks(XlHyperlinkTable* table) = 0;
    virtual void WriteScenarios(XlScenarioTable* table) = 0;
    virtual void WriteCalculationProperties(const XlCalculationProperties* properties) = 0;
    virtual void WriteCellTableInfo(const XlCellTableInfo* info) = 0;
    virtual void WritePageProperties(XlPageProperties* properties) = 0;
    virtual void WriteWorksheetProtection(const XlWorksheetProtection* protection) = 0;
    // Starts the next sheet; a worksheet announcing announcedBlocks >= 0 row
    // blocks gets an Index record.
    virtual void WriteSheetInfo(const XlSheetInfo* info, int32_t announcedBlocks = -1) = 0;
    virtual void WriteSortInfo(const XlSortInfo* info) = 0;
    virtual void WriteCustomViews(XlCustomViewTable* table) = 0;
    virtual void WriteMergedCells(XlMergeTable* table) = 0;
    virtual void WritePhonetic(const XlPhoneticTable* table) = 0;
    virtual void WriteAutoFilters(XlAutoFilterTable* table) = 0;
    virtual void WriteDataConsolidation(XlDataConsolidationInfo* info) = 0;
    virtual void WriteRangeProtection(XlRangeProtectionTable* table) = 0;

protected:
    ~XlWriter() = default;
};
