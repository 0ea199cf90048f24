// Payloads of the defined names and of the external references of the workbook
// globals (Lbl, ExternSheet, SupBook), and the sub-structures read and written
// inside other records: cell ranges, page breaks, filter operands and array values.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {
constexpr uint8_t kSerNil = 0x00;
constexpr uint8_t kSerNum = 0x01;
constexpr uint8_t kSerStr = 0x02;
constexpr uint8_t kSerBool = 0x04;
constexpr uint8_t kSerUnused = 0x08;
constexpr uint8_t kSerErr = 0x10;

uint32_t TextLength(const XlString* s) { return s ? std::min<uint32_t>(s->CharCount(), 0xFF) : 0; }
}  // namespace

// --- defined names ------------------------------------------------------------------

void XlParserVisitor::Visit(XlName& object) {
    BeginRecord();
    const uint8_t version = object.Version();
    const uint16_t flags = m_stream->ReadUInt16();
    object.hidden = flags & 0x0001;
    object.function = flags & 0x0002;
    object.vbaProcedure = flags & 0x0004;
    object.macro = flags & 0x0008;
    object.complexFunction = flags & 0x0010;
    object.builtIn = flags & 0x0020;
    object.functionGroup = uint8_t((flags >> 6) & 0x3F);
    object.binaryData = flags & 0x1000;
    object.shortcut = m_stream->ReadUInt8();
    const uint8_t nameLength = m_stream->ReadUInt8();
    object.expressionSize = m_stream->ReadInt16();
    // Before BIFF5 the name follows the formula length directly: no sheet index
    // and no further texts.
    uint8_t textLength[4] = {0, 0, 0, 0};
    if (version >= XlVersion::Biff5) {
        object.reserved = m_stream->ReadUInt16();
        object.sheetIndex = m_stream->ReadUInt16();
        for (uint8_t& n : textLength) n = m_stream->ReadUInt8();
    }

    if (object.builtIn) {
        if (version == XlVersion::Biff8) m_stream->ReadUInt8();  // flags byte
        if (nameLength > 0) {
            object.builtInCode = m_stream->ReadUInt8();
            Skip(std::min<uint32_t>(nameLength - 1u, Left()));
        }
    } else if (version == XlVersion::Biff8) {
        object.SetName(ReadUnicodeStringNoCch(nameLength));
    } else {
        object.SetName(ReadCodePageText(nameLength));
    }
    if (version >= XlVersion::Biff5) {
        // Without any of the four texts the formula runs to the record end, so
        // data after the tokens stays with them.
        const bool noTexts = !textLength[0] && !textLength[1] && !textLength[2] && !textLength[3];
        uint32_t size = noTexts ? Left() : std::min<uint32_t>(uint16_t(object.expressionSize), Left());
        size = std::min<uint32_t>(size, 0xFFFF);
        delete[] m_bytes;
        m_bytes = new uint8_t[size ? size : 1];
        ReadBytes(m_bytes, size);
        object.SetFormula(size ? m_bytes : nullptr, uint16_t(size));
        if (!size) delete[] m_bytes;
        m_bytes = nullptr;
        void (XlName::*setters[4])(XlString*) = {&XlName::SetMenuText, &XlName::SetDescription,
                                                &XlName::SetHelpTopic, &XlName::SetStatusText};
        for (int i = 0; i < 4; ++i) {
            if (!textLength[i] || Left() == 0) continue;
            XlString* text = version == XlVersion::Biff8 ? ReadUnicodeStringNoCch(textLength[i])
                                                         : ReadCodePageText(textLength[i]);
            (object.*setters[i])(text);
        }
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlName& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t((object.hidden ? 0x0001 : 0) | (object.function ? 0x0002 : 0) |
                                   (object.vbaProcedure ? 0x0004 : 0) | (object.macro ? 0x0008 : 0) |
                                   (object.complexFunction ? 0x0010 : 0) | (object.builtIn ? 0x0020 : 0) |
                                   (object.functionGroup & 0x3F) << 6 | (object.binaryData ? 0x1000 : 0)));
    m_stream->WriteUInt8(object.shortcut);
    const bool builtInNumber = object.builtIn && !object.Name();
    m_stream->WriteUInt8(uint8_t(builtInNumber ? 1 : TextLength(object.Name())));
    m_stream->WriteInt16(object.expressionSize);
    m_stream->WriteUInt16(object.reserved);
    m_stream->WriteUInt16(object.sheetIndex);
    const XlString* texts[4] = {object.MenuText(), object.Description(), object.HelpTopic(), object.StatusText()};
    for (const XlString* t : texts) m_stream->WriteUInt8(uint8_t(TextLength(t)));
    uint32_t limit = RecordLimit();
    if (builtInNumber) {
        m_stream->WriteUInt8(0);
        m_stream->WriteUInt8(uint8_t(object.builtInCode));
    } else if (object.Name()) {
        WriteXLUnicodeString(*object.Name(), limit, CountWidth::None);
    }
    WriteBytes(object.Formula(), object.Formula() ? object.FormulaStoredLength() : 0);
    for (const XlString* t : texts)
        if (t && TextLength(t)) WriteXLUnicodeString(*t, limit, CountWidth::None);
    EndRecord();
}

