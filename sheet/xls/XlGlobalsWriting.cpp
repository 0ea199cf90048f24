// The record stream writer's groups of the workbook globals: BOF, interface,
// file protection, document settings, windows, fonts, formats, cell formats,
// styles, the carried-over globals groups, the sheet directory, external links,
// names and the shared string table with its EXTSST.
#include <algorithm>
#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "sheet/xls/XlBinaryWriterState.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {
template <class T>
T* Need(T* object) {
    if (!object) throw CsException(CsError::MissingObject);
    return object;
}

constexpr uint32_t kBofLength = 16;
constexpr uint16_t kBuiltinFormatCount = 50;
constexpr uint16_t kPaletteColors = 56;
}  // namespace

template <class R>
void XlBinaryWriter::WriteRecord(R& record, int32_t declaredLength) {
    record.Header().length = declaredLength;
    record.Accept(*m_visitor);
}

void XlBinaryWriter::WriteCollection(XlCollection* table) {
    for (uint32_t i = 0; i < Need(table)->Count(); ++i) table->Record(i)->Accept(*m_visitor);
}

void XlBinaryWriter::WriteEof() {
    XlEof eof;
    WriteRecord(eof, 0);
}

void XlBinaryWriter::FillBofFromDocumentInfo(XlBof& bof, int32_t substreamType) const {
    bof.substreamType = substreamType;
    bof.build = m_documentInfo.build;
    bof.year = m_documentInfo.year;
    bof.lowestVersion = m_documentInfo.lowestVersion;
    const bool flags[8] = {m_documentInfo.windows,   m_documentInfo.risc,   m_documentInfo.beta,
                           m_documentInfo.anyWindows, m_documentInfo.anyMac, m_documentInfo.anyBeta,
                           m_documentInfo.anyRisc,    m_documentInfo.optionBit6};
    const uint32_t bits[8] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0100, 0x0040};
    for (int i = 0; i < 8; ++i) bof.flags = flags[i] ? (bof.flags | bits[i]) : (bof.flags & ~bits[i]);
}

// --- 2 to 7 ----------------------------------------------------------------------------------

void XlBinaryWriter::WriteDocumentInfo(const XlDocumentInfo* info) {
    Need(info);
    AdvanceToGroup(XlWriteGroup::DocumentInfo);
    m_documentInfo = *info;
    XlBof bof;
    FillBofFromDocumentInfo(bof, XlSubstreamType::Globals);
    WriteRecord(bof, kBofLength);
}

void XlBinaryWriter::WriteInterfaceRecords(XlInterfaceTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Interface);
    WriteCollection(table);
}

void XlBinaryWriter::WriteFileProtection(const XlFileProtection* protection) {
    Need(protection);
    if (!m_stream || m_cursor >= XlWriteGroup::FileProtection) throw CsException(XlError::MalformedRecord);
    const bool reserved = !protection->IsUnprotected();
    if (reserved) {
        // Straight after the BOF, ahead of the interface records: the BOF is
        // written first when it is still missing.
        if (m_cursor < XlWriteGroup::DocumentInfo) WriteDefaultGroups(m_cursor + 1, XlWriteGroup::Interface);
        XlWriteProt writeProtect;
        WriteRecord(writeProtect, 0);
    }
    AdvanceToGroup(XlWriteGroup::FileProtection);
    XlWriteAccess access;
    access.SetUserName(new XlString(protection->lastUser));
    WriteRecord(access, XlWriteAccess::kDefaultLength);
    if (reserved) {
        XlFileSharing sharing;
        sharing.readOnlyRecommended = protection->readOnlyRecommended;
        sharing.verifier = protection->verifier;
        if (protection->reservingUser.length) sharing.SetUserName(new XlString(protection->reservingUser));
        WriteRecord(sharing, sharing.ComputeLength());
    }
}

