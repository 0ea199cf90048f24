// Payloads of a worksheet's conditional formats (CONDFMT and its CF rules, with
// the differential format each rule carries) and of its data validation (DVAL
// and its DV rules), read by the parser visitor and written by the writer visitor.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {

constexpr uint32_t kDxfFontSize = 118;
constexpr uint32_t kDxfFontNameRoom = 64;

// Reads count ranges of the 8-byte form, never more than the record still holds.
template <class Add>
void ReadRanges(XlParserVisitor& v, uint32_t count, Add add) {
    count = std::min<uint32_t>(count, v.Left() / 8);
    for (uint32_t i = 0; i < count; ++i) {
        auto r = std::make_unique<XlRef>(false);
        v.Visit(*r);
        add(r.release());
    }
}

// A byte block of at most what the record still holds; size comes back as read.
std::unique_ptr<uint8_t[]> ReadBlock(XlParserVisitor& v, uint32_t& size) {
    size = std::min(size, v.Left());
    std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
    v.ReadBytes(block.get(), size);
    return block;
}

// The characters of a string as stored: one byte each when compressed, else
// UTF-16 units (texts of a code page are converted first).
struct Units {
    bool wide = false;
    std::vector<uint16_t> units;
};

Units UnitsOf(const XlString& s) {
    Units u;
    const int32_t encoding = s.Encoding();
    u.wide = encoding != XlEncoding::Compressed;
    if (encoding == XlEncoding::Compressed || encoding == XlEncoding::Utf16) {
        for (uint32_t i = 0; i < s.CharCount(); ++i) u.units.push_back(s.CharAt(i));
    } else {
        OcText copy;
        copy = s.Text();
        copy.ConvertCodePage(XlEncoding::Utf16);
        for (uint32_t i = 0; i < copy.length; ++i) u.units.push_back(uint16_t(copy.UnitAt(i)));
    }
    return u;
}

}  // namespace

// --- the differential format and its parts --------------------------------------------

void XlParserVisitor::Visit(XlDXf& object) {
    uint32_t flags = 0;
    for (int i = 0; i < 4; ++i) flags |= uint32_t(m_stream->ReadUInt8()) << (8 * i);
    uint16_t flags2 = m_stream->ReadUInt8();
    flags2 |= uint16_t(m_stream->ReadUInt8()) << 8;
    object.flags = flags;
    object.flags2 = flags2;
    // Each part the flags announce follows in this order.
    auto read = [&](uint32_t bit, auto part, auto set) {
        if (!(flags & bit)) return;
        Visit(*part);
        (object.*set)(part.release());
    };
    read(XlDXf::kUserFormatBit, std::make_unique<XlDXfUserFmt>(uint8_t(flags2 & 1)), &XlDXf::SetUserFormat);
    read(XlDXf::kFontBit, std::make_unique<XlDXfFont>(), &XlDXf::SetFont);
    read(XlDXf::kAlignmentBit, std::make_unique<XlDXfAlign>(), &XlDXf::SetAlignment);
    read(XlDXf::kBordersBit, std::make_unique<XlDXfBorders>(), &XlDXf::SetBorders);
    read(XlDXf::kPatternBit, std::make_unique<XlDXfPattern>(), &XlDXf::SetPattern);
    read(XlDXf::kProtectionBit, std::make_unique<XlDXfProtect>(), &XlDXf::SetProtection);
}

void XlWriterVisitor::Visit(XlDXf& object) {
    for (int i = 0; i < 4; ++i) m_stream->WriteUInt8(uint8_t(object.flags >> (8 * i)));
    m_stream->WriteUInt8(uint8_t(object.flags2));
    m_stream->WriteUInt8(uint8_t(object.flags2 >> 8));
    if ((object.flags & XlDXf::kUserFormatBit) && object.UserFormat()) Visit(*object.UserFormat());
    if ((object.flags & XlDXf::kFontBit) && object.Font()) Visit(*object.Font());
    if ((object.flags & XlDXf::kAlignmentBit) && object.Alignment()) Visit(*object.Alignment());
    if ((object.flags & XlDXf::kBordersBit) && object.Borders()) Visit(*object.Borders());
    if ((object.flags & XlDXf::kPatternBit) && object.Pattern()) Visit(*object.Pattern());
    if ((object.flags & XlDXf::kProtectionBit) && object.Protection()) Visit(*object.Protection());
}

