// Opening a BIFF8 workbook: the compound file and its "Workbook" stream, the
// globals BOF, the one scan over the workbook globals, and the password check
// with the decryption set-up that a FilePass record asks for.
#include "sheet/xls/XlBinaryReader.h"

#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "base/cfb/SsrwDecrypt.h"
#include "base/cfb/SsrwLib.h"
#include "RXF_officecommon/src/officeart/EshOcServices.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/crypto/CryptoWipe.h"
#include "base/crypto/PasswordVerifier.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "sheet/xls/XlRecordNumbers.h"

namespace {

namespace Rec = XlRecordNumber;

// The legacy methods count each UTF-16 unit as one byte: its low byte, or its
// high byte when the low one is zero.
uint8_t NarrowUnit(char16_t unit) {
    const uint16_t u = uint16_t(unit);
    return uint8_t((u & 0xFF) ? (u & 0xFF) : (u >> 8));
}

constexpr size_t kXorMaxLength = 15;

uint8_t RotateLeft2(uint8_t b) { return uint8_t((b << 2) | (b >> 6)); }

// Whether the root holds a stream of that name; a storage of the name does not count.
bool HoldsStream(SsrwOORootStorage& root, const char16_t* name) {
    int32_t count = 0;
    std::unique_ptr<SsrwOOStatInfo[]> entries(root.Enumerate(count));
    const std::u16string wanted(name);
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].IsStream() && wanted == entries[i].GetNameUtf16()) return true;
    return false;
}

}  // namespace

XlBinaryReader::XlBinaryReader() = default;

XlBinaryReader::XlBinaryReader(XlObjectFactory* factory) : m_objectFactory(factory) {
    if (!factory) throw CsException(CsError::MissingObject);
    XlEshObjectFactory* drawing = factory->GetEshObjectFactory();
    SetTarget(drawing);
    SetDrawingObjectFactory(drawing);
}

XlBinaryReader::~XlBinaryReader() { Close(); }

bool XlBinaryReader::IsOpen() const { return m_storage != nullptr; }

void XlBinaryReader::ResetWorkbookState() {
    m_positions = XlGlobalsPositions();
    m_documentInfo.Reset();
    m_documentProperties.Reset();
    m_documentProtection.Reset();
    m_fileProtection.Reset();
    m_globalsVersion = 9;
}

int32_t XlBinaryReader::Open(const std::string& path, const std::u16string& password) {
    if (m_storage) throw CsException(XlReaderError::AlreadyOpen);
    ResetWorkbookState();
    m_file = FileOps_fopen(path.c_str(), "rb");
    if (!m_file) throw CsException(CsError::CannotOpen);
    m_ownsFile = true;
    return OpenStorage(password);
}

int32_t XlBinaryReader::Open(void* file, const std::u16string& password) {
    if (m_storage) throw CsException(XlReaderError::AlreadyOpen);
    if (!file) throw CsException(CsError::MissingObject);
    ResetWorkbookState();
    m_file = file;
    m_ownsFile = false;
    return OpenStorage(password);
}

int32_t XlBinaryReader::OpenStorage(const std::u16string& password) {
    m_storage = std::make_unique<SsrwOORootStorage>();
    m_storage->Open(m_file, SSRW_READ);
    if (!HoldsStream(*m_storage, u"Workbook")) throw CsException(XlReaderError::NoWorkbookStream);
    m_stream = std::make_unique<XlWorkbookStream>(m_storage->OpenStream(u"Workbook"));
    m_parser.reset(CreateParserVisitor());
    m_parser->SetSkipGeneric(false);

    m_stream->Seek(0, 0);
    if (m_stream->Remaining() < 4) throw CsException(XlReaderError::NoWorkbookStream);
    XlHeader header;
    m_parser->ReadHeader(header, XlVersion::Biff2);
    if (header.recordNumber != Rec::Bof) throw CsException(XlReaderError::NoWorkbookStream);
    {
        XlBof bof(header);
        bof.Accept(*m_parser);
        m_globalsVersion = bof.Version();
        CopyHistory(bof);
    }
    const int32_t result = ScanWorkbookGlobals(password);
    m_stream->Seek(0, 0);
    if (m_globalsVersion != XlVersion::Biff8) throw CsException(XlReaderError::NotBiff8);
    return result;
}

