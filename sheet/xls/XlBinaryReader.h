// The pull reader of BIFF8 workbooks: opens the compound file, checks the
// password and sets up decryption, scans the workbook globals once for the
// sheet directory, the shared strings and the positions of the record groups,
// and hands out records through its parser visitor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlReader.h"
#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlEshBinaryReader.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "base/core/ChVector.h"
#include "base/oc/OcBinaryReader.h"
#include "base/oc/OcText.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWorkbookStream.h"

class EshObject;
class EshOcObjectFactory;
class EshOcReader;
class SsrwOORootStorage;
class XlBinaryData;
class XlEshObjectFactory;
class XlObjectFactory;
class XlGraphicsInfo;
class XlSheetBackgroundInfo;
class XlWorkbookStream;
class XlNoteTable;
class XlPivotTable;
class XlDataValidityTable;
class XlHyperlinkTable;
class XlScenarioTable;
class XlCustomViewTable;
class XlPhoneticTable;
class XlAutoFilterTable;
class XlDataConsolidationInfo;
class XlRangeProtectionTable;
class XlCollection;

// Codes the reader throws besides those of the record model and the stream.
namespace XlReaderError {
constexpr int32_t NotBiff8 = 8003;
constexpr int32_t NoWorkbookStream = 8004;  // no "Workbook" stream, or no BOF at its start
constexpr int32_t UnknownEncryption = 8006;
constexpr int32_t AlreadyOpen = 8007;
constexpr int32_t NoSheetTable = 8008;
}  // namespace XlReaderError

// Where each group of workbook globals records starts; -1 when the workbook has none.
struct XlGlobalsPositions {
    int32_t fonts = -1;
    int32_t formats = -1;
    int32_t cellFormats = -1;
    int32_t externalBooks = -1;
    int32_t linkCursor = -1;
    int32_t secondLinkCursor = -1;
    int32_t names = -1;
    int32_t palette = -1;
    int32_t styles = -1;
    int32_t routing = -1;
    int32_t pivotCaches = -1;
    int32_t drawingGroup = -1;
    int32_t headerFooterPictures = -1;
    int32_t interface = -1;
    int32_t windows = -1;
    int32_t customViews = -1;
};

// Where each group of records of the selected sheet starts; -1 when it has none.
struct XlSubstreamPositions {
    int32_t columns = -1;
    int32_t windows = -1;
    int32_t notes = -1;
    int32_t pivotTables = -1;
    int32_t background = -1;
    int32_t dataValidation = -1;
    int32_t consolidation = -1;
    int32_t features = -1;
    int32_t scenarios = -1;
    int32_t hyperlinks = -1;
    int32_t conditionalFormats = -1;
    int32_t customViews = -1;
    int32_t mergedCells = -1;
    int32_t phonetic = -1;
    int32_t autoFilter = -1;
    int32_t drawingSelection = -1;
    int32_t headerFooterPictures = -1;
    int32_t tables = -1;
};

// The compound-file reader base lends it the summary, the user-defined
// properties and the macro storage copy, read from the open root storage; the
// record model and the filter may reach every group through XlReader.
class XlBinaryReader : public OcBinaryReader, public XlReader {
public:
    static constexpr int32_t kNoPassword = -1;
    static constexpr int32_t kWrongPassword = -2;
    // Characters of a password that the RC4 checks take.
    static constexpr size_t kMaxPasswordLength = 16;

    XlBinaryReader();
    // With the record model's object factory: its drawing object factory becomes
    // the reader's target and the drawing reader's factory.
    explicit XlBinaryReader(XlObjectFactory* factory);
    XlBinaryReader(const XlBinaryReader&) = delete;
    XlBinaryReader& operator=(const XlBinaryReader&) = delete;
    virtual ~XlBinaryReader();

    // 0 when the workbook is open and scanned, kNoPassword when it is encrypted and
    // no password was given, kWrongPassword when the password does not open it.
    // The password is kept as UTF-16: RC4 hashes its units, XOR obfuscation
    // narrows it to bytes as that method defines.
    int32_t Open(const std::string& path, const std::u16string& password);
    // The same over a file the caller opened through the engines' file
    // operations; the handle stays the caller's and is not closed by Close.
    int32_t Open(void* file, const std::u16string& password);
    void Close() override;
    bool IsOpen() const;
    // The interface's open: no password, the result code dropped (an encrypted
    // workbook then reads nothing).
    void Open(void* engineFile) override { Open(engineFile, std::u16string()); }

