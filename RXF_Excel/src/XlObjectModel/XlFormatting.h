// The formatting records of the workbook globals (FONT, FORMAT, XF, STYLE,
// PALETTE) and the tables that group them, with their built-in contents: the
// tables the XLS filter turns into the engine's fonts, number formats and cell
// formats, and the defaults the writer uses when the document supplies none.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/core/ChHeapVector.h"
#include "base/oc/OcText.h"

struct XlBuiltinFormat {
    int index;
    const char* text;
};

class XlFont : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0031;
    static constexpr uint16_t kOldRecordNumber = 0x0231;
    XlFont() : XlRecord(kRecordNumber, 16, 9) {}
    explicit XlFont(const XlHeader& header) : XlRecord(header) {}
    ~XlFont() override { delete m_name; }
    // Copies the header and every field; the name is copied too.
    XlFont& operator=(const XlFont& other);
    void Accept(XlDataModelVisitor& visitor) override;

    void SetName(XlString* name);
    XlString* Name() const { return m_name; }
    uint32_t ComputeLength() const { return m_name ? 13 + m_name->ComputeLength() : 16; }

    int16_t height = 0;
    uint16_t colorIndex = 0x7FFF;
    uint16_t weight = 0;
    int32_t escapement = 0;
    uint8_t oldBold = 0;
    uint8_t italic = 0;
    uint8_t oldUnderline = 0;
    uint8_t strikeOut = 0;
    uint8_t outline = 0;
    uint8_t shadow = 0;
    int32_t underline = 0;
    uint8_t family = 0;
    uint8_t charSet = 0;

private:
    XlString* m_name = nullptr;
};

// Fonts in file order. Files number them 0, 1, 2, 3, 5, 6, ...: index 4 is never
// used, so the font a file calls 5 is stored at position 4.
class XlFontTable : public XlObject {
public:
    XlFontTable();
    XlFontTable(const XlFontTable&) = delete;
    XlFontTable& operator=(const XlFontTable&) = delete;

    OcText defaultName;
    uint16_t defaultHeight = 200;

    // Four default fonts.
    void ResetToDefaults();
    // The default name and height and a copy of every FONT (0x0031) record of other.
    void CopyFrom(const XlFontTable& other);
    // Takes the font out of the holder; an empty holder throws 1005.
    void Add(ChAutoPtr<XlFont>& holder) { m_fonts.AppendOwned(holder); }
    void Add(XlFont* font);
    void Clear() { m_fonts.RemoveAll(); }
    uint32_t StoredCount() const { return m_fonts.GetCount(); }

    // Font indices in file terms.
    uint32_t GetFontCount() const;
    // Index in file terms; a position beyond the stored fonts: CsException 1006.
    XlFont* GetFont(uint32_t index) const;
    bool IsSubscript(uint32_t i) const { return GetFont(i)->escapement == 2; }
    bool IsSuperscript(uint32_t i) const { return GetFont(i)->escapement == 1; }
    bool IsUnderlined(uint32_t i) const { return GetFont(i)->oldUnderline || GetFont(i)->underline != 0; }
    bool IsStrikeOut(uint32_t i) const { return GetFont(i)->strikeOut != 0; }
    bool HasShadow(uint32_t i) const { return GetFont(i)->shadow != 0; }
    bool IsOutline(uint32_t i) const { return GetFont(i)->outline != 0; }
    bool IsItalic(uint32_t i) const { return GetFont(i)->italic != 0; }
    bool IsBold(uint32_t i) const { return GetFont(i)->oldBold || GetFont(i)->weight > 400; }
    uint8_t GetUnderlineStyle(uint32_t i) const { return uint8_t(GetFont(i)->underline & 0xFF); }
    int16_t GetHeight(uint32_t i) const { return GetFont(i)->height; }
    uint8_t GetFamily(uint32_t i) const { return GetFont(i)->family; }
    uint16_t GetColorIndex(uint32_t i) const { return GetFont(i)->colorIndex; }
    uint8_t GetCharSet(uint32_t i) const { return GetFont(i)->charSet; }
    // Null when the font has no name.
    const OcText* GetFontName(uint32_t i) const;

private:
    CsSimpleHeapVector<XlFont> m_fonts;
};