XlParserVisitor* XlBinaryReader::CreateParserVisitor() { return new XlParserVisitor(m_stream.get()); }

void XlBinaryReader::CopyHistory(const XlBof& bof) {
    m_documentInfo.build = bof.build;
    m_documentInfo.year = bof.year;
    m_documentInfo.lowestVersion = bof.lowestVersion;
    const uint32_t f = bof.flags;
    m_documentInfo.windows = f & 0x01;
    m_documentInfo.risc = f & 0x02;
    m_documentInfo.beta = f & 0x04;
    m_documentInfo.anyWindows = f & 0x08;
    m_documentInfo.anyMac = f & 0x10;
    m_documentInfo.anyBeta = f & 0x20;
    m_documentInfo.anyRisc = f & 0x100;
    m_documentInfo.optionBit6 = f & 0x40;
}

void XlBinaryReader::Close() {
    ResetDrawingReader();
    ResetSubstreamState();
    m_parser.reset();
    m_strings.reset();
    m_sheets.reset();
    m_stream.reset();
    if (m_storage) m_storage->Close(true);
    m_storage.reset();
    if (m_file && m_ownsFile) FileOps_fclose(m_file);
    m_file = nullptr;
    m_ownsFile = false;
    ResetWorkbookState();
}

uint32_t XlBinaryReader::SheetCount() const {
    if (!m_sheets) throw CsException(XlReaderError::NoSheetTable);
    return m_sheets->Count();
}

int32_t XlBinaryReader::SheetType(uint32_t index) const {
    if (!m_sheets) throw CsException(XlReaderError::NoSheetTable);
    return m_sheets->GetSheetType(index);
}

void XlBinaryReader::SheetNames(ChVector<OcText*>& names) const {
    if (!m_sheets) throw CsException(XlReaderError::NoSheetTable);
    m_sheets->GetSheetNames(names);
}

bool XlBinaryReader::IsDrawingContinuation(uint16_t number) {
    return number == Rec::Continue || number == Rec::MsoDrawingGroup || number == Rec::HfPicture;
}