void XlParserVisitor::Visit(XlDXfUserFmt& object) {
    if (!object.userDefined) {
        object.formatIndex = m_stream->ReadUInt16();
        return;
    }
    const uint16_t size = m_stream->ReadUInt16();
    if (size >= 4) {
        // The text ends where the part says, and never beyond the record.
        const int64_t end = std::min<int64_t>(int64_t(m_stream->Tell()) + size, std::max<int64_t>(m_recordEnd, 0));
        delete m_string;
        m_string = new XlString();
        m_strings.Read(m_stream, uint32_t(end), m_string);
        object.SetFormatString(m_string);
        m_string = nullptr;
    }
}

void XlWriterVisitor::Visit(XlDXfUserFmt& object) {
    if (!object.userDefined) {
        m_stream->WriteUInt16(object.formatIndex);
        return;
    }
    const XlString* text = object.FormatString();
    if (!text) {
        m_stream->WriteUInt16(0);
        return;
    }
    const Units u = UnitsOf(*text);
    const uint32_t count = std::min<uint32_t>(uint32_t(u.units.size()), 0xFFFF);
    m_stream->WriteUInt16(uint16_t(std::min<uint32_t>(2 + 3 + count * (u.wide ? 2 : 1), 0xFFFF)));
    m_stream->WriteUInt16(uint16_t(count));
    m_stream->WriteUInt8(u.wide ? 1 : 0);
    for (uint32_t i = 0; i < count; ++i) {
        if (u.wide) m_stream->WriteUInt16(u.units[i]);
        else m_stream->WriteUInt8(uint8_t(u.units[i]));
    }
}

void XlParserVisitor::Visit(XlDXfFont& object) {
    const uint32_t start = m_stream->Tell();
    const uint8_t count = m_stream->ReadUInt8();
    if (count >= 1 && count <= 64) {
        const uint8_t flags = m_stream->ReadUInt8();
        if (flags <= 1) {
            // The name never reads past its 63-byte field.
            const uint32_t fieldEnd = start + kDxfFontNameRoom;
            const uint16_t fits = uint16_t(std::min<uint32_t>(count, (fieldEnd - (start + 2)) / (flags ? 2 : 1)));
            delete m_string;
            m_string = new XlString();
            m_strings.ReadBody(m_stream, fits, flags, uint32_t(std::min<int64_t>(fieldEnd, std::max<int64_t>(m_recordEnd, 0))),
                               m_string);
            object.SetName(m_string);
            m_string = nullptr;
        }
    }
    m_stream->Seek(int32_t(start + kDxfFontNameRoom), 0);
    object.height = m_stream->ReadInt32();
    object.style = m_stream->ReadUInt32() & 0xB7;
    object.weight = m_stream->ReadUInt16();
    object.escapement = m_stream->ReadInt16();
    object.underline = m_stream->ReadUInt8();
    object.charSet = m_stream->ReadUInt8();
    object.family = m_stream->ReadUInt8();
    m_stream->ReadUInt8();
    object.color = m_stream->ReadInt32();
    object.reserved1 = m_stream->ReadUInt32();
    object.styleNotSet = m_stream->ReadUInt32();
    object.escapementNotSet = m_stream->ReadUInt32();
    object.underlineNotSet = m_stream->ReadUInt32();
    object.weightNotSet = m_stream->ReadUInt32();
    object.reserved2 = m_stream->ReadUInt32();
    object.ich = m_stream->ReadUInt32();
    object.cch = m_stream->ReadUInt32();
    object.fontIndex = m_stream->ReadUInt16() & 0xFF;
}

