// Saving the engine's workbook as an Excel 97-2003 workbook: what the engine
// models is rebuilt from it, what it does not is carried over from the file the
// workbook was loaded from. The record stream goes to a file of its own first;
// the output receives the finished compound file, encrypted like its source.
#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"
#include "RXF_Excel/src/XlObjectModel/XlPhoneticTable.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "base/cfb/SsrwLib.h"
#include "base/cfb/SsrwOO.h"
#include "base/oc/OcBinaryReader.h"
#include "base/core/ChByteOrder.h"
#include "base/core/CsException.h"
#include "base/core/lmstringHelpers.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/engine/Workbook.h"
#include "sheet/xls/TLhFilter.h"
#include "sheet/xls/XlBinaryCopying.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "sheet/xls/XlSaveEncryption.h"
#include "sheet/xls/XlSheetEditLog.h"
#include "sheet/xls/XlWorkbookRecords.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace VRN::XlsFilter {

using namespace VRN::TL_Engine;

namespace {

// What Load throws for a workbook it cannot open with the password it has.
constexpr int32_t kCannotOpen = -46;
constexpr int32_t kMalformed = 3002;
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kFilePass = 0x002F;

constexpr int32_t kWorksheet = 0;

void Report(TL_Engine::iTLhFilter::iTLhFilterProgress* progress, unsigned percent) {
    if (progress) progress->SetProgress(percent);
}

// A file in the temporary folder, removed when it goes.
class TemporaryFile {
public:
    TemporaryFile() {
        static std::atomic<unsigned> counter{0};
        lmstring name = lmstring(u"xls-save-") + RandomAlphanumericString() + u"-";
        for (char c : std::to_string(counter++)) name.push_back(char16_t(c));
        m_path = FileOps_TemporaryFileNamed(name);
        m_utf8 = FileOps_PathToUtf8(m_path);
    }
    ~TemporaryFile() { FileOps_DeleteFile(m_path); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& Utf8() const { return m_utf8; }

private:
    lmstring m_path;
    std::string m_utf8;
};

struct FileCloser {
    void* file;
    ~FileCloser() {
        if (file) FileOps_fclose(file);
    }
};

// The payload of the source's FILEPASS record, never encrypted; empty when the
// source is not encrypted. It follows the BOF, after a WRITEPROT when the file
// is also reserved for writing; the whole globals are looked through, so that
// an encrypted source is never taken for a plain one.
std::vector<uint8_t> ReadSourceFilePass(XlBinaryReader& reader) {
    std::vector<uint8_t> payload;
    XlWorkbookStream* stream = reader.Stream();
    if (!stream) return payload;
    stream->Seek(0, 0);
    if (stream->Remaining() < 4 || stream->ReadUInt16() != kBof) return payload;
    stream->Seek(-2, 1);
    // Record headers are stored in the clear.
    while (stream->Remaining() >= 4) {
        const uint16_t number = stream->ReadUInt16();
        const uint16_t length = stream->ReadUInt16();
        if (number == kEof) break;
        if (stream->Remaining() < length) throw CsException(kMalformed);
        if (number != kFilePass) {
            stream->Seek(length, 1);
            continue;
        }
        payload.resize(length);
        uint32_t n = length;
        if (length) stream->Read(payload.data(), n);
        if (n != length || length == 0) throw CsException(kMalformed);
        break;
    }
    return payload;
}

struct RawRecord {
    uint16_t number;
    std::vector<uint8_t> payload;
};

// The records of one group of the selected source sheet: from where the reader
// found the group's first record, for as long as they are of the group's kinds.
std::vector<RawRecord> ReadGroupRecords(XlBinaryReader& reader, int32_t position,
                                        std::initializer_list<uint16_t> numbers) {
    std::vector<RawRecord> records;
    if (position < 0) return records;
    XlWorkbookStream* stream = reader.Stream();
    stream->Seek(position, 0);
    for (;;) {
        if (stream->Remaining() < 4) break;
        const uint16_t number = stream->ReadUInt16();
        const uint16_t length = stream->ReadUInt16();
        bool wanted = false;
        for (uint16_t n : numbers) wanted = wanted || n == number;
        if (!wanted) break;
        if (stream->Remaining() < length) throw CsException(kMalformed);
        RawRecord record{number, std::vector<uint8_t>(length)};
        uint32_t n = length;
        if (length) stream->Read(record.payload.data(), n);
        if (n != length) throw CsException(kMalformed);
        records.push_back(std::move(record));
    }
    return records;
}

// A sheet's pivot tables: from the first view on, every record up to what
// follows them in a sheet (the consolidation group, the windows, the end).
std::vector<RawRecord> ReadPivotTableRecords(XlBinaryReader& reader, int32_t position) {
    std::vector<RawRecord> records;
    if (position < 0) return records;
    XlWorkbookStream* stream = reader.Stream();
    stream->Seek(position, 0);
    for (;;) {
        if (stream->Remaining() < 4) break;
        const uint16_t number = stream->ReadUInt16();
        const uint16_t length = stream->ReadUInt16();
        const bool first = records.empty();
        if (first ? number != 0x00B0
                  : number == 0x023E || number == 0x003E || number == kEof || number == kBof || number == 0x0050)
            break;
        if (stream->Remaining() < length) throw CsException(kMalformed);
        RawRecord record{number, std::vector<uint8_t>(length)};
        uint32_t n = length;
        if (length) stream->Read(record.payload.data(), n);
        if (n != length) throw CsException(kMalformed);
        records.push_back(std::move(record));
    }
    return records;
}

void WriteRawRecords(XlBinaryWriter& writer, const std::vector<RawRecord>& records) {
    for (const RawRecord& r : records) {
        auto* bytes = new uint8_t[r.payload.size() ? r.payload.size() : 1];
        std::copy(r.payload.begin(), r.payload.end(), bytes);
        XlGenericRecord record(XlHeader(r.number, int32_t(r.payload.size()), 9));
        record.SetData(bytes, uint32_t(r.payload.size()));
        record.Accept(*writer.Visitor());
    }
}

// The object type numbers of the collections carried over from the source, as
// the record model's object factory knows them.
namespace CarriedType {
constexpr uint32_t AutoFilterTable = 0;
constexpr uint32_t ConditionalFormatTable = 11;
constexpr uint32_t CustomViewTable = 14;
constexpr uint32_t DataValidityTable = 17;
constexpr uint32_t HyperlinkTable = 27;
constexpr uint32_t PhoneticTable = 37;
constexpr uint32_t PivotInfoTable = 40;
constexpr uint32_t RangeProtectionTable = 41;
constexpr uint32_t ScenarioTable = 45;
}  // namespace CarriedType

constexpr uint16_t kHeaderFooterPicture = 0x0866;

// A note names its cell by row and column first; a note whose cell went goes.
bool MoveNote(const XlSheetEditLog& edits, std::vector<uint8_t>& payload) {
    if (payload.size() < 4) return false;
    int32_t row = ChReadUInt16LE(payload.data());
    int32_t column = ChReadUInt16LE(payload.data() + 2);
    if (!edits.MapRow(row) || !edits.MapColumn(column)) return false;
    ChWriteUInt16LE(uint16_t(row), payload.data());
    ChWriteUInt16LE(uint16_t(column), payload.data() + 2);
    return true;
}

// A custom view runs from its begin record to its end record; one that does not
// (a source cut short) would carry records of other groups or substreams and
// is not written.
bool IsWholeView(const XlCustomView& view) {
    constexpr uint16_t kBegin = 0x01AA;
    constexpr uint16_t kEnd = 0x01AB;
    const uint32_t n = view.Count();
    if (n < 2 || view.Record(0)->RecordNumber() != kBegin || view.Record(n - 1)->RecordNumber() != kEnd) return false;
    for (uint32_t k = 1; k + 1 < n; ++k) {
        const uint16_t number = view.Record(k)->RecordNumber();
        if (number == kBof || number == kEof || number == kBegin || number == kEnd) return false;
    }
    return true;
}

void DropUnfinishedViews(XlCustomViewTable& table) {
    bool whole = true;
    for (uint32_t i = 0; i < table.ViewCount(); ++i) whole = whole && IsWholeView(*table.GetView(i));
    if (whole) return;
    // The table hands out its views only by index: the whole ones move into new
    // views, and the table is filled again with those.
    std::vector<std::unique_ptr<XlCustomView>> kept;
    for (uint32_t i = 0; i < table.ViewCount(); ++i) {
        XlCustomView* view = table.GetView(i);
        if (!IsWholeView(*view)) continue;
        auto copy = std::make_unique<XlCustomView>();
        while (view->Count() > 0) copy->Add(view->Records().Detach(0));
        kept.push_back(std::move(copy));
    }
    table.Clear();
    for (auto& view : kept) table.AddView(view.release());
}

// A conditional format is written with as many rules as were read for it. The
// group is read up to the first record of another kind, and one program puts
// such records among the rules: a format cut short there would announce rules
// that do not follow it, and one left with none is not written.
void MatchRuleCounts(XlConditionalFormatTable& table) {
    for (uint32_t i = 0; i < table.FormatCount(); ++i) {
        XlConditionalFormat* format = table.GetFormat(i);
        XlCondFmt* header = format->CondFmt();
        if (!header) continue;
        if (format->Count() == 0)
            format->SetCondFmt(nullptr);
        else if (header->ruleCount != format->Count())
            header->ruleCount = uint16_t(format->Count());
    }
}

class WorkbookSaver {
public:
    WorkbookSaver(XlBinaryWriter& writer, XlBinaryReader* reader, CWorkbook& workbook,
                  TL_Engine::iTLhFilter::iTLhFilterProgress* progress, const XlStreamEncryption* encryption)
        : m_writer(writer), m_reader(reader), m_workbook(workbook), m_progress(progress), m_encryption(encryption) {}