int32_t XlBinaryReader::ScanWorkbookGlobals(const std::u16string& password) {
    m_stream->Seek(0, 0);
    XlHeader header(Rec::Bof, 0, m_globalsVersion);
    m_parser->SkipToNextKind(header);
    for (;;) {
        const uint16_t number = header.recordNumber;
        if (number == Rec::Eof) return 0;
        const int32_t here = int32_t(m_stream->Tell());
        auto eachRun = [here](int32_t& entry) { entry = here; };
        auto first = [here](int32_t& entry) {
            if (entry == -1) entry = here;
        };
        switch (number) {
            case Rec::Font: eachRun(m_positions.fonts); break;
            case Rec::Format:
            case Rec::OldFormat: eachRun(m_positions.formats); break;
            case Rec::Xf:
            case Rec::OldXf: eachRun(m_positions.cellFormats); break;
            case Rec::SupBook:
                if (m_positions.externalBooks == -1) m_positions.secondLinkCursor = here;
                first(m_positions.externalBooks);
                break;
            case Rec::Lbl:
            case Rec::OldLbl: eachRun(m_positions.names); break;
            case Rec::Palette: eachRun(m_positions.palette); break;
            case Rec::Style: eachRun(m_positions.styles); break;
            case Rec::DocRoute: eachRun(m_positions.routing); break;
            case Rec::SxStreamId: first(m_positions.pivotCaches); break;
            case Rec::MsoDrawingGroup: first(m_positions.drawingGroup); break;
            case Rec::HfPicture: first(m_positions.headerFooterPictures); break;
            case Rec::InterfaceHdr: eachRun(m_positions.interface); break;
            case Rec::Window1: first(m_positions.windows); break;
            case Rec::UserBView: eachRun(m_positions.customViews); break;
            case Rec::Bof: {
                XlBof bof(header);
                m_parser->SkipHeader();
                bof.Accept(*m_parser);
                CopyHistory(bof);
                break;
            }
            case Rec::Date1904: {
                Xl1904 record(header);
                m_parser->SkipHeader();
                record.Accept(*m_parser);
                m_documentProperties.SetDateBase(record.GetUses1904() ? 1904 : 1900);
                break;
            }
            case Rec::CodePage: {
                XlCodePage record(header);
                m_parser->SkipHeader();
                record.Accept(*m_parser);
                m_documentProperties.SetCodePage(record.GetCodePage());
                break;
            }
            case Rec::Country: {
                XlCountry record(header);
                m_parser->SkipHeader();
                record.Accept(*m_parser);
                m_documentProperties.country = record.GetDefaultCountry();
                break;
            }
            case Rec::FilePass: {
                const int32_t result = CheckPassword(header, password);
                if (result != 0) return result;
                break;
            }
            case Rec::BoundSheet: {
                if (!m_sheets) m_sheets = std::make_unique<XlSheetInfoTable>();
                m_parser->SkipHeader();
                while (header.recordNumber == Rec::BoundSheet) {
                    auto sheet = std::make_unique<XlBoundSheet>(header);
                    sheet->Accept(*m_parser);
                    m_sheets->Add(sheet.release());
                    m_parser->ReadHeader(header, m_globalsVersion);
                }
                m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
                header.recordNumber = Rec::BoundSheet;
                break;
            }
            case Rec::Sst: ReadSharedStrings(header); break;
            case Rec::Precision:
                m_documentProperties.fullPrecision = ReadNow<XlPrecision>(header)->GetFullPrecision();
                break;
            case Rec::Protect:
                m_documentProtection.structureProtected = ReadNow<XlProtect>(header)->GetProtected();
                break;
            case Rec::WinProtect:
                m_documentProtection.windowsProtected = ReadNow<XlWindowProtect>(header)->GetWindowsProtected();
                break;
            case Rec::Prot4Rev:
                m_documentProtection.revisionsProtected = ReadNow<XlProt4Rev>(header)->GetRevisionsProtected();
                break;
            case Rec::Password: m_documentProtection.verifier = ReadNow<XlPassword>(header)->GetVerifier(); break;
            case Rec::Prot4RevPass:
                m_documentProtection.revisionsVerifier = ReadNow<XlProt4RevPass>(header)->GetVerifier();
                break;
            case Rec::FileSharing: {
                XlFileSharing record(header);
                m_parser->SkipHeader();
                record.Accept(*m_parser);
                m_fileProtection.readOnlyRecommended = record.readOnlyRecommended;
                m_fileProtection.verifier = record.verifier;
                if (record.UserName()) m_fileProtection.reservingUser = record.UserName()->Text();
                break;
            }
            case Rec::WriteAccess: {
                XlWriteAccess record(header);
                m_parser->SkipHeader();
                record.Accept(*m_parser);
                if (record.UserName()) m_fileProtection.lastUser = record.UserName()->Text();
                break;
            }
            case Rec::WriteProtect: m_fileProtection.writeProtected = true; break;
            case Rec::HideObj:
                m_documentProperties.displayMode = ReadNow<XlHideObj>(header)->GetDisplayMode();
                break;
            case Rec::ObProj: m_documentProperties.hasVbaProject = true; break;
            case Rec::BookBool: {
                XlBookBool record(header);
                m_parser->SkipHeader();
                record.Accept(*m_parser);
                m_documentProperties.noSaveExternalValues = record.GetNoSaveExternalValues();
                m_documentProperties.hasEnvelope = record.GetHasEnvelope();
                m_documentProperties.envelopeVisible = record.GetEnvelopeVisible();
                m_documentProperties.envelopeInitDone = record.GetEnvelopeInitDone();
                m_documentProperties.updateLinks = record.GetUpdateLinks();
                m_documentProperties.hideBorderUnselectedLists = record.GetHideBorderUnselLists();
                break;
            }
            case Rec::RrTabId: {
                XlTabId record(header);
                m_parser->SkipHeader();
                record.Accept(*m_parser);
                const uint16_t n = record.Count();
                uint16_t* ids = new uint16_t[n ? n : 1];
                std::copy(record.Ids(), record.Ids() + n, ids);
                m_documentProperties.SetSheetIds(ids, n);
                break;
            }
            case Rec::UsesElfs: m_documentProperties.usesElfs = ReadNow<XlUsesElfs>(header)->GetUsesElfs(); break;
            case Rec::RefreshAll:
                m_documentProperties.refreshAll = ReadNow<XlRefreshAll>(header)->GetRefreshAll();
                break;
            case Rec::RecalcId: m_documentProperties.engineId = ReadNow<XlRecalcID>(header)->GetEngineId(); break;
            case Rec::CodeName: {
                XlCodeName record(header);
                m_parser->SkipHeader();
                record.Accept(*m_parser);
                if (record.Name()) m_documentProperties.codeName = record.Name()->Text();
                break;
            }
            case Rec::Excel9File: m_documentProperties.excel9 = true; break;
            default: break;
        }
        m_parser->SkipToNextKind(header);
    }
}