// --- external references ------------------------------------------------------------

void XlParserVisitor::Visit(XlExternSheet& object) {
    BeginRecord();
    if (object.Version() != XlVersion::Biff8) throw CsException(XlError::UnsupportedVersion);
    object.ClearXtis();
    const uint16_t declared = m_stream->ReadUInt16();
    const uint16_t count = uint16_t(std::min<uint32_t>(declared, Left() / 6));
    for (uint16_t i = 0; i < count; ++i) {
        auto xti = std::make_unique<XlXti>();
        xti->supBook = m_stream->ReadUInt16();
        xti->firstSheet = m_stream->ReadUInt16();
        xti->lastSheet = m_stream->ReadUInt16();
        object.AddXti(xti.release());
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlExternSheet& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t(object.XtiCount()));
    for (uint32_t i = 0; i < object.XtiCount(); ++i) {
        const XlXti* x = object.GetXti(i);
        m_stream->WriteUInt16(x->supBook);
        m_stream->WriteUInt16(x->firstSheet);
        m_stream->WriteUInt16(x->lastSheet);
    }
    EndRecord();
}

void XlParserVisitor::Visit(XlSupBook& object) {
    BeginRecord();
    if (object.Version() != XlVersion::Biff8) throw CsException(XlError::UnsupportedVersion);
    const int32_t length = object.Length();
    object.sheetCount = m_stream->ReadUInt16();
    object.type = XlLinkType::Unknown;
    if (length == 4) {
        object.DeriveType(length, m_stream->ReadUInt16(), 0);
    } else if (length > 5) {
        const uint32_t before = m_stream->Tell();
        object.SetFileName(ReadUnicodeString());
        const uint32_t pathSize = m_stream->Tell() - before;
        object.DeriveType(length, 0, pathSize);
        if (object.type == XlLinkType::External) {
            object.ClearSheetNames();
            for (uint16_t i = 0; i < object.sheetCount; ++i) {
                // A name that no longer fits is kept as an empty entry.
                object.AddSheetName(Left() >= 4 ? ReadUnicodeString() : new XlString());
            }
        }
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSupBook& object) {
    // A record of no kind is left out of the file.
    if (object.type == XlLinkType::Unknown) return;
    BeginRecord(object);
    uint32_t limit = RecordLimit();
    switch (object.type) {
        case XlLinkType::Internal:
            m_stream->WriteUInt16(object.sheetCount);
            m_stream->WriteUInt8(0x01);
            m_stream->WriteUInt8(0x04);
            break;
        case XlLinkType::AddIn:
            m_stream->WriteUInt16(1);
            m_stream->WriteUInt8(0x01);
            m_stream->WriteUInt8(0x3A);
            break;
        case XlLinkType::DdeOle:
            m_stream->WriteUInt16(0);
            if (object.FileName()) WriteXLUnicodeString(*object.FileName(), limit, CountWidth::Bits16);
            else m_stream->WriteUInt16(0);
            break;
        default:
            m_stream->WriteUInt16(uint16_t(object.SheetNameCount()));
            if (object.FileName()) WriteXLUnicodeString(*object.FileName(), limit, CountWidth::Bits16);
            else m_stream->WriteUInt16(0);
            for (uint32_t i = 0; i < object.SheetNameCount(); ++i) {
                const XlString* name = object.GetSheetName(i);
                if (name) WriteXLUnicodeString(*name, limit, CountWidth::Bits16);
                else m_stream->WriteUInt16(0);
            }
            break;
    }
    EndRecord();
}

// --- sub-structures -------------------------------------------------------------------

void XlParserVisitor::Visit(XlRef& object) {
    object.firstRow = m_stream->ReadUInt16();
    object.lastRow = m_stream->ReadUInt16();
    object.firstColumn = object.shortColumns ? m_stream->ReadUInt8() : m_stream->ReadUInt16();
    object.lastColumn = object.shortColumns ? m_stream->ReadUInt8() : m_stream->ReadUInt16();
}

// Columns past the sheet's last (the engine's whole-row mark 16383 among them)
// are written as the last column, never cut to their low byte; an unset column
// (0xFFFF) stays as it is.
static uint16_t SheetColumn(uint16_t column) {
    return column > XlRef::kLastColumn && column != XlRef::kUnset ? uint16_t(XlRef::kLastColumn) : column;
}

void XlWriterVisitor::Visit(XlRef& object) {
    m_stream->WriteUInt16(object.firstRow);
    m_stream->WriteUInt16(object.lastRow);
    if (object.shortColumns) {
        m_stream->WriteUInt8(uint8_t(SheetColumn(object.firstColumn)));
        m_stream->WriteUInt8(uint8_t(SheetColumn(object.lastColumn)));
    } else {
        m_stream->WriteUInt16(SheetColumn(object.firstColumn));
        m_stream->WriteUInt16(SheetColumn(object.lastColumn));
    }
}

void XlParserVisitor::Visit(XlBrk& object) {
    object.position = m_stream->ReadUInt16();
    if (!object.shortForm) {
        object.first = m_stream->ReadUInt16();
        object.last = m_stream->ReadUInt16();
    }
}

void XlWriterVisitor::Visit(XlBrk& object) {
    m_stream->WriteUInt16(object.position);
    if (!object.shortForm) {
        m_stream->WriteUInt16(object.first);
        m_stream->WriteUInt16(object.last);
    }
}

void XlParserVisitor::Visit(XlDoper& object) {
    object.type = m_stream->ReadUInt8();
    object.comparison = m_stream->ReadUInt8();
    switch (object.type) {
        case 2:
            object.number = RkToDouble(m_stream->ReadInt32());
            Skip(4);
            break;
        case 4: object.number = m_stream->ReadDouble(); break;
        case 6:
            Skip(4);
            object.stringLength = m_stream->ReadUInt8();
            Skip(3);
            break;
        case 8:
            object.firstValue = m_stream->ReadUInt8() != 0 ? 1 : 0;
            object.secondValue = m_stream->ReadUInt8();
            Skip(6);
            break;
        default: Skip(8); break;
    }
}

void XlWriterVisitor::Visit(XlDoper& object) {
    m_stream->WriteUInt8(uint8_t(object.type));
    m_stream->WriteUInt8(uint8_t(object.comparison));
    switch (object.type) {
        case 2:
            m_stream->WriteInt32(DoubleToRk(object.number));
            m_stream->WriteUInt32(0);
            break;
        case 4: {
            uint64_t bits;
            std::memcpy(&bits, &object.number, sizeof bits);
            m_stream->WriteDouble(bits);
            break;
        }
        case 6:
            m_stream->WriteUInt32(0);
            m_stream->WriteUInt8(object.stringLength);
            m_stream->WriteUInt8(0);
            m_stream->WriteUInt16(0);
            break;
        case 8:
            m_stream->WriteUInt8(object.firstValue ? 1 : 0);
            m_stream->WriteUInt8(object.secondValue);
            m_stream->WriteUInt16(0);
            m_stream->WriteUInt32(0);
            break;
        default:
            m_stream->WriteUInt32(0);
            m_stream->WriteUInt32(0);
            break;
    }
}

// Array values: a string is read and written against the real end of the
// record that holds it, so a cached text of any length comes back as written.
void XlParserVisitor::Visit(XlOper& object) {
    const uint8_t type = m_stream->ReadUInt8();
    object.type = type;
    switch (type) {
        case kSerNil:
        case kSerUnused: Skip(8); break;
        case kSerNum: object.number = m_stream->ReadDouble(); break;
        case kSerStr: object.SetString(ReadUnicodeString()); break;
        case kSerBool:
            object.boolean = m_stream->ReadUInt16() != 0;
            Skip(6);
            break;
        case kSerErr:
            object.error = m_stream->ReadUInt16();
            Skip(6);
            break;
        default: break;
    }
}

void XlWriterVisitor::WriteOper(XlOper& object) {
    const uint8_t type = uint8_t(object.type);
    m_stream->WriteUInt8(type);
    switch (type) {
        case kSerNil:
            m_stream->WriteUInt32(0);
            m_stream->WriteUInt32(0);
            break;
        case kSerNum: {
            uint64_t bits;
            std::memcpy(&bits, &object.number, sizeof bits);
            m_stream->WriteDouble(bits);
            break;
        }
        case kSerStr: {
            uint32_t limit = RecordLimit();
            if (object.String()) {
                WriteXLUnicodeString(*object.String(), limit, CountWidth::Bits16);
            } else {
                m_stream->WriteUInt16(0);
                m_stream->WriteUInt8(0);
            }
            break;
        }
        case kSerBool:
            m_stream->WriteUInt16(object.boolean ? 1 : 0);
            m_stream->WriteUInt32(0);
            m_stream->WriteUInt16(0);
            break;
        case kSerUnused:
            m_stream->WriteUInt16(0x00FF);
            for (int i = 0; i < 6; ++i) m_stream->WriteUInt8(0xFF);
            break;
        case kSerErr:
            m_stream->WriteUInt16(uint16_t(object.error));
            m_stream->WriteUInt32(0);
            m_stream->WriteUInt16(0);
            break;
        default: break;
    }
}