void XlBinaryWriter::WriteDocumentProperties(const XlDocumentProperties* p) {
    Need(p);
    AdvanceToGroup(XlWriteGroup::DocumentProperties);
    XlCodePage codePage;
    codePage.SetCodePage(p->codePage);
    WriteRecord(codePage, 2);
    XlDsf dsf;
    WriteRecord(dsf, 2);
    if (p->excel9) {
        XlExcel9 excel9;
        WriteRecord(excel9, 0);
    }
    XlTabId tabs;
    const uint16_t idCount = p->SheetIds() ? p->SheetIdCount() : 0;
    if (idCount) {
        auto* ids = new uint16_t[idCount];
        std::copy(p->SheetIds(), p->SheetIds() + idCount, ids);
        tabs.SetIds(ids, idCount);
    }
    WriteRecord(tabs, 2 * idCount);
    if (p->hasVbaProject) {
        XlObjProj project;
        WriteRecord(project, 0);
    }
    if (p->codeName.length) {
        XlCodeName codeName;
        codeName.SetName(new XlString(p->codeName));
        WriteRecord(codeName, int32_t(codeName.ComputeLength()));
    }
    XlFnGroupCount groups;
    WriteRecord(groups, 2);
    XlBackup backup;
    WriteRecord(backup, 2);
    XlHideObj hide;
    hide.SetDisplayMode(p->displayMode);
    WriteRecord(hide, 2);
    Xl1904 dateBase;
    dateBase.SetUses1904(p->dateBase == 1904);
    WriteRecord(dateBase, 2);
    XlPrecision precision;
    precision.SetFullPrecision(p->fullPrecision);
    WriteRecord(precision, 2);
    XlRefreshAll refresh;
    refresh.SetRefreshAll(p->refreshAll);
    WriteRecord(refresh, 2);
    XlBookBool book;
    book.SetNoSaveExternalValues(p->noSaveExternalValues);
    book.SetHasEnvelope(p->hasEnvelope);
    book.SetEnvelopeVisible(p->envelopeVisible);
    book.SetEnvelopeInitDone(p->envelopeInitDone);
    book.SetUpdateLinks(p->updateLinks);
    book.SetHideBorderUnselLists(p->hideBorderUnselectedLists);
    WriteRecord(book, 2);
    XlCountry country;
    country.SetDefaultCountry(p->country);
    country.SetSystemCountry(p->country);
    m_country = p->country;
    WriteRecord(country, 4);
    XlUsesElfs elfs;
    elfs.SetUsesElfs(p->usesElfs);
    WriteRecord(elfs, 2);
    XlRecalcID recalc;
    recalc.SetEngineId(p->engineId);
    WriteRecord(recalc, 8);
}

void XlBinaryWriter::WriteDocumentProtection(const XlDocumentProtection* p) {
    Need(p);
    AdvanceToGroup(XlWriteGroup::DocumentProtection);
    XlWindowProtect windows;
    windows.SetWindowsProtected(p->windowsProtected);
    WriteRecord(windows, 2);
    XlProtect structure;
    structure.SetProtected(p->structureProtected);
    WriteRecord(structure, 2);
    XlPassword password;
    password.SetVerifier(p->verifier);
    WriteRecord(password, 2);
    XlProt4Rev revisions;
    revisions.SetRevisionsProtected(p->revisionsProtected);
    WriteRecord(revisions, 2);
    XlProt4RevPass revisionsPassword;
    revisionsPassword.SetVerifier(p->revisionsVerifier);
    WriteRecord(revisionsPassword, 2);
}

void XlBinaryWriter::WriteDocumentPresentation(const XlDocumentPresentationTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::DocumentPresentation);
    for (uint32_t i = 0; i < table->Count(); ++i) {
        XlWindow1 window;
        table->GetPresentation(i)->CopyToWindow(window);
        WriteRecord(window, 18);
    }
}

// --- 8 to 15 ---------------------------------------------------------------------------------

void XlBinaryWriter::WriteFonts(const XlFontTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Fonts);
    const uint32_t count = table->GetFontCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (i == 4) continue;
        XlFont* font = table->GetFont(i);
        WriteRecord(*font, int32_t(font->ComputeLength()));
    }
    m_fonts.CopyFrom(*table);
}

void XlBinaryWriter::WriteFormats(XlContentFormatTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Formats);
    for (uint16_t i = 0; i < kBuiltinFormatCount; ++i) {
        XlFormat format;
        format.formatIndex = i;
        const int32_t position = table->FindFormat(i);
        const XlString* own = position >= 0 ? static_cast<XlFormat*>(table->Record(uint32_t(position)))->FormatString()
                                            : nullptr;
        auto* text = own ? new XlString(*own) : new XlString();
        if (!own) {
            const char* builtin = XlContentFormatTable::BuiltinText(i);
            text->SetAnsiText(builtin ? builtin : "General");
        }
        format.SetFormatString(text);
        WriteRecord(format, int32_t(format.ComputeLength()));
    }
    // A record of a built-in index went out above with its own text; writing it
    // again would give the index twice.
    for (uint32_t i = 0; i < table->Count(); ++i) {
        auto* format = static_cast<XlFormat*>(table->Record(i));
        if (format->RecordNumber() == XlFormat::kRecordNumber && format->formatIndex < kBuiltinFormatCount) continue;
        WriteRecord(*format, int32_t(format->ComputeLength()));
    }
}

