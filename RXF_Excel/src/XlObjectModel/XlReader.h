// The Excel side of the reader interface: each operation fills one model object
// that the caller owns with one group of records of the open workbook. The BIFF
// reader implements it; the XLS filter and the copying routines call it.
#pragma once

#include <cstdint>

#include "base/core/ChVector.h"
#include "base/oc/OcReader.h"

class EshRoot;
class XlAutoFilterTable;
class XlBinaryData;
class XlCalculationProperties;
class XlCell;
class XlCellFormatTable;
class XlCellRow;
class XlCellTableInfo;
class XlChangeHistory;
class XlCollection;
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
class XlInterfaceTable;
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
class XlSheetBackgroundInfo;
class XlSheetInfo;
class XlSheetInfoTable;
class XlSheetPresentationTable;
class XlSortInfo;
class XlString;
class XlStringTable;
class XlStyleTable;
class XlWorksheetProperties;
class XlWorksheetProtection;
class XlXti;

// A saved position of the BIFF reader: the workbook-stream position.
class XlMark : public OcMark {
public:
    uint32_t position = 0;
};

// Every operation reports failure by throwing CsException. A group the workbook
// does not have leaves its object empty, except the workbook windows, the sheet
// windows and the palette, which get their defaults.
class XlReader : public virtual OcReader {
public:
    ~XlReader() override = default;

    // kind: 1 drawing group, 2 and 4 header and footer pictures, 3 the sheet's drawing.
    virtual void ReadDrawingGroup(EshRoot* root, int32_t kind) = 0;
    void ReadDrawingObject(EshObject* object) override = 0;
    virtual void ReadBinaryData(XlBinaryData* data) = 0;
    virtual void GetDocumentProperties(XlDocumentProperties* properties) = 0;
    virtual void ReadDocumentPresentations(XlDocumentPresentationTable* table) = 0;
    virtual void ReadFontTable(XlFontTable* table) = 0;
    virtual void ReadFormatTable(XlContentFormatTable* table) = 0;
    virtual void ReadCellFormatTable(XlCellFormatTable* table) = 0;
    virtual void ReadNameTable(XlNameTable* table) = 0;
    virtual void ReadLinkTable(XlLinkTable* table) = 0;
    virtual void ReadLink(XlLink* link) = 0;
    virtual void ReadExternSheet(ChVector<XlXti*>* entries) = 0;
    virtual void ReadExternalCache(XlLinkOperandTable* table) = 0;
    virtual void ReadStyleTable(XlStyleTable* table) = 0;
    virtual void ReadStringTable(XlStringTable* table) = 0;
    virtual void GetSheetInfos(XlSheetInfoTable* table) = 0;
    virtual void ReadString(XlString* string) = 0;
    virtual void ReadColorTable(XlColorTable* table) = 0;
    virtual void ReadInterfaceTable(XlInterfaceTable* table) = 0;
    virtual void GetDocumentInfo(XlDocumentInfo* info) = 0;
    virtual void GetFileProtection(XlFileProtection* protection) = 0;
    virtual void GetDocumentProtection(XlDocumentProtection* protection) = 0;
    virtual void ReadCustomViewInfos(XlCustomViewInfoTable* table) = 0;
    virtual void ReadChangeHistory(XlChangeHistory* history) = 0;
    virtual void ReadRouting(XlRouting* routing) = 0;
    virtual void GetWorksheetProperties(XlWorksheetProperties* properties) = 0;
    virtual void ReadSheetPresentations(XlSheetPresentationTable* table) = 0;
    virtual void ReadColumnTable(XlColumnTable* table) = 0;
    virtual void ReadNoteTable(XlNoteTable* table) = 0;
    virtual void ReadRowBlock(XlRowBlock* block) = 0;
    virtual void ReadNextCellRow(XlCellRow* row) = 0;
    virtual void ReadNextRowProperties(XlRowProperties* properties) = 0;
    virtual void ReadNextCell(XlCell* cell) = 0;
    virtual void ReadGraphicsInfo(XlGraphicsInfo* info) = 0;
    virtual void ReadPivotTable(XlPivotTable* table) = 0;
    virtual void ReadPivotInfos(XlPivotInfoTable* table) = 0;
    virtual void ReadSheetBackground(XlSheetBackgroundInfo* background) = 0;
    virtual void ReadConditionalFormats(XlConditionalFormatTable* table) = 0;
    virtual void ReadDataValidations(XlDataValidityTable* table) = 0;
    virtual void ReadHyperlinks(XlHyperlinkTable* table) = 0;
    virtual void ReadScenarios(XlScenarioTable* table) = 0;
    virtual void GetCalculationProperties(XlCalculationProperties* properties) = 0;
    virtual void GetCellTableInfo(XlCellTableInfo* info) = 0;
    virtual void GetPageProperties(XlPageProperties* properties) = 0;
    virtual void GetWorksheetProtection(XlWorksheetProtection* protection) = 0;
    virtual void GetSheetInfo(XlSheetInfo* info) = 0;
    virtual void GetSortInfo(XlSortInfo* info) = 0;
    virtual void ReadCustomViews(XlCustomViewTable* table) = 0;
    virtual void ReadMergeTable(XlMergeTable* table) = 0;
    virtual void ReadPhoneticTable(XlPhoneticTable* table) = 0;
    virtual void ReadAutoFilters(XlAutoFilterTable* table) = 0;
    virtual void ReadDataConsolidation(XlDataConsolidationInfo* info) = 0;
    virtual void ReadFeatures(XlRangeProtectionTable* table) = 0;
    virtual void ReadTableFeatures(XlCollection* records) = 0;
    // The interface's two closing operations; the BIFF reader leaves both empty.
    virtual void ReservedOperation1(void*) {}
    virtual void ReservedOperation2(void*) {}
};