    // The reader interface's operations that the compound-file reader base
    // implements, and the empty ones.
    void ReadSummary(OcSummary* summary) override { OcBinaryReader::ReadSummary(summary); }
    void ReadCustomProperties(OcCustomPropertyList* properties) override {
        OcBinaryReader::ReadCustomProperties(properties);
    }
    void FormatHook(void* argument) override { DefaultHook(argument); }
    void ReadMacros(OcMacros::OcStorage** holder) override { ReadMacroProject(holder); }
    void ReadMsoEnvelope(OcMsoEnvelope*) override {}
    void GetMark(OcMark* mark) override { OcBinaryReader::GetMark(mark); }
    void PositionAtChild(EshObject* record, int32_t index) override {
        OcBinaryReader::PositionAtChild(record, index);
    }
    void ResetToChild(EshObject* record, int32_t index) override { OcBinaryReader::ResetToChild(record, index); }
    void ReadDrawingRoot(OcEshRoot* root) override { OcBinaryReader::ReadDrawingRoot(root); }
    // kind: 1 drawing group, 2 and 4 header and footer pictures, 3 the drawing
    // of the object read last; a root of another class is refused with 1005.
    void ReadDrawingGroup(EshRoot* root, int32_t kind) override;

    // The opened compound file; null while the reader is closed.
    SsrwOORootStorage* GetRootStorage() override { return m_storage.get(); }
    SsrwOORootStorage* GetRootStorage() const { return m_storage.get(); }
    SsrwOORootStorage* GetStorage() const { return m_storage.get(); }
    // The factory given at construction, or null.
    XlObjectFactory* GetObjectFactory() const { return m_objectFactory; }
    // A new parser visitor over the workbook stream, owned by the caller.
    virtual XlParserVisitor* CreateParserVisitor();
    // The drawing reader and its factory as the reader base sees them; no
    // drawing factory given: null.
    OcEshObjectFactory* GetEshObjectFactory() override;
    OcEshReader* GetEshReader() override;
    OcEshReader* CreateEshReader() override;

    uint32_t SheetCount() const;
    int32_t SheetType(uint32_t index) const;
    void SheetNames(ChVector<OcText*>& names) const;
    const XlSheetInfoTable* SheetTable() const { return m_sheets.get(); }
    XlStringExtractor* StringExtractor() const { return m_strings.get(); }
    const XlGlobalsPositions& Positions() const { return m_positions; }
    const XlDocumentProperties& DocumentProperties() const { return m_documentProperties; }
    const XlDocumentInfo& DocumentInfo() const { return m_documentInfo; }
    const XlDocumentProtection& DocumentProtection() const { return m_documentProtection; }
    const XlFileProtection& FileProtection() const { return m_fileProtection; }
    uint8_t GlobalsVersion() const { return m_globalsVersion; }
    XlParserVisitor* Parser() const { return m_parser.get(); }
    XlWorkbookStream* Stream() const { return m_stream.get(); }

    static bool IsDrawingContinuation(uint16_t number);