    void SaveWorkbook();
    // Per sheet in order, the edits whose drawing anchors the written sheet
    // still has to follow: set for the sheets rebuilt over a source sheet with
    // edits, null for the others (new sheets, sheets copied as they stand).
    const std::vector<const XlSheetEditLog*>& MovedAnchors() const { return m_movedAnchors; }

private:
    void SaveSheet(int index, bool active);
    int LoadedPosition(int sheet) const;

    // A collection of the source's group: made by the reader's object factory
    // (the save's own when the reader has none) and filled by the reader.
    template <class Collection>
    std::unique_ptr<Collection> ReadCarried(uint32_t type, void (XlBinaryReader::*read)(Collection*)) {
        XlObjectFactory* factory = m_reader->GetObjectFactory();
        std::unique_ptr<XlObject> object((factory ? factory : &m_factory)->CreateObject(type));
        auto* collection = dynamic_cast<Collection*>(object.get());
        if (!collection) throw CsException(CsError::MissingObject);
        object.release();
        std::unique_ptr<Collection> owned(collection);
        (m_reader->*read)(owned.get());
        return owned;
    }
    // A group carried over as the source holds it.
    template <class Collection>
    void CopyCollection(uint32_t type, void (XlBinaryReader::*read)(Collection*),
                        void (XlBinaryWriter::*write)(Collection*)) {
        std::unique_ptr<Collection> collection = ReadCarried(type, read);
        (m_writer.*write)(collection.get());
    }