template <class R>
std::unique_ptr<R> XlBinaryReader::ReadNow(const XlHeader& header) {
    auto record = std::make_unique<R>(header);
    m_parser->SkipHeader();
    record->Accept(*m_parser);
    return record;
}

void XlBinaryReader::ReadSharedStrings(XlHeader& header) {
    m_strings = std::make_unique<XlStringExtractor>();
    XlSst sst(header);
    m_parser->SkipHeader();
    sst.Accept(*m_parser);
    // Without an EXTSST the strings are found by counting, and the record after
    // the table is left for the scan.
    XlHeader next;
    m_parser->PeekHeader(next, m_globalsVersion);
    if (next.recordNumber != Rec::ExtSst) {
        m_strings->Init(m_stream.get(), &sst, nullptr);
        return;
    }
    m_parser->ReadHeader(next, m_globalsVersion);
    XlExtSst ext(next);
    ext.Accept(*m_parser);
    m_strings->Init(m_stream.get(), &sst, &ext);
}

// --- passwords ----------------------------------------------------------------------

uint16_t XlBinaryReader::CreateXorVerifier(const std::u16string& password) {
    if (password.size() > kXorMaxLength) return 0;
    return uint16_t(ComputePasswordVerifier(password.data(), password.size()) & 0xFFFF);
}

uint16_t XlBinaryReader::CreateXorKey(const std::u16string& password) {
    if (password.size() > kXorMaxLength) return 0;
    return uint16_t(ComputePasswordVerifier(password.data(), password.size()) >> 16);
}

void XlBinaryReader::CreateXorArray(const std::u16string& password, uint8_t out[16]) {
    static const uint8_t kPad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                     0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
    const size_t n = std::min<size_t>(password.size(), 16);
    for (size_t i = 0; i < n; ++i) out[i] = NarrowUnit(password[i]);
    for (size_t i = n; i < 16; ++i) out[i] = kPad[i - n];
    const uint16_t key = CreateXorKey(password);
    for (size_t i = 0; i < 16; i += 2) {
        out[i] = RotateLeft2(uint8_t(out[i] ^ (key & 0xFF)));
        out[i + 1] = RotateLeft2(uint8_t(out[i + 1] ^ (key >> 8)));
    }
}