void XlWriterVisitor::Visit(XlDXfFont& object) {
    uint8_t field[kDxfFontNameRoom] = {};
    if (const XlString* name = object.Name()) {
        const Units u = UnitsOf(*name);
        const uint32_t room = (kDxfFontNameRoom - 2) / (u.wide ? 2 : 1);
        const uint32_t count = std::min<uint32_t>(std::min<uint32_t>(uint32_t(u.units.size()), room), 64);
        field[0] = uint8_t(count);
        field[1] = u.wide ? 1 : 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (u.wide) {
                field[2 + 2 * i] = uint8_t(u.units[i]);
                field[3 + 2 * i] = uint8_t(u.units[i] >> 8);
            } else {
                field[2 + i] = uint8_t(u.units[i]);
            }
        }
    }
    WriteBytes(field, kDxfFontNameRoom);
    m_stream->WriteInt32(object.height);
    m_stream->WriteUInt32((object.style & 0xB7) | (object.underline ? 0x04 : 0));
    m_stream->WriteUInt16(object.weight);
    m_stream->WriteUInt16(uint16_t(object.escapement));
    m_stream->WriteUInt8(uint8_t(object.underline));
    m_stream->WriteUInt8(object.charSet);
    m_stream->WriteUInt8(object.family);
    m_stream->WriteUInt8(0);
    m_stream->WriteInt32(object.color);
    m_stream->WriteUInt32(object.reserved1);
    m_stream->WriteUInt32(object.styleNotSet);
    m_stream->WriteUInt32(object.escapementNotSet);
    m_stream->WriteUInt32(object.underlineNotSet);
    m_stream->WriteUInt32(object.weightNotSet);
    m_stream->WriteUInt32(object.reserved2);
    m_stream->WriteUInt32(object.ich);
    m_stream->WriteUInt32(object.cch);
    m_stream->WriteUInt8(uint8_t(object.fontIndex));
    m_stream->WriteUInt8(0);
}

void XlParserVisitor::Visit(XlDXfAlign& object) {
    const uint8_t first = m_stream->ReadUInt8();
    object.horizontal = first & 0x07;
    object.wrap = (first >> 3) & 1;
    object.vertical = (first >> 4) & 0x07;
    object.rotation = m_stream->ReadUInt8();
    const uint16_t indent = m_stream->ReadUInt16();
    object.indent = indent & 0x0F;
    object.shrinkToFit = (indent >> 4) & 1;
    object.relativeIndent = m_stream->ReadInt32();
}

void XlWriterVisitor::Visit(XlDXfAlign& object) {
    m_stream->WriteUInt8(uint8_t((object.horizontal & 0x07) | (object.wrap ? 0x08 : 0) | (object.vertical & 0x07) << 4));
    m_stream->WriteUInt8(uint8_t(object.rotation));
    m_stream->WriteUInt16(uint16_t((object.indent & 0x0F) | (object.shrinkToFit ? 0x10 : 0)));
    m_stream->WriteInt32(object.relativeIndent);
}

void XlParserVisitor::Visit(XlDXfBorders& object) {
    const uint16_t styles = m_stream->ReadUInt16();
    object.leftStyle = styles & 0x0F;
    object.rightStyle = (styles >> 4) & 0x0F;
    object.topStyle = (styles >> 8) & 0x0F;
    object.bottomStyle = (styles >> 12) & 0x0F;
    const uint16_t sides = m_stream->ReadUInt16();
    object.leftColor = sides & 0x7F;
    object.rightColor = (sides >> 7) & 0x7F;
    const uint32_t rest = m_stream->ReadUInt32();
    object.topColor = rest & 0x7F;
    object.bottomColor = (rest >> 7) & 0x7F;
}

void XlWriterVisitor::Visit(XlDXfBorders& object) {
    m_stream->WriteUInt16(uint16_t((object.leftStyle & 0x0F) | (object.rightStyle & 0x0F) << 4 |
                                   (object.topStyle & 0x0F) << 8 | (object.bottomStyle & 0x0F) << 12));
    m_stream->WriteUInt16(uint16_t((object.leftColor & 0x7F) | (object.rightColor & 0x7F) << 7));
    m_stream->WriteUInt32(uint32_t(object.topColor & 0x7F) | uint32_t(object.bottomColor & 0x7F) << 7);
}