    // Record groups of the workbook globals, each into the caller's collection; a
    // group the workbook lacks leaves it empty (the windows and the palette get
    // their defaults).
    void ReadFontTable(XlFontTable* table) override;
    void ReadFormatTable(XlContentFormatTable* table) override;
    void ReadCellFormatTable(XlCellFormatTable* table) override;
    void ReadNameTable(XlNameTable* table) override;
    void ReadStyleTable(XlStyleTable* table) override;
    void ReadDocumentPresentations(XlDocumentPresentationTable* table) override;
    void ReadColorTable(XlColorTable* table) override;
    void GetSheetInfos(XlSheetInfoTable* table) override;
    // The shared string whose index the string holds: negative 1005, too large 1006.
    void ReadString(XlString* string) override;
    void ReadStringTable(XlStringTable* table) override;
    void ReadLinkTable(XlLinkTable* table) override;
    void ReadLink(XlLink* link) override;
    void ReadExternSheet(ChVector<XlXti*>* entries) override;
    void GetDocumentProperties(XlDocumentProperties* out) const;
    void GetDocumentProperties(XlDocumentProperties* out) override {
        static_cast<const XlBinaryReader&>(*this).GetDocumentProperties(out);
    }
    void GetDocumentInfo(XlDocumentInfo* out) const;
    void GetDocumentInfo(XlDocumentInfo* out) override {
        static_cast<const XlBinaryReader&>(*this).GetDocumentInfo(out);
    }
    void GetDocumentProtection(XlDocumentProtection* out) const;
    void GetDocumentProtection(XlDocumentProtection* out) override {
        static_cast<const XlBinaryReader&>(*this).GetDocumentProtection(out);
    }
    void GetFileProtection(XlFileProtection* out) const;
    void GetFileProtection(XlFileProtection* out) override {
        static_cast<const XlBinaryReader&>(*this).GetFileProtection(out);
    }
    // Globals groups kept as records; a group found missing is not looked for again.
    void ReadPivotInfos(XlPivotInfoTable* table) override;
    void ReadInterfaceTable(XlInterfaceTable* table) override;
    void ReadRouting(XlRouting* routing) override;
    void ReadCustomViewInfos(XlCustomViewInfoTable* table) override;
    // The XCT and CRN records after the link ReadLink read last; with chunks on
    // (the table's first value) at most its second value of them per call.
    void ReadExternalCache(XlLinkOperandTable* table) override;
    // The records of the "Revision Log" stream up to its EOF.
    void ReadChangeHistory(XlChangeHistory* history) override;
    // The macro project storage with everything below it; nothing when the
    // workbook has none.
    void ReadMacroProject(OcMacros::OcStorage** holder);

    // Marks of the workbook stream position (and the drawing reader's place when
    // a drawing is attached); a mark that is no XlMark: CsException 1005.
    OcMark* CreateMark() override;
    void SetMark(OcMark* mark) override;
    void GoToMark(OcMark* mark);

    // Makes sheet index the selected substream and scans it; nothing when it is
    // selected already. No sheet table: CsException 8008; not a BIFF8 BOF there:
    // 8003; a sheet type the reader does not read: 1010.
    void SelectSubstream(int32_t index);
    void ResetSubstreamState();
    int32_t SelectedSubstream() const { return m_selected; }
    int32_t SubstreamType() const { return m_substreamType; }
    uint8_t SubstreamVersion() const { return m_substreamVersion; }
    const XlSubstreamPositions& SubstreamPositions() const { return m_substreamPositions; }
    int32_t RowBlockPosition() const { return m_rowBlockPosition; }
    int32_t FirstRowPosition() const { return m_firstRowPosition; }
    bool HasRowBlock() const { return m_rowBlockPosition > 0; }
    const XlIndex* IndexRecord() const { return m_index.get(); }
    uint32_t RowBlockCount() const { return m_rowBlockCount; }
    const XlWorksheetProperties& WorksheetProperties() const { return m_sheetProperties; }
    const XlWorksheetProtection& WorksheetProtection() const { return m_sheetProtection; }
    const XlCalculationProperties& CalculationProperties() const { return m_calculation; }
    const XlSortInfo& SortInfo() const { return m_sort; }
    const XlSubstreamProperties& SubstreamProperties() const { return m_substream; }

    // Cells of the selected sheet. ReadCell reads the record whose header the
    // stream stands on into the cell; a MulRk or MulBlank gives its first cell and
    // stays pending, NextMultiCell hands out the others.
    void ReadCell(XlCell* cell);
    bool HasPendingMultiCell() const { return m_multi != nullptr; }
    void NextMultiCell(XlCell* cell);
    // A Formula whose header has been read, with its ShrFmla, Table or Array and
    // its String record.
    void ReadFormulaCell(XlCell* cell, const XlHeader& header);
    // Collects the cell records from the one whose header was just read up to the
    // next Row, MsoDrawing or EOF record; header then describes that record.
    void ReadCellsToNextRow(XlHeader& header);
    void MarkRowBlock();
    // Reads the record whose header the stream stands on; the properties are
    // marked present only when it is a Row record.
    void ReadRow(XlRowProperties* properties);
    // Pending cells of the block's rows go into it; with createRow the others go
    // into a new row after the block's last.
    void MovePendingCells(XlRowBlock* block, bool createRow);
    void ClearPendingCells();
    size_t PendingCellCount() const { return m_pendingCells.size(); }