int32_t XlBinaryReader::CheckPassword(const XlHeader& header, const std::u16string& password) {
    if (password.empty()) return kNoPassword;
    XlFilePass fields(header);
    m_parser->SkipHeader();
    fields.Accept(*m_parser);
    if (fields.encryptionType == 1) {
        // RC4 hashes the password's UTF-16 units as they are.
        const size_t n = std::min(password.size(), kMaxPasswordLength);
        if (fields.hashLength == 20) {
            uint8_t key[kRc4KeyMaterialSize];
            const int rc = VerifyRc4CryptoApiPassword(fields.salt, fields.encryptedVerifier,
                                                      fields.encryptedVerifierHash, password.data(), n, key);
            if (rc == 0) m_stream->SetDecryptionKey(key, SsrwDecryptState::kRc4Counter, kRc4VariantSha1);
            CryptoWipe(key, sizeof key);
            return rc == 0 ? 0 : kWrongPassword;
        }
        uint8_t key[16] = {};
        const int rc = VerifyRc4Password(fields.salt, fields.encryptedVerifier, fields.encryptedVerifierHash,
                                         password.data(), n, key);
        if (rc == 0) m_stream->SetDecryptionKey(key, SsrwDecryptState::kRc4Counter, 0);
        CryptoWipe(key, sizeof key);
        return rc == 0 ? 0 : kWrongPassword;
    }
    if (fields.encryptionType == 0) {
        if (CreateXorVerifier(password) != fields.xorVerifier) return kWrongPassword;
        if (CreateXorKey(password) != fields.xorKey) return kWrongPassword;
        uint8_t array[16];
        CreateXorArray(password, array);
        m_stream->SetDecryptionKey(array, SsrwDecryptState::kXorRotate, 0);
        CryptoWipe(array, sizeof array);
        return 0;
    }
    throw CsException(XlReaderError::UnknownEncryption);
}

// --- sheets ------------------------------------------------------------------------------

void XlBinaryReader::ResetSubstreamState() {
    m_index.reset();
    m_multi.reset();
    m_multiCursor = -1;
    ClearPendingCells();
    m_sheetProperties.Reset();
    m_sheetProtection.Reset();
    m_sort.Reset();
    m_calculation.Reset();
    m_substream.Reset();
    m_selected = -1;
    m_positions.windows = -1;
    m_firstRowPosition = -1;
    m_rowBlockPosition = -1;
    m_rowBlockCount = 0;
    m_substreamPositions = XlSubstreamPositions();
}

void XlBinaryReader::SelectSubstream(int32_t index) {
    if (index == m_selected && index >= 0) return;
    ResetSubstreamState();
    if (!m_sheets) throw CsException(XlReaderError::NoSheetTable);
    if (index < 0) throw CsException(CsError::IndexOutOfRange);
    m_stream->Seek(m_sheets->GetSheetPosition(uint32_t(index)), 0);
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    {
        XlBof bof(header);
        bof.Accept(*m_parser);
        m_substream.sheetInfo.substreamType = bof.substreamType;
        m_substreamVersion = bof.Version();
        if (m_substreamVersion != XlVersion::Biff8) throw CsException(XlReaderError::NotBiff8);
    }
    m_substreamType = m_sheets->GetSheetType(uint32_t(index));
    switch (m_substreamType) {
        case 0:
        case 1:
        case 6:
            m_substream.sheetInfo.streamPosition = m_sheets->GetSheetPosition(uint32_t(index));
            ScanSubstream();
            break;
        case 2: ReadChartSheet(); break;
        default: throw CsException(CsError::NotSupported);
    }
    m_selected = index;
}