void XlParserVisitor::Visit(XlDXfPattern& object) {
    object.pattern = m_stream->ReadUInt16() >> 10;
    const uint16_t colors = m_stream->ReadUInt16();
    object.foreground = colors & 0x7F;
    object.background = (colors >> 7) & 0x7F;
}

void XlWriterVisitor::Visit(XlDXfPattern& object) {
    m_stream->WriteUInt16(uint16_t((object.pattern & 0x3F) << 10));
    m_stream->WriteUInt16(uint16_t((object.foreground & 0x7F) | (object.background & 0x7F) << 7));
}

void XlParserVisitor::Visit(XlDXfProtect& object) {
    const uint16_t bits = m_stream->ReadUInt16();
    object.locked = bits & 1;
    object.hidden = (bits >> 1) & 1;
}

void XlWriterVisitor::Visit(XlDXfProtect& object) {
    m_stream->WriteUInt16(uint16_t((object.locked ? 1 : 0) | (object.hidden ? 2 : 0)));
}

// --- conditional formats ------------------------------------------------------------

void XlParserVisitor::Visit(XlCondFmt& object) {
    BeginRecord();
    object.ruleCount = m_stream->ReadUInt16();
    object.toughRecalc = m_stream->ReadUInt16() & 1;
    auto bound = std::make_unique<XlRef>(false);
    Visit(*bound);
    object.SetBoundingRange(bound.release());
    object.ClearRefs();
    const uint16_t count = m_stream->ReadUInt16();
    ReadRanges(*this, count, [&](XlRef* r) { object.AddRef(r); });
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlCondFmt& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.ruleCount);
    m_stream->WriteUInt16(object.toughRecalc ? 1 : 0);
    XlRef none(false);
    Visit(object.BoundingRange() ? *object.BoundingRange() : none);
    m_stream->WriteUInt16(uint16_t(object.RefCount()));
    for (uint32_t i = 0; i < object.RefCount(); ++i) {
        XlRef r = *object.GetRef(i);
        r.shortColumns = false;
        Visit(r);
    }
    EndRecord();
}

void XlParserVisitor::Visit(XlCf& object) {
    BeginRecord();
    object.conditionType = m_stream->ReadUInt8();
    object.comparison = m_stream->ReadUInt8();
    const int16_t size1 = m_stream->ReadInt16();
    const int16_t size2 = m_stream->ReadInt16();
    auto dxf = std::make_unique<XlDXf>();
    Visit(*dxf);
    object.SetDifferentialFormat(dxf.release());
    // A formula longer than the record keeps what the record holds.
    uint32_t n1 = size1 > 0 ? uint32_t(size1) : 0;
    if (n1) object.SetFormula1(ReadBlock(*this, n1).release());
    object.formula1Size = uint16_t(n1);
    uint32_t n2 = size2 > 0 ? uint32_t(size2) : 0;
    if (n2) object.SetFormula2(ReadBlock(*this, n2).release());
    object.formula2Size = uint16_t(n2);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlCf& object) {
    BeginRecord(object);
    const uint16_t size1 = object.Formula1() ? object.formula1Size : 0;
    const uint16_t size2 = object.Formula2() ? object.formula2Size : 0;
    m_stream->WriteUInt8(uint8_t(object.conditionType));
    m_stream->WriteUInt8(uint8_t(object.comparison));
    m_stream->WriteUInt16(size1);
    m_stream->WriteUInt16(size2);
    if (object.DifferentialFormat()) {
        Visit(*object.DifferentialFormat());
    } else {
        XlDXf none;
        Visit(none);
    }
    if (int16_t(size1) > 0) WriteBytes(object.Formula1(), size1);
    if (int16_t(size2) > 0) WriteBytes(object.Formula2(), size2);
    EndRecord();
}

// --- data validation ----------------------------------------------------------------

