// Fonts, number formats, cell formats, styles and colours: ownership, the file
// numbering of fonts, built-in formats and styles, and the colour lookup.
#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"

#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

namespace {
#include "RXF_Excel/src/XlObjectModel/XlFormattingTables.inc"

constexpr uint32_t kFixedColors[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00,
                                      0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
constexpr int kCodePage1252 = 1252;
// BIFF5's palette differs from BIFF8's at colour index 47.
constexpr uint32_t kBiff5Colour47 = 0xE3E3E3;

const char* const kBuiltinStyleNames[10] = {"Normal",  "RowLevel_n", "ColLevel_n", "Comma",     "Currency",
                                            "Percent", "Comma[0]",   "Currency[0]", "Hyperlink", "Followed Hyperlink"};

void SetText1252(OcText& text, const char* s) {
    const uint32_t n = uint32_t(std::strlen(s));
    text.codePage = kCodePage1252;
    text.Assign(s, n + 1);
    text.length = n;
}

XlString* NewAnsiString(const char* s) {
    auto* str = new XlString();
    str->SetAnsiText(s);
    return str;
}
}  // namespace

void XlFont::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlFont::SetName(XlString* name) {
    if (name != m_name) delete m_name;
    m_name = name;
}

XlFont& XlFont::operator=(const XlFont& other) {
    if (this == &other) return *this;
    m_header = other.m_header;
    SetName(other.m_name ? new XlString(*other.m_name) : nullptr);
    height = other.height;
    colorIndex = other.colorIndex;
    weight = other.weight;
    escapement = other.escapement;
    oldBold = other.oldBold;
    italic = other.italic;
    oldUnderline = other.oldUnderline;
    strikeOut = other.strikeOut;
    outline = other.outline;
    shadow = other.shadow;
    underline = other.underline;
    family = other.family;
    charSet = other.charSet;
    return *this;
}

XlFontTable::XlFontTable() { SetText1252(defaultName, "Arial"); }

void XlFontTable::Add(XlFont* font) {
    ChAutoPtr<XlFont> holder(font);
    m_fonts.AppendOwned(holder);
}

void XlFontTable::ResetToDefaults() {
    Clear();
    for (int i = 0; i < 4; ++i) {
        ChAutoPtr<XlFont> font(new XlFont());
        font->SetName(new XlString(defaultName));
        font->height = int16_t(defaultHeight);
        m_fonts.AppendOwned(font);
    }
}

void XlFontTable::CopyFrom(const XlFontTable& other) {
    if (this == &other) return;
    Clear();
    defaultName = other.defaultName;
    defaultHeight = other.defaultHeight;
    for (uint32_t i = 0; i < other.StoredCount(); ++i) {
        const XlFont* source = other.m_fonts.At(i);
        if (source->RecordNumber() != XlFont::kRecordNumber) continue;
        ChAutoPtr<XlFont> font(new XlFont());
        *font = *source;
        m_fonts.AppendOwned(font);
    }
}

uint32_t XlFontTable::GetFontCount() const {
    const uint32_t n = m_fonts.GetCount();
    return n > 4 ? n + 1 : n;
}

XlFont* XlFontTable::GetFont(uint32_t index) const { return m_fonts.At(index > 3 ? index - 1 : index); }

const OcText* XlFontTable::GetFontName(uint32_t i) const {
    const XlString* name = GetFont(i)->Name();
    return name ? &name->Text() : nullptr;
}

void XlFormat::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlFormat::SetFormatString(XlString* s) {
    if (s != m_string) delete m_string;
    m_string = s;
}

XlContentFormatTable::XlContentFormatTable() {
    static_assert(sizeof(kXlBuiltinFormats) / sizeof(kXlBuiltinFormats[0]) == 36, "36 built-in formats");
    for (int i = 0; i < 36; ++i) {
        m_builtinIndex[i] = kXlBuiltinFormats[i].index;
        SetText1252(m_builtin[i], kXlBuiltinFormats[i].text);
    }
}

const char* XlContentFormatTable::BuiltinText(int index) {
    for (const XlBuiltinFormat& f : kXlBuiltinFormats)
        if (f.index == index) return f.text;
    return nullptr;
}

void XlContentFormatTable::ResetToDefaults() {
    Clear();
    for (int index : {5, 6, 7, 8, 42, 41, 44, 43}) {
        auto* format = new XlFormat();
        Add(format);
        format->formatIndex = uint16_t(index);
        format->SetFormatString(NewAnsiString(BuiltinText(index)));
    }
}

int32_t XlContentFormatTable::FindFormat(uint16_t ifmt) const {
    for (uint32_t i = 0; i < Count(); ++i) {
        const uint16_t here = FormatAt(i)->formatIndex;
        if (here == ifmt) return int32_t(i);
        if (here > ifmt) return -1;
    }
    return -1;
}

uint16_t XlContentFormatTable::GetFormatIndexAt(uint32_t position) const { return FormatAt(position)->formatIndex; }

const OcText& XlContentFormatTable::GetFormatString(uint16_t ifmt) const {
    const int32_t position = FindFormat(ifmt);
    if (position >= 0) {
        const XlString* s = FormatAt(uint32_t(position))->FormatString();
        if (!s) throw CsException(CsError::MissingObject);
        return s->Text();
    }
    for (int i = 0; i < 36; ++i)
        if (m_builtinIndex[i] == ifmt) return m_builtin[i];
    throw CsException(XlError::UnsupportedVersion);
}

void XlXf::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlCellFormatTable::Add(XlXf* xf) {
    ChAutoPtr<XlXf> holder(xf);
    m_xfs.AppendOwned(holder);
}

void XlCellFormatTable::ResetToDefaults() {
    Clear();
    for (uint16_t index = 0; index < 21; ++index) {
        ChAutoPtr<XlXf> xf(new XlXf());
        if (index == 0) {
            xf->SetAttributesUsed(0);
        } else if (index <= 2) {
            xf->font = 1;
        } else if (index <= 4) {
            xf->font = 2;
        } else if (index == 15) {
            xf->style = 0;
            xf->parent = 0;
            xf->SetAttributesUsed(0);
        } else if (index >= 16) {
            static constexpr uint16_t kFormats[5] = {43, 41, 44, 42, 9};
            xf->font = 1;
            xf->format = kFormats[index - 16];
            xf->numberUsed = 0;
            xf->fontUsed = 1;
        }
        m_xfs.AppendOwned(xf);
    }
}

void XlStyle::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlStyle::SetName(XlString* name) {
    if (name != m_name) delete m_name;
    m_name = name;
}

const char* XlStyleTable::BuiltinName(int32_t id) { return id >= 0 && id < 10 ? kBuiltinStyleNames[id] : nullptr; }

void XlStyleTable::ResetToDefaults() {
    Clear();
    static constexpr struct {
        int32_t id;
        uint16_t xf;
    } kDefaults[6] = {{3, 16}, {6, 17}, {4, 18}, {7, 19}, {0, 0}, {5, 20}};
    for (const auto& d : kDefaults) {
        auto* style = new XlStyle();
        Add(style);
        style->builtinId = d.id;
        style->xf = d.xf;
    }
}

void XlPalette::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlPalette::Free() {
    if (m_owns) delete[] m_colors;
    m_colors = nullptr;
    m_count = 0;
}

void XlPalette::SetColors(uint32_t* colors, uint16_t count) {
    if (colors != m_colors) Free();
    m_colors = colors;
    m_count = colors ? count : 0;
    m_owns = 1;
}

void XlPalette::LendColors(uint32_t* colors, uint16_t count) {
    if (colors != m_colors) Free();
    m_colors = colors;
    m_count = colors ? count : 0;
    m_owns = 0;
}

XlColorTable::~XlColorTable() {
    delete[] m_palette;
    delete[] m_fixed;
}

void XlColorTable::InitFixedColors() {
    if (!m_fixed) m_fixed = new uint32_t[8];
    std::memcpy(m_fixed, kFixedColors, sizeof kFixedColors);
}

void XlColorTable::ResetToDefaultPalette() {
    const uint16_t count = version >= XlVersion::Biff5 ? 56 : 16;
    uint32_t* colors = new uint32_t[count];
    std::memcpy(colors, kXlDefaultPalette, sizeof(uint32_t) * count);
    if (version == XlVersion::Biff5) colors[47 - 8] = kBiff5Colour47;
    delete[] m_palette;
    m_palette = colors;
    m_count = count;
    m_default = 1;
}

void XlColorTable::SetPalette(uint32_t* colors, uint16_t count) {
    if (!colors) {
        ResetToDefaultPalette();
        return;
    }
    if (colors != m_palette) delete[] m_palette;
    m_palette = colors;
    m_count = count;
    m_default = 0;
}

int32_t XlColorTable::GetColor(uint32_t index) const {
    const uint32_t* fixed = m_fixed ? m_fixed : kFixedColors;
    switch (index) {
        case 0x7FFF: return -1;
        case 64: case 77: case 79: return int32_t(fixed[0]);
        case 65: case 78: return int32_t(fixed[1]);
        default: break;
    }
    if (index < 8) return int32_t(fixed[index]);
    if (m_palette && index < uint32_t(m_count) + 8) return int32_t(m_palette[index - 8]);
    return -1;
}
