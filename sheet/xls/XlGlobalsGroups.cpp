// Reading the record groups of the workbook globals into the record model's
// collections: fonts, number formats, cell formats, names, styles, windows,
// palette, shared strings, the sheet directory and the external references.
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlWorkbookStream.h"

void XlBinaryReader::ReadFontTable(XlFontTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    ReadPlainGroup<XlFont>(m_positions.fonts, 0x0031, 0x0231, [table](XlFont* f) { table->Add(f); });
}

void XlBinaryReader::ReadFormatTable(XlContentFormatTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    ReadPlainGroup<XlFormat>(m_positions.formats, 0x041E, 0x001E, [table](XlFormat* f) { table->Add(f); });
}

void XlBinaryReader::ReadCellFormatTable(XlCellFormatTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    ReadPlainGroup<XlXf>(m_positions.cellFormats, 0x00E0, 0x0443, [table](XlXf* x) { table->Add(x); });
}

void XlBinaryReader::ReadNameTable(XlNameTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    ReadPlainGroup<XlName>(m_positions.names, 0x0018, 0x0218, [table](XlName* n) { table->Add(n); });
}

void XlBinaryReader::ReadStyleTable(XlStyleTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    ReadPlainGroup<XlStyle>(m_positions.styles, 0x0293, 0, [table](XlStyle* s) { table->Add(s); });
}