void XlParserVisitor::Visit(XlDVal& object) {
    BeginRecord();
    const uint16_t flags = m_stream->ReadUInt16();
    object.windowClosed = flags & 1;
    object.windowPinned = (flags >> 1) & 1;
    object.cached = (flags >> 2) & 1;
    object.x = m_stream->ReadInt32();
    object.y = m_stream->ReadInt32();
    object.dropDownId = m_stream->ReadInt32();
    object.dvCount = m_stream->ReadInt32();
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlDVal& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t((object.windowClosed ? 1 : 0) | (object.windowPinned ? 2 : 0) | (object.cached ? 4 : 0)));
    m_stream->WriteInt32(object.x);
    m_stream->WriteInt32(object.y);
    m_stream->WriteInt32(object.dropDownId);
    m_stream->WriteInt32(object.dvCount);
    EndRecord();
}

void XlParserVisitor::Visit(XlDV& object) {
    BeginRecord();
    const uint32_t flags = m_stream->ReadUInt32();
    object.dataType = flags & 0x0F;
    object.errorStyle = (flags >> 4) & 0x07;
    object.explicitList = (flags >> 7) & 1;
    object.allowBlank = (flags >> 8) & 1;
    object.noDropDown = (flags >> 9) & 1;
    object.imeMode = uint8_t(flags >> 10);
    object.showPrompt = (flags >> 18) & 1;
    object.showError = (flags >> 19) & 1;
    object.comparison = int32_t((flags >> 20) & 0x0F) + 1;
    object.SetPromptTitle(ReadUnicodeString());
    object.SetErrorTitle(ReadUnicodeString());
    object.SetPromptText(ReadUnicodeString());
    object.SetErrorText(ReadUnicodeString());
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<XlSxFmla> formula(object.NewFormula());
        const uint16_t size = m_stream->ReadUInt16();
        formula->nameCount = m_stream->ReadUInt16();
        uint32_t n = size;
        if (n) {
            std::unique_ptr<uint8_t[]> block = ReadBlock(*this, n);
            formula->SetFormula(block.release(), uint16_t(n));
        }
        formula->Header().length = int32_t(4 + n);
        if (i == 0) object.SetFormula1(formula.release());
        else object.SetFormula2(formula.release());
    }
    object.ClearRefs();
    const uint16_t count = m_stream->ReadUInt16();
    ReadRanges(*this, count, [&](XlRef* r) { object.AddRef(r); });
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlDV& object) {
    BeginRecord(object);
    m_stream->WriteUInt32(uint32_t(object.dataType & 0x0F) | uint32_t(object.errorStyle & 0x07) << 4 |
                          uint32_t(object.explicitList ? 1 : 0) << 7 | uint32_t(object.allowBlank ? 1 : 0) << 8 |
                          uint32_t(object.noDropDown ? 1 : 0) << 9 | uint32_t(object.imeMode) << 10 |
                          uint32_t(object.showPrompt ? 1 : 0) << 18 | uint32_t(object.showError ? 1 : 0) << 19 |
                          uint32_t((object.comparison - 1) & 0x0F) << 20);
    uint32_t limit = RecordLimit();
    const XlString* texts[4] = {object.PromptTitle(), object.ErrorTitle(), object.PromptText(), object.ErrorText()};
    for (const XlString* t : texts) {
        if (t) {
            WriteXLUnicodeString(*t, limit, CountWidth::Bits16);
        } else {
            m_stream->WriteUInt16(0);
            m_stream->WriteUInt8(0);
        }
    }
    // A rule built without a formula gets an empty one, so the ranges stay where
    // a reader looks for them.
    for (const XlSxFmla* f : {object.Formula1(), object.Formula2()}) {
        const uint16_t size = f && f->Formula() ? f->FormulaLength() : 0;
        m_stream->WriteUInt16(size);
        m_stream->WriteUInt16(f ? f->nameCount : 0);
        WriteBytes(f ? f->Formula() : nullptr, size);
    }
    m_stream->WriteUInt16(uint16_t(object.RefCount()));
    for (uint32_t i = 0; i < object.RefCount(); ++i) {
        XlRef r = *object.GetRef(i);
        r.shortColumns = false;
        Visit(r);
    }
    EndRecord();
}