class XlFormat : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x041E;
    XlFormat() : XlRecord(kRecordNumber, 4, 9) {}
    explicit XlFormat(const XlHeader& header) : XlRecord(header) {}
    ~XlFormat() override { delete m_string; }
    void Accept(XlDataModelVisitor& visitor) override;

    void SetFormatString(XlString* s);
    XlString* FormatString() const { return m_string; }
    uint32_t ComputeLength() const { return m_string ? 2 + m_string->ComputeLength() : 4; }

    uint16_t formatIndex = 0;

private:
    XlString* m_string = nullptr;
};

class XlContentFormatTable : public XlCollection {
public:
    XlContentFormatTable();

    // The eight currency and accounting formats 5, 6, 7, 8, 42, 41, 44, 43.
    void ResetToDefaults();
    // Position of the FORMAT record of ifmt, -1 when none (the scan stops at the
    // first greater index).
    int32_t FindFormat(uint16_t ifmt) const;
    // Beyond the end: CsException 1006.
    uint16_t GetFormatIndexAt(uint32_t position) const;
    // The record's text, else the built-in one; a record without a string: 1003;
    // an index with neither: 8003.
    const OcText& GetFormatString(uint16_t ifmt) const;
    // The built-in text of an index, null for none.
    static const char* BuiltinText(int index);

private:
    XlFormat* FormatAt(uint32_t position) const { return static_cast<XlFormat*>(Record(position)); }

    OcText m_builtin[36];
    int m_builtinIndex[36];
};

class XlXf : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00E0;
    static constexpr uint16_t kOldRecordNumber = 0x0443;
    // A style XF with parent 0x0FFF and pattern colours 64 and 65.
    XlXf() : XlRecord(kRecordNumber, 20, 9), parent(0x0FFF), foreColor(64), backColor(65) {}
    explicit XlXf(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t font = 0;
    uint16_t format = 0;
    uint16_t parent = 0;
    int32_t horizontalAlignment = 0;
    int32_t verticalAlignment = 2;
    uint8_t rotation = 0;
    uint8_t indent = 0;
    int32_t readingOrder = 0;
    int32_t diagonalFlags = 0;
    int32_t fillPattern = 0;
    // Left, right, bottom, top, diagonal.
    int32_t borderStyle[5] = {0, 0, 0, 0, 0};
    uint8_t borderColor[5] = {0, 0, 0, 0, 0};
    uint8_t foreColor = 0;
    uint8_t backColor = 0;
    uint8_t locked = 1;
    uint8_t hidden = 0;
    uint8_t style = 1;
    uint8_t lotusPrefix = 0;
    uint8_t wrap = 0;
    uint8_t justifyLast = 0;
    uint8_t shrinkToFit = 0;
    uint8_t mergeCell = 0;
    uint8_t numberUsed = 1;
    uint8_t fontUsed = 0;
    uint8_t alignmentUsed = 1;
    uint8_t borderUsed = 1;
    uint8_t patternUsed = 1;
    uint8_t protectionUsed = 1;
    uint8_t pivotButton = 0;

    void SetAttributesUsed(uint8_t value) {
        numberUsed = fontUsed = alignmentUsed = borderUsed = patternUsed = protectionUsed = value;
    }
};

// XF records in file order: the position of a record is its XF index.
class XlCellFormatTable : public XlObject {
public:
    XlCellFormatTable() = default;
    XlCellFormatTable(const XlCellFormatTable&) = delete;
    XlCellFormatTable& operator=(const XlCellFormatTable&) = delete;

    // The 21 default XF records.
    void ResetToDefaults();
    void Add(ChAutoPtr<XlXf>& holder) { m_xfs.AppendOwned(holder); }
    void Add(XlXf* xf);
    void Clear() { m_xfs.RemoveAll(); }
    uint32_t Count() const { return m_xfs.GetCount(); }
    // Beyond the records: CsException 1006.
    XlXf* Get(uint32_t index) const { return m_xfs.At(index); }