void XlBinaryWriter::WriteCellFormats(XlCellFormatTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::CellFormats);
    for (uint32_t i = 0; i < table->Count(); ++i) WriteRecord(*table->Get(i), 20);
}

void XlBinaryWriter::WriteStyles(XlStyleTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Styles);
    for (uint32_t i = 0; i < table->Count(); ++i) {
        XlRecord* record = table->Record(i);
        if (record->RecordNumber() == XlStyle::kRecordNumber) {
            auto* style = static_cast<XlStyle*>(record);
            WriteRecord(*style, int32_t(style->ComputeLength()));
        } else {
            record->Accept(*m_visitor);
        }
    }
}

void XlBinaryWriter::WriteRouting(XlRouting* routing) {
    Need(routing);
    AdvanceToGroup(XlWriteGroup::Routing);
    WriteCollection(routing);
}

void XlBinaryWriter::WriteColors(const XlColorTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Colors);
    const uint16_t count = table->PaletteCount();
    if (count == 0 || table->IsDefaultPalette() || table->GetColorCount() == 0) return;
    // A BIFF8 palette holds exactly 56 colours (readers refuse another count):
    // a shorter table keeps the default colours after its own, a longer one is
    // cut.
    XlColorTable defaults;
    defaults.version = XlVersion::Biff8;
    defaults.ResetToDefaultPalette();
    std::vector<uint32_t> colors(kPaletteColors);
    for (uint16_t i = 0; i < kPaletteColors; ++i) {
        const XlColorTable& from = i < count ? *table : defaults;
        colors[i] = uint32_t(from.GetColor(8u + i)) & 0x00FFFFFF;
    }
    XlPalette palette;
    palette.LendColors(colors.data(), kPaletteColors);
    WriteRecord(palette, 2 + 4 * kPaletteColors);
}

void XlBinaryWriter::WritePivotInfo(XlPivotInfoTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::PivotInfo);
    for (uint32_t i = 0; i < table->PivotInfoCount(); ++i) WriteCollection(table->GetPivotInfo(i));
}

void XlBinaryWriter::WriteCustomViewInfo(XlCustomViewInfoTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::CustomViewInfo);
    WriteCollection(table);
}

// --- 16 to 18 --------------------------------------------------------------------------------

void XlBinaryWriter::WriteSheetInfoTable(XlSheetInfoTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::SheetInfoTable);
    if (table->Count() > 0xFFFF) throw CsException(XlError::MalformedRecord);
    m_sheetCount = uint16_t(table->Count());
    m_currentSheet = -1;
    m_sheetPositions.assign(m_sheetCount, 0);
    m_sheetTypes.assign(m_sheetCount, 0);
    for (uint32_t i = 0; i < m_sheetCount; ++i) {
        XlBoundSheet* sheet = table->Sheet(i);
        m_sheetPositions[i] = m_stream->Tell();
        m_sheetTypes[i] = sheet->sheetType;
        WriteRecord(*sheet, int32_t(sheet->ComputeLength()));
    }
}

void XlBinaryWriter::WriteLinks(XlLinkTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Links);
    if (table->LinkCount() == 0) return;
    for (uint32_t i = 0; i < table->LinkCount(); ++i) WriteLink(table->GetLink(i));
    WriteExternSheet(&table->Lookup());
}

void XlBinaryWriter::WriteLink(XlLink* link) {
    Need(link);
    AdvanceToGroup(XlWriteGroup::Links);
    XlSupBook book;
    book.type = link->type;
    book.sheetCount = link->sheetCount;
    // The link keeps its texts; the record only lends them.
    book.ownsFileName = false;
    book.ownsSheetNames = false;
    book.SetFileName(link->FileName());
    for (uint32_t i = 0; i < link->SheetNameCount(); ++i) book.AddSheetName(link->GetSheetName(i));
    WriteRecord(book, book.ComputeLength());
    for (uint32_t i = 0; i < link->ExternNameCount(); ++i) {
        XlExternName* name = link->GetExternName(i);
        WriteRecord(*name, name->ComputeLength());
    }
    if (link->CacheRecords().Count() > 0) WriteLinkOperands(const_cast<XlLinkOperandTable*>(&link->CacheRecords()));
}

