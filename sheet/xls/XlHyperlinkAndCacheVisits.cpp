// Payloads of a worksheet's hyperlinks (HLINK with its link moniker, and the tool
// tip record after it), its label ranges, and the records of external references
// beside SUPBOOK: the reference count, external names and the cached values of
// external sheets (XCT and CRN).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {

constexpr uint8_t kHyperlinkClsid[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                         0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kUrlMonikerClsid[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                          0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kFileMonikerClsid[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint16_t kUrlMonikerMark = 0xC9E0;
constexpr uint32_t kMaxUnicodePathUnits = 32767;

constexpr uint32_t kHasMoniker = 0x001;
constexpr uint32_t kIsAbsolute = 0x002;
constexpr uint32_t kSiteGaveDisplayName = 0x004;
constexpr uint32_t kHasLocation = 0x008;
constexpr uint32_t kHasDisplayName = 0x010;
constexpr uint32_t kHasFrameName = 0x080;
constexpr uint32_t kMonikerSavedAsString = 0x100;
// Bits above those the record's contents depend on: carried unchanged.
constexpr uint32_t kOtherOptions = 0xFFFFFE00;

constexpr uint16_t kToolTipFixed = 10;

// UTF-16 units or 8-bit characters of a text as stored.
std::vector<uint16_t> UnitsOf(const XlString& s, bool* wide = nullptr) {
    std::vector<uint16_t> out;
    const int32_t encoding = s.Encoding();
    if (wide) *wide = encoding != XlEncoding::Compressed;
    if (encoding == XlEncoding::Compressed || encoding == XlEncoding::Utf16) {
        for (uint32_t i = 0; i < s.CharCount(); ++i) out.push_back(s.CharAt(i));
    } else {
        OcText copy;
        copy = s.Text();
        copy.ConvertCodePage(XlEncoding::Utf16);
        for (uint32_t i = 0; i < copy.length; ++i) out.push_back(uint16_t(copy.UnitAt(i)));
    }
    return out;
}

// count UTF-16 units, never more than the record still holds.
XlString* ReadUnits(XlParserVisitor& v, uint32_t count) {
    count = std::min(count, v.Left() / 2);
    auto text = std::make_unique<XlString>();
    uint8_t* bytes = static_cast<uint8_t*>(std::calloc(size_t(count) * 2 + 2, 1));
    if (!bytes) throw CsException(CsError::OutOfRange);
    text->SetText(bytes, count * 2 + 2, count, XlEncoding::Utf16);
    v.ReadBytes(bytes, count * 2);
    return text.release();
}

// count 8-bit characters, never more than the record still holds.
XlString* ReadChars(XlParserVisitor& v, uint32_t count) {
    count = std::min(count, v.Left());
    auto text = std::make_unique<XlString>();
    uint8_t* bytes = static_cast<uint8_t*>(std::calloc(size_t(count) + 1, 1));
    if (!bytes) throw CsException(CsError::OutOfRange);
    text->SetText(bytes, count + 1, count, XlEncoding::Compressed);
    v.ReadBytes(bytes, count);
    return text.release();
}

void SkipAtMost(XlParserVisitor& v, uint32_t n) { v.Skip(std::min(n, v.Left())); }

// A counted text: units including the closing NUL, the units, the NUL.
XlString* ReadHyperlinkString(XlParserVisitor& v) {
    const uint32_t count = v.Stream()->ReadUInt32();
    if (count == 0) return nullptr;
    XlString* text = ReadUnits(v, count - 1);
    SkipAtMost(v, 2);
    return text;
}

template <class R>
void ReadRanges(XlParserVisitor& v, int32_t count, R add) {
    if (count <= 0) return;
    const uint32_t n = std::min<uint32_t>(uint32_t(count), v.Left() / 8);
    for (uint32_t i = 0; i < n; ++i) {
        auto r = std::make_unique<XlRef>(false);
        v.Visit(*r);
        add(r.release());
    }
}

}  // namespace

// --- hyperlinks -----------------------------------------------------------------------

void XlParserVisitor::Visit(XlHLink& object) {
    BeginRecord();
    auto ref = std::make_unique<XlRef>(false);
    Visit(*ref);
    object.SetRef(ref.release());
    Skip(16 + 4);
    const uint32_t flags = m_stream->ReadUInt32();
    object.absolute = (flags & kIsAbsolute) != 0;
    object.savedAsString = (flags & kMonikerSavedAsString) != 0;
    object.otherOptions = flags & kOtherOptions;
    object.SetDisplayName(nullptr);
    object.SetFrameName(nullptr);
    object.SetLocation(nullptr);
    if (flags & (kSiteGaveDisplayName | kHasDisplayName)) object.SetDisplayName(ReadHyperlinkString(*this));
    if (flags & kHasFrameName) object.SetFrameName(ReadHyperlinkString(*this));
    if (!(flags & kHasMoniker)) {
        object.SetKind(XlHLinkKind::None);
    } else if (flags & kMonikerSavedAsString) {
        object.SetKind(XlHLinkKind::StringMoniker);
        object.SetTarget(ReadHyperlinkString(*this));
    } else {
        uint8_t clsid[16];
        ReadBytes(clsid, 16);
        if (uint16_t(clsid[0] | clsid[1] << 8) == kUrlMonikerMark) {
            object.SetKind(XlHLinkKind::Url);
            const uint32_t bytes = m_stream->ReadUInt32();
            if (bytes != 0) {
                object.SetTarget(ReadUnits(*this, bytes >= 2 ? uint16_t(bytes / 2 - 1) : 0));
                SkipAtMost(*this, 2);
            }
        } else {
            object.SetKind(XlHLinkKind::File);
            object.upLevels = m_stream->ReadUInt16();
            const uint32_t ansiLength = m_stream->ReadUInt32();
            if (ansiLength != 0) {
                object.SetShortPath(ReadChars(*this, ansiLength - 1));
                SkipAtMost(*this, 1);
            }
            Skip(24);
            const uint32_t pathSize = m_stream->ReadUInt32();
            if (pathSize != 0) {
                const uint32_t pathBytes = m_stream->ReadUInt32();
                if (pathBytes != 0) {
                    m_stream->ReadUInt16();
                    object.SetTarget(ReadUnits(*this, std::min(pathBytes / 2, kMaxUnicodePathUnits)));
                }
            }
        }
    }
    if (flags & kHasLocation) object.SetLocation(ReadHyperlinkString(*this));
    EndRecord(object);
}

namespace {
void WriteHyperlinkString(XlWriterVisitor& w, const XlString& text) {
    const std::vector<uint16_t> units = UnitsOf(text);
    w.Stream()->WriteUInt32(uint32_t(units.size()) + 1);
    for (uint16_t u : units) w.Stream()->WriteUInt16(u);
    w.Stream()->WriteUInt16(0);
}
}  // namespace

void XlWriterVisitor::Visit(XlHLink& object) {
    BeginRecord(object);
    const int32_t kind = object.Kind();
    XlRef none(false);
    XlRef ref = object.Ref() ? *object.Ref() : none;
    ref.shortColumns = false;
    Visit(ref);
    WriteBytes(kHyperlinkClsid, 16);
    m_stream->WriteUInt32(2);
    uint32_t flags = 0;
    if (kind != XlHLinkKind::None) flags |= kHasMoniker;
    if (object.absolute) flags |= kIsAbsolute;
    if (object.DisplayName()) flags |= kSiteGaveDisplayName | kHasDisplayName;
    if (object.Location()) flags |= kHasLocation;
    if (object.FrameName()) flags |= kHasFrameName;
    if (object.savedAsString) flags |= kMonikerSavedAsString;
    flags |= object.otherOptions & kOtherOptions;
    m_stream->WriteUInt32(flags);
    if (object.DisplayName()) WriteHyperlinkString(*this, *object.DisplayName());
    if (object.FrameName()) WriteHyperlinkString(*this, *object.FrameName());
    const XlString* target = object.Target();
    switch (kind) {
        case XlHLinkKind::StringMoniker:
            if (target) WriteHyperlinkString(*this, *target);
            break;
        case XlHLinkKind::Url: {
            // A link without a target still carries its moniker, with an empty URL.
            const std::vector<uint16_t> units = target ? UnitsOf(*target) : std::vector<uint16_t>();
            WriteBytes(kUrlMonikerClsid, 16);
            m_stream->WriteUInt32(2 * (uint32_t(units.size()) + 1));
            for (uint16_t u : units) m_stream->WriteUInt16(u);
            m_stream->WriteUInt16(0);
            break;
        }
        case XlHLinkKind::File: {
            WriteBytes(kFileMonikerClsid, 16);
            m_stream->WriteUInt16(object.upLevels);
            // The 8-bit path's length counts its closing zero, so it is never 0.
            const std::vector<uint16_t> ansi = object.ShortPath() ? UnitsOf(*object.ShortPath()) : std::vector<uint16_t>();
            m_stream->WriteUInt32(uint32_t(ansi.size()) + 1);
            for (uint16_t c : ansi) m_stream->WriteUInt8(uint8_t(c));
            m_stream->WriteUInt8(0);
            m_stream->WriteUInt16(0xFFFF);
            m_stream->WriteUInt16(0xDEAD);
            const uint8_t zeros[20] = {};
            WriteBytes(zeros, 20);
            if (target) {
                const std::vector<uint16_t> units = UnitsOf(*target);
                const uint32_t n = std::min<uint32_t>(uint32_t(units.size()), kMaxUnicodePathUnits);
                m_stream->WriteUInt32(2 * n + 6);
                m_stream->WriteUInt32(2 * n);
                m_stream->WriteUInt16(3);
                for (uint32_t i = 0; i < n; ++i) m_stream->WriteUInt16(units[i]);
            } else {
                m_stream->WriteUInt32(0);
            }
            break;
        }
        default: break;
    }
    if (object.Location()) WriteHyperlinkString(*this, *object.Location());
    EndRecord();
}

void XlParserVisitor::Visit(XlHLinkToolTip& object) {
    BeginRecord();
    m_stream->ReadUInt16();
    auto ref = std::make_unique<XlRef>(false);
    Visit(*ref);
    object.SetRef(ref.release());
    object.SetText(nullptr);
    if (object.Length() > kToolTipFixed) object.SetText(ReadUnits(*this, uint32_t(object.Length() - kToolTipFixed) / 2));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlHLinkToolTip& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(XlHLinkToolTip::kRecordNumber);
    XlRef none(false);
    XlRef ref = object.Ref() ? *object.Ref() : none;
    ref.shortColumns = false;
    Visit(ref);
    if (const XlString* text = object.Text()) {
        bool wide = true;
        const std::vector<uint16_t> units = UnitsOf(*text, &wide);
        for (uint16_t u : units) {
            if (wide) m_stream->WriteUInt16(u);
            else m_stream->WriteUInt8(uint8_t(u));
        }
    }
    EndRecord();
}

// --- label ranges ---------------------------------------------------------------------

void XlParserVisitor::Visit(XlLabelRanges& object) {
    BeginRecord();
    object.ClearRowRanges();
    object.ClearColumnRanges();
    object.ownsRowRanges = 1;
    object.ownsColumnRanges = 1;
    ReadRanges(*this, m_stream->ReadInt16(), [&](XlRef* r) { object.AddRowRange(r); });
    ReadRanges(*this, m_stream->ReadInt16(), [&](XlRef* r) { object.AddColumnRange(r); });
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlLabelRanges& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t(object.RowRangeCount()));
    for (uint32_t i = 0; i < object.RowRangeCount(); ++i) {
        XlRef r = *object.GetRowRange(i);
        r.shortColumns = false;
        Visit(r);
    }
    m_stream->WriteUInt16(uint16_t(object.ColumnRangeCount()));
    for (uint32_t i = 0; i < object.ColumnRangeCount(); ++i) {
        XlRef r = *object.GetColumnRange(i);
        r.shortColumns = false;
        Visit(r);
    }
    EndRecord();
}

// --- external references ----------------------------------------------------------------

void XlParserVisitor::Visit(XlExternCount& object) {
    BeginRecord();
    object.SetCount(m_stream->ReadInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlExternCount& object) {
    BeginRecord(object);
    m_stream->WriteInt16(object.GetCount());
    EndRecord();
}

void XlParserVisitor::Visit(XlXct& object) {
    BeginRecord();
    object.SetCrnCount(m_stream->ReadInt16());
    object.SetSheetIndex(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlXct& object) {
    BeginRecord(object);
    m_stream->WriteInt16(object.GetCrnCount());
    m_stream->WriteUInt16(object.GetSheetIndex());
    EndRecord();
}

void XlParserVisitor::Visit(XlCrn& object) {
    BeginRecord();
    object.lastColumn = m_stream->ReadUInt8();
    object.firstColumn = m_stream->ReadUInt8();
    object.row = m_stream->ReadUInt16();
    object.ClearValues();
    // Every value takes at least its type byte, so this ends with the record.
    while (Left() > 0) {
        auto value = std::make_unique<XlOper>();
        Visit(*value);
        object.AddValue(value.release());
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlCrn& object) {
    BeginRecord(object);
    m_stream->WriteUInt8(object.lastColumn);
    m_stream->WriteUInt8(object.firstColumn);
    m_stream->WriteUInt16(object.row);
    uint32_t limit = RecordLimit();
    for (uint32_t i = 0; i < object.ValueCount(); ++i) {
        XlOper& value = *object.GetValue(i);
        // A value starts in the record that holds its fixed part; a text may
        // run on into the next one.
        BreakForContinue(std::min<uint32_t>(uint32_t(std::max(value.ComputeLength(), 1)), 9), limit);
        Visit(value);
    }
    EndRecord();
}

void XlParserVisitor::Visit(XlExternName& object) {
    BeginRecord();
    const uint16_t flags = m_stream->ReadUInt16();
    object.builtIn = flags & 0x0001;
    object.wantAdvise = flags & 0x0002;
    object.wantPicture = flags & 0x0004;
    object.ole = flags & 0x0008;
    object.oleLink = flags & 0x0010;
    object.clipboardFormat = (flags >> 5) & 0x03FF;
    object.body = m_stream->ReadUInt32();
    object.nameLength = m_stream->ReadUInt8();
    object.SetName(nullptr);
    if (object.nameLength != 0) {
        object.SetName(object.Version() == XlVersion::Biff8 ? ReadUnicodeStringNoCch(uint16_t(object.nameLength))
                                                            : ReadCodePageText(uint32_t(object.nameLength)));
    }
    object.SetFormula(nullptr, 0);
    object.ClearValues();
    object.columns = 0;
    object.rows = 0;
    const int32_t kind = object.GetKind();
    if (kind == 0) {
        const int16_t size = m_stream->ReadInt16();
        uint32_t n = std::min<uint32_t>(size > 0 ? uint32_t(size) : 0, Left());
        if (n) {
            std::unique_ptr<uint8_t[]> block(new uint8_t[n]);
            ReadBytes(block.get(), n);
            object.SetFormula(block.release(), uint16_t(n));
        }
    } else if (kind == 1 && !object.ole && Left() >= 3) {
        object.columns = uint16_t(m_stream->ReadUInt8() + 1);
        object.rows = uint16_t(m_stream->ReadUInt16() + 1);
        // Every value takes at least its type byte: a matrix larger than the
        // record keeps the values the record holds.
        const uint32_t count = uint32_t(object.columns) * object.rows;
        for (uint32_t i = 0; i < count && Left() > 0; ++i) {
            auto value = std::make_unique<XlOper>();
            Visit(*value);
            object.AddValue(value.release());
        }
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlExternName& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t((object.builtIn ? 0x0001 : 0) | (object.wantAdvise ? 0x0002 : 0) |
                                   (object.wantPicture ? 0x0004 : 0) | (object.ole ? 0x0008 : 0) |
                                   (object.oleLink ? 0x0010 : 0) | (object.clipboardFormat & 0x03FF) << 5));
    m_stream->WriteUInt32(object.body);
    uint32_t limit = RecordLimit();
    if (object.nameLength != 0 && object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::Bits8);
    else m_stream->WriteUInt8(0);
    const int32_t kind = object.GetKind();
    if (kind == 0) {
        m_stream->WriteUInt16(object.FormulaLength());
        WriteBytes(object.Formula(), object.FormulaLength());
    } else if (kind == 1 && !object.ole && object.columns && object.rows) {
        m_stream->WriteUInt8(uint8_t(object.columns - 1));
        m_stream->WriteUInt16(uint16_t(object.rows - 1));
        for (uint32_t i = 0; i < object.ValueCount(); ++i) Visit(*object.GetValue(i));
    }
    EndRecord();
}