    // The cell table of the selected sheet (sheet 0 when none is): a block of at
    // most 32 rows with their cells, one row with its cells, the next Row record
    // alone, or the next cell in stream order. Nothing left: the argument stays empty.
    void ReadRowBlock(XlRowBlock* block) override;
    void ReadNextCellRow(XlCellRow* row) override;
    void ReadNextRowProperties(XlRowProperties* properties) override;
    void ReadNextCell(XlCell* cell) override;

    // Record groups of the selected sheet (sheet 0 when none is, except for the
    // windows and merged areas, which need a selected sheet).
    void ReadSheetPresentations(XlSheetPresentationTable* table) override;
    void ReadColumnTable(XlColumnTable* table) override;
    void ReadMergeTable(XlMergeTable* table) override;
    void ReadConditionalFormats(class XlConditionalFormatTable* table) override;
    void GetWorksheetProperties(XlWorksheetProperties* out) override;
    void GetWorksheetProtection(XlWorksheetProtection* out) override;
    void GetCalculationProperties(XlCalculationProperties* out) override;
    void GetCellTableInfo(XlCellTableInfo* out) override;
    void GetPageProperties(XlPageProperties* out) override;
    void GetSortInfo(XlSortInfo* out) override;
    void GetSheetInfo(XlSheetInfo* out) override;
    // Groups kept as records: each empties its destination and reads the group
    // again from its start; a pivot table call reads the next pivot table.
    void ReadNoteTable(XlNoteTable* table) override;
    void ReadPivotTable(XlPivotTable* table) override;
    void ReadDataValidations(XlDataValidityTable* table) override;
    void ReadHyperlinks(XlHyperlinkTable* table) override;
    void ReadScenarios(XlScenarioTable* table) override;
    void ReadCustomViews(XlCustomViewTable* table) override;
    void ReadPhoneticTable(XlPhoneticTable* table) override;
    void ReadAutoFilters(XlAutoFilterTable* table) override;
    void ReadDataConsolidation(XlDataConsolidationInfo* info) override;
    void ReadFeatures(XlRangeProtectionTable* table) override;
    void ReadTableFeatures(XlCollection* records) override;

    // Drawings and the byte blocks they point at. The drawing reader makes its
    // records with the factory given here (the caller's, kept while reading).
    void SetDrawingObjectFactory(XlEshObjectFactory* factory);
    XlEshBinaryReader* GetDrawingReader();
    // Detaches the drawing reader from the workbook stream; Close calls it.
    void ResetDrawingReader();
    // The container that root->drawingKind names into root: 1 the drawing group,
    // 2 the workbook's header and footer pictures, 3 the drawing of the object
    // ReadGraphicsInfo read last, 4 the selected sheet's header and footer
    // pictures. Found stays clear when there is none.
    void ReadDrawingGroup(XlEshDrawingRoot* root);
    // The next OfficeArt object of the attached drawing.
    void ReadDrawingObject(EshObject* object) override;
    // The block that data describes (start position, offset, wanted length as
    // the buffer's capacity); the size says how much of it was there.
    void ReadBinaryData(XlBinaryData* data) override;
    // One drawing object of the selected sheet per call, with its OBJ data, its
    // text box text and where its picture or embedded chart lies; an empty info
    // once the sheet has none left.
    void ReadGraphicsInfo(XlGraphicsInfo* info) override;
    void ReadSheetBackground(XlSheetBackgroundInfo* background) override;
    // Where the next drawing object's drawing record is (-1 none left), and where
    // the one ReadGraphicsInfo read last was.
    int32_t NextObjectPosition() const { return m_substream.firstDrawingPosition; }
    int32_t CurrentObjectPosition() const { return m_substream.drawingHeaderPosition; }
    // The copy routines mark a sheet's drawings as taken with -1.
    void SetNextObjectPosition(int32_t position) { m_substream.firstDrawingPosition = position; }