void XlBinaryReader::ScanSubstream() {
    m_stream->Seek(m_substream.sheetInfo.streamPosition, 0);
    XlHeader header(Rec::Bof, 0, m_substreamVersion);
    m_parser->SkipToNextKind(header);
    for (;;) {
        if (header.recordNumber == Rec::Eof) return;
        if (header.recordNumber == 0x01AA) {
            // Custom views: one position, every view passed over up to its end.
            m_substreamPositions.customViews = int32_t(m_stream->Tell());
            // A view the end of the sheet cuts short ends there.
            while (header.recordNumber == 0x01AA) {
                while (header.recordNumber != 0x01AB && header.recordNumber != Rec::Eof)
                    m_parser->SkipToNextKind(header);
                if (header.recordNumber == Rec::Eof) break;
                m_parser->SkipToNextKind(header);
            }
            continue;
        }
        ReadSubstreamRecord(header);
        m_parser->SkipToNextKind(header);
    }
}

void XlBinaryReader::ReadSubstreamRecord(XlHeader& header) {
    const int32_t here = int32_t(m_stream->Tell());
    auto eachRun = [here](int32_t& entry) { entry = here; };
    auto first = [here](int32_t& entry) {
        if (entry == -1) entry = here;
    };
    XlSubstreamPositions& p = m_substreamPositions;
    XlPageProperties& page = m_substream.pageProperties;
    // Cells a writer put down without Row records start the cell table
    // themselves.
    if (Rec::IsCellRecord(header.recordNumber) && m_rowBlockPosition == -1)
        m_rowBlockPosition = m_firstRowPosition = here;
    switch (header.recordNumber) {
        case 0x007D: eachRun(p.columns); break;
        case 0x023E:
        case 0x003E: first(p.windows); break;
        case 0x001C: eachRun(p.notes); break;
        case 0x00B0: first(p.pivotTables); break;
        case 0x00E9: eachRun(p.background); break;
        case 0x01B2: first(p.dataValidation); break;
        case 0x0050: first(p.consolidation); break;
        case 0x0868: first(p.features); break;
        case 0x00AE: first(p.scenarios); break;
        case 0x01B8: first(p.hyperlinks); break;
        case 0x01B0: first(p.conditionalFormats); break;
        case 0x00E5: eachRun(p.mergedCells); break;
        case 0x00EF: eachRun(p.phonetic); break;
        case 0x009B:
        case 0x009D: first(p.autoFilter); break;
        case 0x00ED: first(p.drawingSelection); break;
        case 0x0866: first(p.headerFooterPictures); break;
        case 0x0872: first(p.tables); break;
        case 0x0208:
            if (m_rowBlockPosition == -1) m_rowBlockPosition = m_firstRowPosition = here;
            break;

        case 0x00EC: first(m_substream.firstDrawingPosition); break;
        case Rec::Bof: {
            // An embedded substream is passed over up to its own EOF.
            XlBof bof(header);
            m_parser->SkipHeader();
            bof.Accept(*m_parser);
            m_stream->Seek(here, 0);
            if (bof.substreamType == XlSubstreamType::Chart && ReadEmbeddedChart(here)) break;
            while (header.recordNumber != Rec::Eof) m_parser->SkipToNextKind(header);
            break;
        }
        case 0x020B:
            m_index = ReadNow<XlIndex>(header);
            m_rowBlockCount = m_index->Count();
            break;
        case 0x000C: m_calculation.maxIterations = ReadNow<XlCalcCount>(header)->GetMaxIterations(); break;
        case 0x000D: m_calculation.calcMode = ReadNow<XlCalcMode>(header)->GetMode(); break;
        case 0x000F: m_calculation.refMode = ReadNow<XlRefMode>(header)->GetRefMode(); break;
        case 0x0010: m_calculation.maxChange = ReadNow<XlDelta>(header)->GetMaxChange(); break;
        case 0x0011: m_calculation.iterate = ReadNow<XlIteration>(header)->GetIterate(); break;
        case 0x005F: m_calculation.recalcBeforeSave = ReadNow<XlSaveRecalc>(header)->GetRecalcBeforeSave(); break;
        case 0x0012: m_sheetProtection.sheetProtected = ReadNow<XlProtect>(header)->GetProtected(); break;
        case 0x0063: m_sheetProtection.objectsProtected = ReadNow<XlObjProtect>(header)->GetObjectsProtected(); break;
        case 0x00DD: m_sheetProtection.scenariosProtected = ReadNow<XlScenProtect>(header)->GetProtected(); break;
        case 0x0013: m_sheetProtection.passwordHash = ReadNow<XlPassword>(header)->GetVerifier(); break;
        case 0x0867: {
            auto r = ReadNow<XlSheetProtection>(header);
            const uint8_t allowed[XlAllow::kFlags] = {
                r->GetEditObjects(),   r->GetEditScenarios(), r->GetFormatCells(),     r->GetFormatColumns(),
                r->GetFormatRows(),    r->GetInsertColumns(), r->GetInsertRows(),      r->GetInsertHyperlinks(),
                r->GetDeleteColumns(), r->GetDeleteRows(),    r->GetSelectLocked(),    r->GetSort(),
                r->GetAutoFilter(),    r->GetPivotTables(),   r->GetSelectUnlocked()};
            for (int i = 0; i < XlAllow::kFlags; ++i) m_sheetProtection.allow[i] = allowed[i];
            break;
        }
        case 0x0014: {
            auto r = ReadNow<XlHdr>(header);
            if (r->Text()) page.SetHeader(r->Text()->Text());
            break;
        }
        case 0x0015: {
            auto r = ReadNow<XlFooter>(header);
            if (r->Text()) page.SetFooter(r->Text()->Text());
            break;
        }
        case 0x0026: page.leftMargin = ReadNow<XlLeftMargin>(header)->GetMargin(); break;
        case 0x0027: page.rightMargin = ReadNow<XlRightMargin>(header)->GetMargin(); break;
        case 0x0028: page.topMargin = ReadNow<XlTopMargin>(header)->GetMargin(); break;
        case 0x0029: page.bottomMargin = ReadNow<XlBottomMargin>(header)->GetMargin(); break;
        case 0x0083: page.centerHorizontally = ReadNow<XlHCenter>(header)->GetCentered(); break;
        case 0x0084: page.centerVertically = ReadNow<XlVCenter>(header)->GetCentered(); break;
        case 0x0033: page.printSize = int16_t(ReadNow<XlPrintSize>(header)->GetPrintSize()); break;
        case 0x00A1: {
            auto r = ReadNow<XlSetup>(header);
            page.paperSize = r->GetPaperSize();
            page.scale = r->GetScale();
            page.pageStart = r->GetPageStart();
            page.fitWidth = r->GetFitWidth();
            page.fitHeight = r->GetFitHeight();
            page.leftToRight = r->GetLeftToRight();
            page.portrait = r->GetPortrait();
            page.noPls = r->GetNoPls();
            page.noColor = r->GetNoColor();
            page.draft = r->GetDraft();
            page.notes = r->GetNotes();
            page.noOrient = r->GetNoOrient();
            page.usePage = r->GetUsePage();
            page.endNotes = r->GetEndNotes();
            page.printErrors = r->GetPrintErrors();
            page.otherHighSetupFlags = r->GetHighFlagsOther();
            page.resolution = r->GetRes();
            page.verticalResolution = r->GetVRes();
            page.headerMargin = r->GetHeaderMargin();
            page.footerMargin = r->GetFooterMargin();
            page.copies = r->GetCopies();
            break;
        }
        case 0x0200: {
            auto r = ReadNow<XlDimensions>(header);
            m_substream.cellTableInfo.Set(r->GetFirstRow(), r->GetRowAfterLast(), r->GetFirstColumn(),
                                          r->GetColumnAfterLast());
            break;
        }
        case 0x001A: {
            auto r = ReadNow<XlVerticalPageBreaks>(header);
            r->owns = 0;
            for (uint32_t i = 0; i < r->Count(); ++i) m_sheetProperties.AddVerticalBreak(r->GetBreak(i));
            break;
        }
        case 0x001B: {
            auto r = ReadNow<XlHorizPageBreaks>(header);
            r->owns = 0;
            for (uint32_t i = 0; i < r->Count(); ++i) m_sheetProperties.AddHorizontalBreak(r->GetBreak(i));
            break;
        }
        case 0x0225:
        case 0x0025: {
            auto r = ReadNow<XlDefaultRowHeight>(header);
            m_sheetProperties.defaultRowHeight = r->GetHeight();
            m_sheetProperties.rowUnsynced = r->GetUnsynced();
            m_sheetProperties.rowsHidden = r->GetDyZero();
            m_sheetProperties.extraSpaceAbove = r->GetExAsc();
            m_sheetProperties.extraSpaceBelow = r->GetExDsc();
            break;
        }
        case 0x0055: m_sheetProperties.defaultColumnWidth = ReadNow<XlDefColWidth>(header)->GetWidth(); break;
        case 0x0099: m_sheetProperties.standardWidth = ReadNow<XlStandardWidth>(header)->GetWidth(); break;
        case 0x0080: {
            auto r = ReadNow<XlGuts>(header);
            m_sheetProperties.rowGutter = r->GetRowGutter();
            m_sheetProperties.columnGutter = r->GetColumnGutter();
            m_sheetProperties.rowLevels = r->GetRowLevels();
            m_sheetProperties.columnLevels = r->GetColumnLevels();
            break;
        }
        case 0x0081: {
            auto r = ReadNow<XlWsBool>(header);
            XlWorksheetProperties& w = m_sheetProperties;
            w.showPageBreaks = r->GetShowPageBreaks();
            w.dialogSheet = r->GetDialogSheet();
            w.applyStyles = r->GetApplyStyles();
            w.rowSumsBelow = r->GetRowSumsBelow();
            w.columnSumsRight = r->GetColumnSumsRight();
            w.fitToPage = r->GetFitToPage();
            w.showOutlineSymbols = r->GetShowOutlineSymbols();
            w.altExprEval = r->GetAltExprEval();
            w.altFormulaEntry = r->GetAltFormulaEntry();
            break;
        }
        case 0x0082: m_sheetProperties.gridSet = ReadNow<XlGridSet>(header)->GetGridSet(); break;
        case 0x002A: m_sheetProperties.printHeaders = ReadNow<XlPrintHeaders>(header)->GetPrintHeaders(); break;
        case 0x002B: m_sheetProperties.printGridlines = ReadNow<XlPrintGridlines>(header)->GetPrintGridlines(); break;
        case 0x0862: m_sheetProperties.tabColor = int16_t(ReadNow<XlSheetTab>(header)->GetTabColor()); break;
        case 0x0090: {
            auto r = ReadNow<XlSort>(header);
            m_sort.byColumns = r->byColumns;
            m_sort.key1Descending = r->key1Descending;
            m_sort.key2Descending = r->key2Descending;
            m_sort.key3Descending = r->key3Descending;
            m_sort.caseSensitive = r->caseSensitive;
            m_sort.customOrder = r->customOrder;
            m_sort.alternateMethod = r->alternateMethod;
            if (r->Key1()) m_sort.key1 = r->Key1()->Text();
            if (r->Key2()) m_sort.key2 = r->Key2()->Text();
            if (r->Key3()) m_sort.key3 = r->Key3()->Text();
            break;
        }
        case 0x0061: m_sheetProperties.record0061Present = 1; break;
        case 0x01BA: {
            auto r = ReadNow<XlCodeName>(header);
            if (r->Name()) m_sheetProperties.codeName = r->Name()->Text();
            break;
        }
        default: break;
    }
}