    uint16_t GetFontIndex(uint32_t i) const { return Get(i)->font; }
    uint16_t GetFormatIndex(uint32_t i) const { return Get(i)->format; }
    uint16_t GetParentIndex(uint32_t i) const { return Get(i)->parent; }
    int32_t GetHorizontalAlignment(uint32_t i) const { return Get(i)->horizontalAlignment; }
    int32_t GetVerticalAlignment(uint32_t i) const { return Get(i)->verticalAlignment; }
    int32_t GetFillPattern(uint32_t i) const { return Get(i)->fillPattern; }
    uint8_t GetPatternForeColor(uint32_t i) const { return Get(i)->foreColor; }
    uint8_t GetPatternBackColor(uint32_t i) const { return Get(i)->backColor; }
    uint8_t GetPatternAttributeFlag(uint32_t i) const { return Get(i)->patternUsed; }

private:
    CsSimpleHeapVector<XlXf> m_xfs;
};

class XlStyle : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0293;
    XlStyle() : XlRecord(kRecordNumber, 4, 9), level(255) {}
    explicit XlStyle(const XlHeader& header) : XlRecord(header) {}
    ~XlStyle() override { delete m_name; }
    void Accept(XlDataModelVisitor& visitor) override;

    void SetName(XlString* name);
    XlString* Name() const { return m_name; }
    uint32_t ComputeLength() const { return m_name ? 2 + m_name->ComputeLength() : 4; }

    uint16_t xf = 0xFFFF;
    int32_t builtinId = 0;
    uint8_t level = 0;
    uint8_t builtin = 1;

private:
    XlString* m_name = nullptr;
};

class XlStyleTable : public XlCollection {
public:
    // Comma, Comma[0], Currency, Currency[0], Normal, Percent.
    void ResetToDefaults();
    // The name of built-in style 0 to 9; null for another identifier.
    static const char* BuiltinName(int32_t id);
};

class XlPalette : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0092;
    XlPalette() : XlRecord(kRecordNumber, 2, 9) {}
    explicit XlPalette(const XlHeader& header) : XlRecord(header) {}
    ~XlPalette() override { Free(); }
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes a new[] array of count colours.
    void SetColors(uint32_t* colors, uint16_t count);
    // Borrows the array; the record never frees it.
    void LendColors(uint32_t* colors, uint16_t count);
    uint32_t* Colors() const { return m_colors; }
    uint16_t Count() const { return m_count; }
    bool OwnsColors() const { return m_owns != 0; }
    // After the colours were handed on, the record no longer frees them.
    void GiveUpColors() { m_owns = 0; }

private:
    void Free();

    uint32_t* m_colors = nullptr;
    uint16_t m_count = 0;
    uint8_t m_owns = 1;
};

// Colour index to colour, 0x00BBGGRR; -1 for none.
class XlColorTable : public XlObject {
public:
    XlColorTable() = default;
    XlColorTable(const XlColorTable&) = delete;
    XlColorTable& operator=(const XlColorTable&) = delete;
    ~XlColorTable() override;

    uint8_t version = 9;

    void InitFixedColors();
    // The default palette of the table's version code.
    void ResetToDefaultPalette();
    // Takes a new[] array; null gives the default palette.
    void SetPalette(uint32_t* colors, uint16_t count);
    bool IsDefaultPalette() const { return m_default != 0; }
    uint16_t PaletteCount() const { return m_count; }

    uint32_t GetColorCount() const { return m_palette ? m_count + 8u : 0u; }
    int32_t GetColor(uint32_t index) const;
    uint8_t GetRed(uint32_t index) const { return uint8_t(GetColor(index)); }
    uint8_t GetGreen(uint32_t index) const { return uint8_t(GetColor(index) >> 8); }
    uint8_t GetBlue(uint32_t index) const { return uint8_t(GetColor(index) >> 16); }

private:
    uint32_t* m_palette = nullptr;
    uint16_t m_count = 0;
    uint32_t* m_fixed = nullptr;
    uint8_t m_default = 0;
};