    // XOR obfuscation of a password narrowed to bytes (at most 15 count: a longer
    // password gives 0 for both values).
    static uint16_t CreateXorVerifier(const std::u16string& password);
    static uint16_t CreateXorKey(const std::u16string& password);
    static void CreateXorArray(const std::u16string& password, uint8_t out[16]);

protected:
    virtual void ReadChartSheet() {}
    // An embedded chart whose BOF header is at position; true when it was read.
    virtual bool ReadEmbeddedChart(int32_t) { return false; }

private:
    int32_t OpenStorage(const std::u16string& password);
    int32_t ScanWorkbookGlobals(const std::u16string& password);
    int32_t CheckPassword(const XlHeader& header, const std::u16string& password);
    void CopyHistory(const class XlBof& bof);
    void ReadSharedStrings(XlHeader& header);
    // Reads the record the header stands for, whose header the stream stands on.
    template <class R>
    std::unique_ptr<R> ReadNow(const XlHeader& header);
    // The same with the stream already at the payload.
    template <class R>
    std::unique_ptr<R> ReadHere(const XlHeader& header) {
        auto record = std::make_unique<R>(header);
        record->Accept(*m_parser);
        return record;
    }
    void ResetWorkbookState();
    // The records of one group from its position on, each read and handed to add;
    // the stream is left at the first record of another number.
    template <class R, class Add>
    void ReadPlainGroup(int32_t position, uint16_t number, uint16_t olderNumber, Add add) {
        if (position == -1) return;
        m_stream->Seek(position, 0);
        XlHeader header;
        m_parser->ReadHeader(header, m_globalsVersion);
        while (header.recordNumber == number || (olderNumber && header.recordNumber == olderNumber)) {
            auto record = std::make_unique<R>(header);
            record->Accept(*m_parser);
            add(record.release());
            // The next header is found from the record's end, whatever its visit read.
            m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
        }
        m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
    }
    void ScanSubstream();
    // Seeks to a group of the selected sheet and reads its first header; false
    // when the sheet has no such group.
    bool SeekGroup(int32_t position, XlHeader& header);
    bool SeekGlobalsGroup(int32_t position, XlHeader& header);
    // The row index of the cell-table record whose header was just read, the
    // stream left where it was.
    uint16_t PeekRowIndex(const XlHeader& header);
    // The cell record the stream stands on, with the rest of a MulRk or MulBlank.
    void AddCellsTo(XlRowBlock* block);
    void ReadSubstreamRecord(XlHeader& header);

    void* m_file = nullptr;
    bool m_ownsFile = false;
    std::unique_ptr<SsrwOORootStorage> m_storage;
    std::unique_ptr<XlWorkbookStream> m_stream;
    std::unique_ptr<XlParserVisitor> m_parser;
    std::unique_ptr<XlStringExtractor> m_strings;
    std::unique_ptr<XlSheetInfoTable> m_sheets;
    XlGlobalsPositions m_positions;
    XlDocumentInfo m_documentInfo;
    XlDocumentProperties m_documentProperties;
    XlDocumentProtection m_documentProtection;
    XlFileProtection m_fileProtection;
    uint8_t m_globalsVersion = 9;

    int32_t m_selected = -1;
    uint8_t m_substreamVersion = 9;
    int32_t m_substreamType = 0;
    XlSubstreamPositions m_substreamPositions;
    int32_t m_rowBlockPosition = -1;
    int32_t m_firstRowPosition = -1;
    uint32_t m_rowBlockCount = 0;
    std::unique_ptr<XlIndex> m_index;
    XlWorksheetProperties m_sheetProperties;
    XlWorksheetProtection m_sheetProtection;
    XlCalculationProperties m_calculation;
    XlSortInfo m_sort;
    XlSubstreamProperties m_substream;
    std::unique_ptr<XlRecord> m_multi;
    int32_t m_multiCursor = -1;
    std::vector<std::unique_ptr<XlCell>> m_pendingCells;

    std::unique_ptr<XlEshBinaryReader> m_drawingReader;
    XlEshObjectFactory* m_drawingFactory = nullptr;
    XlObjectFactory* m_objectFactory = nullptr;
    std::unique_ptr<EshOcReader> m_ocDrawingReader;
    std::unique_ptr<EshOcObjectFactory> m_ocDrawingFactory;
};
