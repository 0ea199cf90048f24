// The BIFF8 record stream writer: creates the compound file with its "Workbook"
// stream, writes the record groups of the workbook globals and of each sheet in
// their fixed order (groups the caller leaves out come from defaults), and
// patches the positions known only later (BoundSheet8, Index, DBCell, ExtSST).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlEshBinaryWriter.h"
#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "RXF_Excel/src/XlObjectModel/XlWriter.h"
#include "base/oc/OcBinaryReader.h"

class EshObject;
class SsrwOORootStorage;
class SsrwOOStream;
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
class XlDocumentPresentationTable;
class XlDocumentProtection;
class XlFileProtection;
class XlGraphicsInfo;
class XlHyperlinkTable;
class XlImData;
class XlInterfaceTable;
class XlLink;
class XlLinkOperandTable;
class XlLinkTable;
class XlMergeTable;
class XlNameTable;
class XlNoteTable;
class XlPageProperties;
class XlPivotInfoTable;
class XlPivotTable;
class XlRangeProtectionTable;
class XlRouting;
class XlRowBlock;
class XlRowProperties;
class XlPhoneticTable;
class XlScenarioTable;
class XlSheetInfoTable;
class XlSheetPresentationTable;
class XlSortInfo;
class XlStringTable;
class XlStyleTable;
class XlWorksheetProperties;
class XlWorksheetProtection;
class XlWriterVisitor;
class XlXtiList;
namespace OcMacros {
class OcStorage;
}

// The numbered positions of the file's fixed record order. The numbers are the
// writer's own; they appear nowhere in the file.
namespace XlWriteGroup {
constexpr int32_t Created = 0;
constexpr int32_t DocumentInfo = 2;
constexpr int32_t Interface = 3;
constexpr int32_t FileProtection = 4;
constexpr int32_t DocumentProperties = 5;
constexpr int32_t DocumentProtection = 6;
constexpr int32_t DocumentPresentation = 7;
constexpr int32_t Fonts = 8;
constexpr int32_t Formats = 9;
constexpr int32_t CellFormats = 10;
constexpr int32_t Styles = 11;
constexpr int32_t Routing = 12;
constexpr int32_t Colors = 13;
constexpr int32_t PivotInfo = 14;
constexpr int32_t CustomViewInfo = 15;
constexpr int32_t SheetInfoTable = 16;
constexpr int32_t Links = 17;
constexpr int32_t Names = 18;
constexpr int32_t DrawingGroup = 19;
constexpr int32_t Strings = 20;
constexpr int32_t GlobalsEnd = 21;
constexpr int32_t SheetInfo = 22;
constexpr int32_t CalculationProperties = 23;
constexpr int32_t WorksheetProperties = 24;
constexpr int32_t PageProperties = 25;
constexpr int32_t WorksheetProtection = 26;
constexpr int32_t RangeProtection = 27;
constexpr int32_t Columns = 28;
constexpr int32_t SortInfo = 29;
constexpr int32_t Scenarios = 30;
constexpr int32_t CellTableInfo = 31;
constexpr int32_t RowBlocks = 32;
constexpr int32_t GraphicsObjects = 33;
constexpr int32_t Notes = 34;
constexpr int32_t PivotTables = 35;
constexpr int32_t DataConsolidation = 36;
constexpr int32_t SheetPresentation = 37;
constexpr int32_t CustomViews = 38;
constexpr int32_t MergedCells = 39;
constexpr int32_t Phonetic = 40;
constexpr int32_t ConditionalFormats = 41;
constexpr int32_t Hyperlinks = 42;
constexpr int32_t DataValidity = 43;
constexpr int32_t SheetEnd = 44;
constexpr int32_t SheetsEnd = 45;
constexpr int32_t Closed = 47;
}  // namespace XlWriteGroup

class XlBinaryWriter : public OcBinaryWriter, public XlWriter {
public:
    XlBinaryWriter();
    ~XlBinaryWriter() override;

    // --- the file -------------------------------------------------------------------
    // Finishes a file still open, then creates the compound file at path with its
    // "Workbook" stream; the group cursor becomes 0. Library errors are thrown as
    // CsException with the library's code.
    virtual void Create(const std::string& path);
    // Writes every group still missing, then closes the compound file.
    virtual void Close();
    // Writes every group still missing and releases the stream and the visitor;
    // the compound file stays open.
    void FinishWriting();
    // Drops all state and closes the compound file (its error is thrown); the
    // country and the document info keep their values.
    virtual void Reset();
    bool IsOpen() const { return m_stream != nullptr; }

    SsrwOORootStorage* GetRootStorage() { return m_root.get(); }
    SsrwOORootStorage* GetOutputRoot() override { return m_root.get(); }
    void WriteFormatHeader() override {}
    void WriteFormatTrailer() override {}