void XlBinaryWriter::WriteExternSheet(const XlXtiList* entries) {
    Need(entries);
    AdvanceToGroup(XlWriteGroup::Links);
    XlExternSheet sheet;
    sheet.ownsXtis = false;
    for (uint32_t i = 0; i < entries->XtiCount(); ++i) sheet.AddXti(entries->GetXti(i));
    WriteRecord(sheet, sheet.ComputeLength());
}

void XlBinaryWriter::WriteLinkOperands(XlLinkOperandTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Links);
    WriteCollection(table);
}

void XlBinaryWriter::WriteNames(XlNameTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Names);
    for (uint32_t i = 0; i < table->Count(); ++i) {
        XlRecord* record = table->Record(i);
        if (record->RecordNumber() == XlName::kRecordNumber) {
            auto* name = static_cast<XlName*>(record);
            WriteRecord(*name, name->ComputeLength());
        } else {
            record->Accept(*m_visitor);
        }
    }
}

// --- 20, the shared string table -------------------------------------------------------------

void XlBinaryWriter::WriteStrings(XlStringTable* table) {
    Need(table);
    AdvanceToGroup(XlWriteGroup::Strings);
    const bool slice = table->windowed != 0;
    const uint32_t first = slice ? table->windowStart : 0;
    const uint32_t total = table->Count();
    const uint32_t count = slice ? std::min(table->windowSize, table->HeldCount()) : table->HeldCount();
    if (!slice || first == 0) {
        if (m_sst) throw CsException(XlError::MalformedRecord);
        auto state = std::make_unique<SstState>();
        state->total = total;
        // Buckets of 8 strings while they fit in one EXTSST record (1027
        // entries), else the smallest size that keeps them within it.
        uint32_t d = 8;
        if (total >= 8216) {
            d = 9;
            while (total / d > 1026) ++d;
        }
        state->bucketSize = uint16_t(d);
        state->extSst.stringsPerBucket = uint16_t(d);
        // One entry per bucket that holds a string: an entry past the last
        // string would point nowhere.
        if (total > 0) state->extSst.Resize(uint16_t((total + d - 1) / d));
        m_visitor->BeginRecord(XlSst::kRecordNumber, 8);
        state->limit = m_stream->Tell() - 4 + XlWriterVisitor::kContinueRoom;
        m_stream->WriteUInt32(total);
        m_stream->WriteUInt32(total);
        m_sst = std::move(state);
    } else if (!m_sst || m_sst->written != first) {
        throw CsException(XlError::MalformedRecord);
    }
    WriteStringSlice(table, first, count);
    if (m_sst->written >= m_sst->total) FinishStrings();
}

void XlBinaryWriter::WriteStringSlice(XlStringTable* table, uint32_t first, uint32_t count) {
    SstState& s = *m_sst;
    s.stringStart = m_stream->Tell();
    for (uint32_t i = 0; i < count && s.written < s.total; ++i) {
        const XlString* string = table->Get(i);
        if (!string) throw CsException(CsError::MissingObject);
        // A string that starts exactly where its record is full starts the next one.
        const uint32_t before = m_stream->Tell();
        const uint32_t opened = m_visitor->WriteXLUnicodeString16(*string, s.limit);
        uint32_t start = s.stringStart;
        uint16_t offset = s.offset;
        if (opened != 0 && opened == before) {
            // The visitor broke before the count: the string begins in the new record.
            start = opened + 4;
            offset = 4;
        }
        s.stringEnd = m_stream->Tell();
        if (opened) s.continueStart = opened;
        s.nextOffset = opened ? uint16_t(s.stringEnd - s.continueStart) : uint16_t(offset + (s.stringEnd - start));
        if (s.written % s.bucketSize == 0) {
            XlExtSstBucket& bucket = s.extSst.Bucket(s.written / s.bucketSize);
            bucket.position = start;
            bucket.offset = offset;
        }
        s.stringStart = s.stringEnd;
        s.offset = s.nextOffset;
        ++s.written;
    }
    (void)first;
}

void XlBinaryWriter::FinishStrings() {
    m_visitor->EndRecord();
    XlExtSst& ext = m_sst->extSst;
    WriteRecord(ext, 2 + 8 * ext.BucketCount());
    m_sst.reset();
}