    XlBinaryWriter& m_writer;
    XlBinaryReader* m_reader;
    CWorkbook& m_workbook;
    TL_Engine::iTLhFilter::iTLhFilterProgress* m_progress;
    const XlStreamEncryption* m_encryption;
    XlSaveMaps m_maps;
    XlObjectFactory m_factory;
    std::vector<const XlSheetEditLog*> m_movedAnchors;
};

int WorkbookSaver::LoadedPosition(int sheet) const {
    if (!m_reader) return -1;
    const int position = m_workbook.GetFileOrderIndex(m_workbook.GetSheet(sheet));
    const XlSheetInfoTable* sheets = m_reader->SheetTable();
    return sheets && position >= 0 && uint32_t(position) < sheets->Count() ? position : -1;
}

void WorkbookSaver::SaveWorkbook() {
    Report(m_progress, 0);
    XlColorTable colours;
    XlFontTable fonts;
    XlContentFormatTable formats;
    XlCellFormatTable cellFormats;
    BuildColorTable(m_workbook, colours, m_maps);
    BuildFontTable(m_workbook, fonts, m_maps);
    BuildFormatTable(m_workbook, formats, m_maps);
    {
        XlCellFormatTable sourceFormats;
        if (m_reader) m_reader->ReadCellFormatTable(&sourceFormats);
        BuildCellFormatTable(m_workbook, cellFormats, m_maps, m_reader ? &sourceFormats : nullptr);
    }

    XlDocumentInfo info;
    if (m_reader) m_reader->GetDocumentInfo(&info);
    m_writer.WriteDocumentInfo(&info);
    if (m_encryption) {
        // Straight after the BOF, where the reader looks for it; written as it
        // stands, the method's fields included.
        const std::vector<uint8_t>& payload = m_encryption->FilePass();
        auto* bytes = new uint8_t[payload.size()];
        std::copy(payload.begin(), payload.end(), bytes);
        XlGenericRecord record(XlHeader(kFilePass, int32_t(payload.size()), 9));
        record.SetData(bytes, uint32_t(payload.size()));
        record.Accept(*m_writer.Visitor());
    }
    if (m_reader) {
        XlFileProtection protection;
        m_reader->GetFileProtection(&protection);
        m_writer.WriteFileProtection(&protection);
    }

    XlDocumentProperties properties;
    if (m_reader) m_reader->GetDocumentProperties(&properties);
    UpdateDocumentProperties(m_workbook, properties);
    m_writer.WriteDocumentProperties(&properties);
    Report(m_progress, 5);

    if (m_reader) {
        // Structure and window protection with its password hash.
        XlDocumentProtection protection;
        m_reader->GetDocumentProtection(&protection);
        if (protection.structureProtected || protection.windowsProtected || protection.revisionsProtected ||
            protection.verifier || protection.revisionsVerifier)
            m_writer.WriteDocumentProtection(&protection);
    }

    if (!m_workbook.GetBookViews().empty()) {
        XlDocumentPresentationTable windows;
        if (m_reader) m_reader->ReadDocumentPresentations(&windows);
        UpdateDocumentPresentations(m_workbook, windows);
        m_writer.WriteDocumentPresentation(&windows);
    }

    m_writer.WriteFonts(&fonts);
    Report(m_progress, 10);
    m_writer.WriteFormats(&formats);
    Report(m_progress, 15);
    m_writer.WriteCellFormats(&cellFormats);
    Report(m_progress, 20);
    if (m_reader) {
        XlStyleTable styles;
        m_reader->ReadStyleTable(&styles);
        if (styles.Count() > 0) m_writer.WriteStyles(&styles);
        // The routing slip goes as the source holds it: the recipient record's
        // class writes its name's length without the name.
        const std::vector<RawRecord> routing = ReadGroupRecords(*m_reader, m_reader->Positions().routing, {0x00B8, 0x00B9});
        if (!routing.empty()) {
            m_writer.AdvanceToGroup(XlWriteGroup::Routing);
            WriteRawRecords(m_writer, routing);
        }
    }
    m_writer.WriteColors(&colours);
    Report(m_progress, 25);
    if (m_reader) {
        // Every pivot cache goes, also when a sheet's pivot tables are left out:
        // the tables name their cache by its place in this list, and a cache no
        // table uses is allowed.
        std::unique_ptr<XlPivotInfoTable> caches =
            ReadCarried(CarriedType::PivotInfoTable, &XlBinaryReader::ReadPivotInfos);
        m_writer.WritePivotInfo(caches.get());
        // The custom view windows go as the source holds them: their class
        // writes display flags the source does not have.
        const std::vector<RawRecord> views = ReadGroupRecords(*m_reader, m_reader->Positions().customViews, {0x01A9});
        if (!views.empty()) {
            m_writer.AdvanceToGroup(XlWriteGroup::CustomViewInfo);
            WriteRawRecords(m_writer, views);
        }
    }

    XlSheetInfoTable sheets;
    XlSheetInfoTable sourceSheets;
    if (m_reader) m_reader->GetSheetInfos(&sourceSheets);
    BuildSheetInfoTable(m_workbook, m_reader ? &sourceSheets : nullptr,
                        [this](int sheet) { return LoadedPosition(sheet); }, sheets);
    m_writer.WriteSheetInfoTable(&sheets);
    Report(m_progress, 30);

    if (XlLinkTable* links = m_workbook.GetLinkTableHolder()) m_writer.WriteLinks(links);
    Report(m_progress, 35);
    if (XlNameTable* names = m_workbook.GetNameTableHolder()) m_writer.WriteNames(names);
    if (m_reader) {
        // The workbook's header and footer pictures, then the drawing group with
        // the pictures of every sheet's drawings.
        m_writer.AdvanceToGroup(XlWriteGroup::DrawingGroup);
        WriteRawRecords(m_writer, ReadGroupRecords(*m_reader, m_reader->Positions().headerFooterPictures,
                                                   {kHeaderFooterPicture}));
        CopyDrawingRecords(m_writer, *m_reader);
    }

    {
        XlStringTable strings;
        BuildStringTable(m_workbook, strings, m_maps);
        m_writer.WriteStrings(&strings);
    }
    Report(m_progress, 40);

    const int n = m_workbook.GetSheetCount();
    m_movedAnchors.assign(size_t(n), nullptr);
    for (int i = 0; i < n; ++i) {
        SaveSheet(i, i == m_workbook.GetActiveSheet());
        Report(m_progress, unsigned(40 + 60 * (i + 1) / n));
    }
    Report(m_progress, 100);
}

void WorkbookSaver::SaveSheet(int index, bool active) {
    ISpreadSheet& sheet = *m_workbook.GetSheet(index);
    const int position = LoadedPosition(index);
    const bool fromSource = position >= 0;
    if (fromSource) {
        m_reader->SelectSubstream(position);
        // Chart sheets, macro sheets and modules are not the engine's: they go
        // back record for record.
        if (m_reader->SheetType(uint32_t(position)) != kWorksheet) {
            CopySheetSubstream(m_writer, *m_reader);
            return;
        }
    }
    // What is carried over stands at the source's cell addresses; rows and
    // columns inserted or deleted since loading move it, and what cannot be
    // moved is left out rather than put on other cells.
    const XlSheetEditLog* edits = fromSource ? XlSheetEditLog::Of(sheet) : nullptr;
    const bool moved = edits && !edits->IsEmpty();
    // Formulas carried over may refer to any sheet whose rows or columns moved.
    bool anyMoved = false;
    for (int i = 0; fromSource && i < m_workbook.GetSheetCount() && !anyMoved; ++i) {
        const XlSheetEditLog* log = XlSheetEditLog::Of(*m_workbook.GetSheet(i));
        anyMoved = log && !log->IsEmpty();
    }
    const XlSheetEditLog unchanged;
    const XlSheetEditLog& here = edits ? *edits : unchanged;
    if (moved) m_movedAnchors[size_t(index)] = edits;
    const XlSubstreamPositions positions = fromSource ? m_reader->SubstreamPositions() : XlSubstreamPositions();

    XlSheetInfo info;
    m_writer.WriteSheetInfo(&info, CountRowBlocks(sheet));

    XlCalculationProperties calculation;
    BuildCalculationProperties(m_workbook, calculation);
    m_writer.WriteCalculationProperties(&calculation);

    XlWorksheetProperties properties;
    {
        XlWorksheetProperties source;
        if (fromSource) m_reader->GetWorksheetProperties(&source);
        BuildWorksheetProperties(sheet, fromSource ? &source : nullptr, properties);
    }
    m_writer.WriteWorksheetProperties(&properties);

    if (fromSource) {
        XlPageProperties page;
        m_reader->GetPageProperties(&page);
        m_writer.WritePageProperties(&page);
        CopySheetBackground(m_writer, *m_reader);
        XlWorksheetProtection protection;
        m_reader->GetWorksheetProtection(&protection);
        m_writer.WriteWorksheetProtection(&protection);
        if (!moved)
            CopyCollection(CarriedType::RangeProtectionTable, &XlBinaryReader::ReadFeatures,
                           &XlBinaryWriter::WriteRangeProtection);
    }

    {
        XlColumnTable sourceColumns;
        if (fromSource) m_reader->ReadColumnTable(&sourceColumns);
        XlColumnTable columns;
        BuildColumnTable(sheet, m_maps, columns, fromSource ? &sourceColumns : nullptr);
        if (columns.Count() > 0) m_writer.WriteColumns(&columns);
    }

    if (fromSource && !moved) {
        // The sort keys and the scenarios name cells of the source.
        XlSortInfo sort;
        m_reader->GetSortInfo(&sort);
        m_writer.WriteSortInfo(&sort);
        CopyCollection(CarriedType::ScenarioTable, &XlBinaryReader::ReadScenarios, &XlBinaryWriter::WriteScenarios);
        // The filters stand right after the scenarios.
        std::unique_ptr<XlAutoFilterTable> filters =
            ReadCarried(CarriedType::AutoFilterTable, &XlBinaryReader::ReadAutoFilters);
        m_writer.WriteAutoFilters(filters.get());
    }

    XlCellTableInfo extent;
    if (BuildCellTableInfo(sheet, extent)) m_writer.WriteCellTableInfo(&extent);

    {
        XlRowBlock block;
        BuildRowBlocks(sheet, m_maps, block, [this](XlRowBlock& b) { m_writer.WriteRowBlock(&b); });
    }

    if (fromSource) {
        // The groups before the drawings are finished first, so that nothing
        // written from defaults follows the records copied as they are. Drawing
        // anchors are moved once the whole stream is written.
        m_writer.AdvanceToGroup(XlWriteGroup::GraphicsObjects);
        CopyDrawingRecords(m_writer, *m_reader);
        WriteRawRecords(m_writer, ReadGroupRecords(*m_reader, positions.headerFooterPictures, {kHeaderFooterPicture}));
        // Notes go as the source holds them: the note record's class leaves out
        // the byte that ends the record in the files of other programs.
        std::vector<RawRecord> notes = ReadGroupRecords(*m_reader, positions.notes, {0x001C});
        if (moved)
            notes.erase(std::remove_if(notes.begin(), notes.end(),
                                       [&](RawRecord& r) { return !MoveNote(*edits, r.payload); }),
                        notes.end());
        if (!notes.empty()) {
            m_writer.AdvanceToGroup(XlWriteGroup::Notes);
            WriteRawRecords(m_writer, notes);
        }
        if (!moved) {
            // A pivot table names cells of the source (its place, its source
            // range): an edited sheet goes without its pivot tables. They go as
            // the source holds them: the view extension's class drops its
            // shown-items count.
            const std::vector<RawRecord> pivot = ReadPivotTableRecords(*m_reader, positions.pivotTables);
            if (!pivot.empty()) {
                m_writer.AdvanceToGroup(XlWriteGroup::PivotTables);
                WriteRawRecords(m_writer, pivot);
            }
            const std::vector<RawRecord> consolidation =
                ReadGroupRecords(*m_reader, positions.consolidation, {0x0050, 0x0051, 0x0052, 0x01B5});
            if (!consolidation.empty()) {
                m_writer.AdvanceToGroup(XlWriteGroup::DataConsolidation);
                WriteRawRecords(m_writer, consolidation);
            }
        }
    }

    {
        XlSheetPresentationTable views;
        if (fromSource) m_reader->ReadSheetPresentations(&views);
        UpdateSheetPresentation(sheet, active, views);
        m_writer.WriteSheetPresentation(&views);
    }

    // Custom views keep selections and panes at the source's cells.
    if (fromSource && !moved) {
        std::unique_ptr<XlCustomViewTable> views =
            ReadCarried(CarriedType::CustomViewTable, &XlBinaryReader::ReadCustomViews);
        DropUnfinishedViews(*views);
        if (views->ViewCount() > 0) m_writer.WriteCustomViews(views.get());
    }

    {
        XlMergeTable merges;
        if (BuildMergeTable(sheet, merges)) m_writer.WriteMergedCells(&merges);
    }

    if (fromSource) {
        if (!moved && positions.phonetic >= 0) {
            std::unique_ptr<XlPhoneticTable> phonetic =
                ReadCarried(CarriedType::PhoneticTable, &XlBinaryReader::ReadPhoneticTable);
            m_writer.WritePhonetic(phonetic.get());
        }
        const XlFormulaShift shift = [&](std::vector<uint8_t>& tokens) {
            return ShiftFormulaTokens(m_workbook, sheet, tokens);
        };
        std::unique_ptr<XlConditionalFormatTable> conditional =
            ReadCarried(CarriedType::ConditionalFormatTable, &XlBinaryReader::ReadConditionalFormats);
        if (anyMoved) MoveConditionalFormats(here, *conditional, shift);
        MatchRuleCounts(*conditional);
        m_writer.WriteConditionalFormats(conditional.get());

        std::unique_ptr<XlHyperlinkTable> links = ReadCarried(CarriedType::HyperlinkTable, &XlBinaryReader::ReadHyperlinks);
        if (moved) MoveHyperlinks(*edits, *links);
        m_writer.WriteHyperlinks(links.get());

        std::unique_ptr<XlDataValidityTable> validations =
            ReadCarried(CarriedType::DataValidityTable, &XlBinaryReader::ReadDataValidations);
        if (anyMoved) MoveDataValidations(here, *validations, shift);
        // Announcing the validations written after it, also when a record of
        // another kind among them ended the group early.
        if (XlDVal* head = validations->DVal()) head->dvCount = int32_t(validations->Count());
        m_writer.WriteDataValidity(validations.get());
    }
}

// The written file as the library's entry copy sees it: its root storage, no
// drawings.
class WrittenFile : public OcBinaryReader {
public:
    explicit WrittenFile(SsrwOORootStorage& root) : m_root(root) {}
    SsrwOORootStorage* GetRootStorage() override { return &m_root; }
    OcEshObjectFactory* GetEshObjectFactory() override { return nullptr; }
    OcEshReader* GetEshReader() override { return nullptr; }
    OcEshReader* CreateEshReader() override { return nullptr; }

private:
    SsrwOORootStorage& m_root;
};

// The output as the library's entry copy fills it.
class OutputFile : public OcBinaryWriter {
public:
    explicit OutputFile(SsrwOORootStorage& root) : m_root(root) {}
    void WriteFormatHeader() override {}
    void WriteFormatTrailer() override {}
    SsrwOORootStorage* GetOutputRoot() override { return &m_root; }

private:
    SsrwOORootStorage& m_root;
};

// The whole file behind an open handle, copied to path.
void CopyOpenFile(void* from, const std::string& path) {
    if (FileOps_fseek(from, 0, 0) != 0) throw CsException(CsError::CannotOpen);
    void* to = FileOps_fopen(path.c_str(), "wb");
    if (!to) throw CsException(CsError::CannotOpen);
    FileCloser closer{to};
    std::vector<uint8_t> chunk(1 << 16);
    for (;;) {
        const size_t n = FileOps_fread(chunk.data(), 1, chunk.size(), from);
        if (n == 0) break;
        if (FileOps_fwrite(chunk.data(), 1, n, to) != n) throw CsException(SSRW_IO);
    }
    closer.file = nullptr;
    if (FileOps_fclose(to) != 0) throw CsException(SSRW_IO);
}

std::vector<uint8_t> ReadWorkbookStream(const std::string& path) {
    void* file = FileOps_fopen(path.c_str(), "rb");
    if (!file) throw CsException(CsError::CannotOpen);
    FileCloser closer{file};
    SsrwOORootStorage root;
    root.Open(file, SSRW_READ);
    std::vector<uint8_t> bytes;
    {
        std::unique_ptr<SsrwOOStorageStream> stream(root.OpenStream(u"Workbook"));
        std::unique_ptr<SsrwOOStatInfo> stat(stream->GetStat());
        const uint32_t size = stat ? stat->GetSize() : 0;
        bytes.resize(size);
        uint32_t n = size;
        if (size) stream->Read(bytes.data(), n);
        if (n != size) throw CsException(SSRW_IO);
        stream->Close(true);
    }
    root.Close(true);
    return bytes;
}

// The drawing data of one sheet substream: the payloads of its drawing records
// and their continuations, in order, as pieces of the stream.
struct Piece {
    size_t start;
    size_t size;
};

class DrawingData {
public:
    DrawingData(std::vector<uint8_t>& stream, std::vector<Piece> pieces) : m_stream(stream), m_pieces(std::move(pieces)) {
        for (const Piece& p : m_pieces) m_size += p.size;
    }
    size_t Size() const { return m_size; }
    // The stream position of logical byte i (i below the size).
    uint8_t& At(size_t i) {
        for (const Piece& p : m_pieces) {
            if (i < p.size) return m_stream[p.start + i];
            i -= p.size;
        }
        throw CsException(kMalformed);
    }
    uint32_t U16(size_t i) { return uint32_t(At(i)) | uint32_t(At(i + 1)) << 8; }
    uint32_t U32(size_t i) { return U16(i) | U16(i + 2) << 16; }
    void SetU16(size_t i, uint32_t v) {
        At(i) = uint8_t(v);
        At(i + 1) = uint8_t(v >> 8);
    }

private:
    std::vector<uint8_t>& m_stream;
    std::vector<Piece> m_pieces;
    size_t m_size = 0;
};

// Every client anchor (the cells a shape spans) in the drawing data of the
// sheet substream at position, moved by the sheet's edits.
void MoveDrawingAnchors(std::vector<uint8_t>& stream, size_t position, const XlSheetEditLog& edits) {
    constexpr uint16_t kMsoDrawing = 0x00EC;
    constexpr uint16_t kContinue = 0x003C;
    constexpr uint16_t kClientAnchor = 0xF010;
    std::vector<Piece> pieces;
    int depth = 0;
    bool inDrawing = false;
    for (size_t at = position; at + 4 <= stream.size();) {
        const uint16_t number = ChReadUInt16LE(stream.data() + at);
        const size_t length = ChReadUInt16LE(stream.data() + at + 2);
        const size_t end = std::min(at + 4 + length, stream.size());
        if (number == kBof && at != position) ++depth;
        if (number == kEof && depth-- == 0) break;
        const bool drawing = depth == 0 && (number == kMsoDrawing || (number == kContinue && inDrawing));
        if (drawing) pieces.push_back(Piece{at + 4, end - at - 4});
        inDrawing = drawing;
        at = end;
    }
    DrawingData data(stream, std::move(pieces));
    // Containers are entered, atoms passed over; the walk ends where a header
    // would not fit.
    for (size_t p = 0; p + 8 <= data.Size();) {
        const uint32_t versionInstance = data.U16(p);
        const uint32_t type = data.U16(p + 2);
        const uint32_t length = data.U32(p + 4);
        if ((versionInstance & 0x0F) == 0x0F) {
            p += 8;
            continue;
        }
        if (type == kClientAnchor && length >= 18 && p + 8 + 18 <= data.Size()) {
            const size_t a = p + 8;
            int32_t left = int32_t(data.U16(a + 2)), top = int32_t(data.U16(a + 6));
            int32_t right = int32_t(data.U16(a + 10)), bottom = int32_t(data.U16(a + 14));
            edits.MapAnchor(top, left, bottom, right);
            data.SetU16(a + 2, uint32_t(left));
            data.SetU16(a + 6, uint32_t(top));
            data.SetU16(a + 10, uint32_t(right));
            data.SetU16(a + 14, uint32_t(bottom));
        }
        if (length > data.Size() - p - 8) break;
        p += 8 + length;
    }
}

// The sheet positions the BoundSheet8 records of a written stream give, in order.
std::vector<size_t> SheetPositions(const std::vector<uint8_t>& stream) {
    constexpr uint16_t kBoundSheet = 0x0085;
    std::vector<size_t> positions;
    for (size_t at = 0; at + 4 <= stream.size();) {
        const uint16_t number = ChReadUInt16LE(stream.data() + at);
        const size_t length = ChReadUInt16LE(stream.data() + at + 2);
        if (number == kBoundSheet && length >= 4 && at + 8 <= stream.size())
            positions.push_back(ChReadUInt32LE(stream.data() + at + 4));
        if (number == kEof) break;
        at += 4 + length;
    }
    return positions;
}

// A workbook both encrypted and reserved for writing has its WRITEPROT between
// the BOF and the FILEPASS. The stream is encrypted with the FILEPASS straight
// after the BOF; the empty WRITEPROT behind it then moves in front of it: no
// byte of either is encrypted, and every record after them stays in place.
void WriteProtectFirst(std::vector<uint8_t>& stream) {
    constexpr uint16_t kWriteProtect = 0x0086;
    if (stream.size() < 4) return;
    const size_t filePass = 4 + size_t(ChReadUInt16LE(stream.data() + 2));
    if (filePass + 4 > stream.size() || ChReadUInt16LE(stream.data() + filePass) != kFilePass) return;
    const size_t writeProtect = filePass + 4 + size_t(ChReadUInt16LE(stream.data() + filePass + 2));
    if (writeProtect + 4 > stream.size() || ChReadUInt16LE(stream.data() + writeProtect) != kWriteProtect ||
        ChReadUInt16LE(stream.data() + writeProtect + 2) != 0)
        return;
    std::rotate(stream.begin() + long(filePass), stream.begin() + long(writeProtect),
                stream.begin() + long(writeProtect + 4));
}

// The output compound file: the written workbook stream (its drawings moved by
// the sheets' edits, encrypted when asked) and every other entry of the written
// file, which holds those of the source.
void AssembleOutput(void* output, const std::string& written, const XlStreamEncryption* encryption,
                    const std::vector<const XlSheetEditLog*>* moved) {
    std::vector<uint8_t> workbook = ReadWorkbookStream(written);
    if (moved) {
        const std::vector<size_t> positions = SheetPositions(workbook);
        for (size_t i = 0; i < positions.size() && i < moved->size(); ++i)
            if ((*moved)[i] && positions[i] < workbook.size()) MoveDrawingAnchors(workbook, positions[i], *(*moved)[i]);
    }
    if (encryption) {
        encryption->EncryptStream(workbook);
        WriteProtectFirst(workbook);
    }
    if (FileOps_fseek(output, 0, 0) != 0) throw CsException(SSRW_IO);
    SsrwOORootStorage root;
    root.Create(output);
    uint32_t length = uint32_t(workbook.size());
    root.PutStream(u"Workbook", workbook.data(), length);
    {
        void* file = FileOps_fopen(written.c_str(), "rb");
        if (!file) throw CsException(CsError::CannotOpen);
        FileCloser closer{file};
        SsrwOORootStorage from;
        from.Open(file, SSRW_READ);
        WrittenFile source(from);
        OutputFile target(root);
        static const char16_t* const kSkip[] = {u"Workbook", nullptr};
        target.CopyStorageEntries(kSkip, source);
        from.Close(true);
    }
    root.Close(false);
}

}  // namespace

void TLhFilter::SaveWithSource(void* output, void* source, CWorkbook& workbook, iTLhFilterProgress* progress) {
    if (!output) throw CsException(CsError::MissingObject);

    // The source is opened again before anything is written: what the engine
    // does not hold (drawings, charts, comments, protection) is only there, so a
    // source that no longer opens fails the save instead of losing it. It is
    // read from a copy of its own, so the caller's handle is left as it was.
    TemporaryFile sourceCopy;
    std::unique_ptr<XlBinaryCopyingReader> reader;
    std::unique_ptr<XlStreamEncryption> encryption;
    if (source) {
        CopyOpenFile(source, sourceCopy.Utf8());
        reader = std::make_unique<XlBinaryCopyingReader>();
        const std::u16string password(GetPassword().begin(), GetPassword().end());
        if (reader->Open(sourceCopy.Utf8(), password) != 0) throw CsException(kCannotOpen);
        const std::vector<uint8_t> filePass = ReadSourceFilePass(*reader);
        if (!filePass.empty()) encryption = std::make_unique<XlStreamEncryption>(filePass, password);
    }

    TemporaryFile written;
    // The edits of the sheets whose drawings came from the source, by position.
    std::vector<const XlSheetEditLog*> moved;
    {
        XlBinaryCopyingWriter writer;
        writer.Create(written.Utf8());
        // The summary streams, the macro storage, the pivot caches' records and
        // every other entry of the source.
        if (reader) writer.CopyStorageExceptWorkbook(*reader);
        WorkbookSaver saver(writer, reader.get(), workbook, progress, encryption.get());
        saver.SaveWorkbook();
        writer.Close();
        moved = saver.MovedAnchors();
    }
    if (reader) reader->Close();
    AssembleOutput(output, written.Utf8(), encryption.get(), &moved);
    // The sheets' order and edits stay as they are: the caller makes the
    // output the next save's source (ForgetSourceEdits) only once it has put
    // the file in place, and a save that does not get there leaves them for
    // the next one over the same source.
}

void TLhFilter::Save(void* output, CWorkbook& workbook, iTLhFilterProgress* progress) {
    SaveWithSource(output, nullptr, workbook, progress);
}

}  // namespace VRN::XlsFilter