    // What the copying routines write through: records go out unchanged, the
    // group cursor stays where it is.
    XlWriterVisitor* Visitor() const { return m_visitor.get(); }
    SsrwOOStream* OutputStream() const { return m_stream.get(); }
    virtual XlWriterVisitor* CreateVisitor(SsrwOOStream* stream);

    // --- the format-neutral operations ---------------------------------------------------
    // The property sets and user-defined properties go out through the base.
    using OcBinaryWriter::WriteCustomProperties;
    using OcBinaryWriter::WriteSummary;
    void WriteSummary(OcSummary* summary) override { OcBinaryWriter::WriteSummary(summary); }
    void WriteCustomProperties(OcCustomPropertyList* properties) override {
        OcBinaryWriter::WriteCustomProperties(properties);
    }
    void WriteDocumentRecord(void*) override {}
    void WriteMacros(OcMacros::OcStorage* holder) override { WriteMacroStorage(holder); }
    void FormatHook(void* argument) override { DefaultHook(argument); }
    void WriteMsoEnvelope(OcMsoEnvelope*) override {}
    // The storage "_VBA_PROJECT_CUR" beside "Workbook", when the holder has one.
    virtual void WriteMacroStorage(const OcMacros::OcStorage* holder);

    // --- the group order ---------------------------------------------------------------
    // Moves to group; groups skipped on the way are written from their defaults.
    // Going back is allowed only to 22 (the next sheet) while a BoundSheet8 is
    // left; repeating a group only for 17, 20, 32, 33, 35 and 47. Otherwise
    // CsException 3002.
    virtual void AdvanceToGroup(int32_t group);
    int32_t GroupCursor() const { return m_cursor; }
    // For a copy routine that wrote a whole substream up to its EOF itself (44).
    void SetGroupCursor(int32_t group) { m_cursor = group; }
    int16_t CurrentSheet() const { return m_currentSheet; }
    uint16_t SheetCount() const { return m_sheetCount; }
    // The sheet type of BoundSheet8 index (0 worksheet, 1 macro sheet, 2 chart,
    // 6 module); beyond the sheets written: 1006.
    int32_t SheetType(uint32_t index) const;
    int32_t Country() const { return m_country; }
    const XlDocumentInfo& DocumentInfo() const { return m_documentInfo; }
    const XlFontTable& Fonts() const { return m_fonts; }

    // --- workbook globals, groups 2 to 21 ------------------------------------------------
    void WriteDocumentInfo(const XlDocumentInfo* info) override;                    // 2
    // Not part of the interface: the filter always gets the default table.
    virtual void WriteInterfaceRecords(XlInterfaceTable* table);                   // 3
    void WriteFileProtection(const XlFileProtection* protection) override;          // 4
    void WriteDocumentProperties(const XlDocumentProperties* properties) override;  // 5
    void WriteDocumentProtection(const XlDocumentProtection* protection) override;  // 6
    void WriteDocumentPresentation(const XlDocumentPresentationTable* table) override;  // 7
    void WriteFonts(const XlFontTable* table) override;                             // 8
    void WriteFormats(XlContentFormatTable* table) override;                        // 9
    void WriteCellFormats(XlCellFormatTable* table) override;                       // 10
    void WriteStyles(XlStyleTable* table) override;                                 // 11
    void WriteRouting(XlRouting* routing) override;                                 // 12
    // A palette of 56 colours: a shorter table keeps the default colours after its own.
    void WriteColors(const XlColorTable* table) override;                           // 13
    void WritePivotInfo(XlPivotInfoTable* table) override;                          // 14
    void WriteCustomViewInfo(XlCustomViewInfoTable* table) override;                // 15
    void WriteSheetInfoTable(XlSheetInfoTable* table) override;                     // 16
    void WriteLinks(XlLinkTable* table) override;                                   // 17
    void WriteLink(XlLink* link) override;                                          // 17
    void WriteExternSheet(const XlXtiList* entries) override;                       // 17
    void WriteLinkOperands(XlLinkOperandTable* table) override;                     // 17
    void WriteNames(XlNameTable* table) override;                                   // 18
    // The whole table, or a slice of it when its windowed flag is set (first
    // string windowStart, windowSize strings, declaredCount in all).
    void WriteStrings(XlStringTable* table) override;                               // 20