void XlBinaryReader::ReadDocumentPresentations(XlDocumentPresentationTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    if (m_positions.windows == -1) {
        table->SetDefault();
        return;
    }
    table->Clear();
    m_stream->Seek(m_positions.windows, 0);
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    if (header.recordNumber != 0x003D) {
        m_positions.windows = -1;
        table->SetDefault();
        return;
    }
    while (header.recordNumber == 0x003D) {
        XlWindow1 window(header);
        window.Accept(*m_parser);
        auto presentation = std::make_unique<XlDocumentPresentation>();
        presentation->SetFromWindow(window);
        table->AddPresentation(presentation.release());
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
}

void XlBinaryReader::ReadColorTable(XlColorTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    if (m_positions.palette < 1) {
        table->ResetToDefaultPalette();
        return;
    }
    m_stream->Seek(m_positions.palette, 0);
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    XlPalette palette(header);
    palette.Accept(*m_parser);
    table->SetPalette(palette.Colors(), palette.Count());
    palette.GiveUpColors();
}

void XlBinaryReader::GetSheetInfos(XlSheetInfoTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (!m_sheets) return;
    for (uint32_t i = 0; i < m_sheets->Count(); ++i) {
        const XlBoundSheet* from = m_sheets->Sheet(i);
        auto copy = std::make_unique<XlBoundSheet>(from->Header());
        copy->streamPosition = from->streamPosition;
        copy->visibility = from->visibility;
        copy->sheetType = from->sheetType;
        if (from->Name()) copy->SetName(new XlString(*from->Name()));
        table->Add(copy.release());
    }
}

void XlBinaryReader::ReadString(XlString* string) {
    if (!string) throw CsException(CsError::MissingObject);
    const int32_t index = string->SstIndex();
    if (index < 0) throw CsException(CsError::OutOfRange);
    string->Clear();
    if (m_strings) m_strings->GetString(index, string);
}

void XlBinaryReader::ReadStringTable(XlStringTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    const bool chunked = table->windowed != 0;
    const uint32_t next = table->windowStart;
    table->Clear();
    if (!m_strings) return;
    const uint32_t n = uint32_t(std::max(m_strings->UniqueCount(), 0));
    uint32_t start = 0;
    if (chunked) {
        if (table->windowSize == 0 || next > n) return;
        start = next;
    }
    table->Reserve(n - start);
    for (uint32_t i = start; i < n; ++i) {
        auto s = std::make_unique<XlString>();
        s->SetSstIndex(int32_t(i));
        ReadString(s.get());
        table->Add(s.release());
        if (chunked && table->HeldCount() >= table->windowSize) break;
    }
}

void XlBinaryReader::ReadLinkTable(XlLinkTable* table) {
    if (!table) throw CsException(CsError::MissingObject);
    table->Clear();
    if (m_positions.externalBooks == -1) return;
    m_positions.secondLinkCursor = m_positions.externalBooks;
    while (m_positions.secondLinkCursor > 0) {
        auto link = std::make_unique<XlLink>();
        ReadLink(link.get());
        table->AddLink(link.release());
    }
    XlHeader header;
    if (m_stream->Remaining() < 4) return;
    m_parser->ReadHeader(header, m_globalsVersion);
    if (header.recordNumber != 0x0017) return;
    XlExternSheet sheets(header);
    sheets.Accept(*m_parser);
    sheets.ownsXtis = false;
    for (uint32_t i = 0; i < sheets.XtiCount(); ++i) table->Lookup().AddXti(sheets.GetXti(i));
}

void XlBinaryReader::ReadLink(XlLink* link) {
    if (!link) throw CsException(CsError::MissingObject);
    link->Clear();
    if (m_positions.secondLinkCursor == -1) return;
    m_stream->Seek(m_positions.secondLinkCursor, 0);
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    m_positions.secondLinkCursor = -1;
    m_positions.linkCursor = -1;
    if (header.recordNumber == 0x01AE) {
        XlSupBook book(header);
        book.Accept(*m_parser);
        link->type = book.type;
        link->sheetCount = book.sheetCount;
        link->SetFileName(book.FileName());
        book.ownsFileName = false;
        book.ownsSheetNames = false;
        for (uint32_t i = 0; i < book.SheetNameCount(); ++i) link->AddSheetName(book.GetSheetName(i));
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
        while (header.recordNumber == 0x0023) {
            std::unique_ptr<XlRecord> name(createRecordForHeader(header));
            name->Accept(*m_parser);
            auto* externName = dynamic_cast<XlExternName*>(name.get());
            if (externName) {
                name.release();
                link->AddExternName(externName);
            }
            m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
        }
        if (header.recordNumber == 0x0059 || header.recordNumber == 0x005A)
            m_positions.linkCursor = int32_t(m_parser->HeaderPosition());
        while (header.recordNumber == 0x0059 || header.recordNumber == 0x005A) {
            if (link->keepCache) {
                ChAutoPtr<XlRecord> record(createRecordForHeader(header));
                record->Accept(*m_parser);
                link->AddCacheRecord(record);
            } else {
                link->skippedCacheRecords = std::max(link->skippedCacheRecords, link->GetCacheRecordCount()) + 1;
            }
            m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
        }
    }
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
    if (header.recordNumber == 0x01AE) m_positions.secondLinkCursor = int32_t(m_stream->Tell());
}

void XlBinaryReader::ReadExternSheet(ChVector<XlXti*>* entries) {
    if (!entries) throw CsException(CsError::MissingObject);
    for (XlXti* x : *entries) delete x;
    entries->RemoveAll();
    if (m_positions.externalBooks == -1) return;
    m_stream->Seek(m_positions.externalBooks, 0);
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    while (header.recordNumber == 0x01AE || header.recordNumber == 0x0023 || header.recordNumber == 0x0059 ||
           header.recordNumber == 0x005A)
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
    if (header.recordNumber != 0x0017) return;
    XlExternSheet sheets(header);
    sheets.Accept(*m_parser);
    sheets.ownsXtis = false;
    for (uint32_t i = 0; i < sheets.XtiCount(); ++i) entries->Append(sheets.GetXti(i));
}

void XlBinaryReader::GetDocumentProperties(XlDocumentProperties* out) const {
    if (!out) throw CsException(CsError::MissingObject);
    *out = m_documentProperties;
}

void XlBinaryReader::GetDocumentInfo(XlDocumentInfo* out) const {
    if (!out) throw CsException(CsError::MissingObject);
    *out = m_documentInfo;
}

void XlBinaryReader::GetDocumentProtection(XlDocumentProtection* out) const {
    if (!out) throw CsException(CsError::MissingObject);
    *out = m_documentProtection;
}

void XlBinaryReader::GetFileProtection(XlFileProtection* out) const {
    if (!out) throw CsException(CsError::MissingObject);
    *out = m_fileProtection;
}