    // --- sheet substreams, groups 22 to 44 ------------------------------------------------
    // Starts the next sheet: BOF (patched into its BoundSheet8) and, for a
    // worksheet announcing announcedBlocks >= 0 row blocks, an Index record.
    void WriteSheetInfo(const XlSheetInfo* info, int32_t announcedBlocks = -1) override;  // 22
    void WriteCalculationProperties(const XlCalculationProperties* properties) override;  // 23
    void WriteWorksheetProperties(const XlWorksheetProperties* properties) override;      // 24
    void WritePageProperties(XlPageProperties* properties) override;                      // 25
    void WriteWorksheetProtection(const XlWorksheetProtection* protection) override;      // 26
    void WriteRangeProtection(XlRangeProtectionTable* table) override;                    // 27
    void WriteColumns(XlColumnTable* table) override;                                     // 28
    void WriteSortInfo(const XlSortInfo* info) override;                                  // 29
    void WriteScenarios(XlScenarioTable* table) override;                                 // 30
    void WriteCellTableInfo(const XlCellTableInfo* info) override;                        // 31
    // One block of rows with their cells, once per block; no rows: 3002.
    void WriteRowBlock(XlRowBlock* block) override;                                       // 32
    // Obj from the object's sub-records; a text box adds its client text box
    // and TxO. A picture's ImData stays with the copying routines: the object
    // holds only where its bytes lie in the source.
    void WriteGraphicsObject(XlGraphicsInfo* object) override;                            // 33
    void WriteNotes(XlNoteTable* table) override;                                         // 34
    void WritePivotTables(XlPivotTable* table) override;                                  // 35
    void WriteDataConsolidation(XlDataConsolidationInfo* info) override;                  // 36
    void WriteSheetPresentation(XlSheetPresentationTable* table) override;                // 37
    void WriteCustomViews(XlCustomViewTable* table) override;                             // 38
    void WriteMergedCells(XlMergeTable* table) override;                                  // 39
    void WritePhonetic(const XlPhoneticTable* table) override;                            // 40
    void WriteConditionalFormats(XlConditionalFormatTable* table) override;               // 41
    void WriteHyperlinks(XlHyperlinkTable* table) override;                               // 42
    void WriteDataValidity(XlDataValidityTable* table) override;                          // 43

    // Records placed by the caller; the group cursor stays.
    void WriteRow(const XlRowProperties* row) override;
    void WriteCell(const XlCell* cell) override;
    void WriteAutoFilters(XlAutoFilterTable* table) override;
    // The sheet background picture (BkHim 0x00E9) held in an ImData record.
    void WriteImageData(XlImData* image) override;

    // --- drawing records -----------------------------------------------------------------
    // Opens a drawing record of the kind (XlDrawingKind) for totalLength data bytes
    // and hands it to the drawing writer; another kind: 3002. After each object
    // the record and its continuations are sized by what they hold.
    void BeginDrawingRecord(int32_t kind, uint32_t totalLength) override;
    void WriteDrawingObject(EshObject* object) override;
    void WriteDrawingData(const XlDrawingChunk& chunk) override;
    XlEshBinaryWriter& DrawingWriter() { return m_drawing; }

protected:
    // The sheet's BoundSheet8 gets the current position as its BOF position; its
    // sheet type is returned. No BoundSheet8 for the sheet: 3002.
    int32_t PatchSheetOffset(uint32_t sheet);
    void WriteDefaultGroups(int32_t from, int32_t to);
    void WriteDefaultGroup(int32_t group);
    // The current sheet's type from its BoundSheet8.
    int32_t CurrentSheetType() const;
    bool CurrentIsWorksheet() const { return CurrentSheetType() < 2; }

private:
    struct SstState;

    // The "Workbook" stream in the new compound file.
    void OpenWorkbookStream();
    // A BOF of the substream type carrying the document info's build, year,
    // lowest version and history flags.
    void FillBofFromDocumentInfo(class XlBof& bof, int32_t substreamType) const;
    void WriteEof();
    void PatchUInt32(uint32_t position, uint32_t value);
    template <class R>
    void WriteRecord(R& record, int32_t declaredLength);
    void WriteCollection(class XlCollection* table);
    void WriteStringSlice(XlStringTable* table, uint32_t first, uint32_t count);
    void FinishStrings();

    std::unique_ptr<SsrwOORootStorage> m_root;
    std::unique_ptr<SsrwOOStream> m_stream;
    int32_t m_country = 1;
    uint16_t m_sheetCount = 0;
    int16_t m_currentSheet = -1;
    bool m_indexActive = false;
    uint32_t m_indexPosition = 0;
    std::vector<uint32_t> m_sheetPositions;
    uint16_t m_blocksWritten = 0;
    uint16_t m_blocksAnnounced = 0;
    std::vector<int32_t> m_sheetTypes;
    std::unique_ptr<SstState> m_sst;
    std::unique_ptr<XlWriterVisitor> m_visitor;
    XlEshBinaryWriter m_drawing;
    int32_t m_cursor = XlWriteGroup::Closed;
    XlDocumentInfo m_documentInfo;
    XlFontTable m_fonts;
    void* m_file = nullptr;
    // Header of the drawing record begun last, 0 when none is open, and where
    // its data ended after the last object.
    uint32_t m_drawingRecord = 0;
    uint32_t m_drawingEnd = 0;
};
