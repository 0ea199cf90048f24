// Conditional formatting: CONDFMT with its ranges, CF rules with their formulas,
// the differential format (DXFN) of a rule with its six optional blocks, the
// group of one CONDFMT and its rules, and a sheet's table of groups.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"

class XlDXfUserFmt : public ChAutoPointable {
public:
    explicit XlDXfUserFmt(uint8_t userDefined = 0) : userDefined(userDefined) {}
    XlDXfUserFmt(const XlDXfUserFmt&) = delete;
    XlDXfUserFmt& operator=(const XlDXfUserFmt&) = delete;
    ~XlDXfUserFmt() override { delete m_format; }

    uint8_t userDefined = 0;
    uint16_t formatIndex = 0xFFFF;
    void SetFormatString(XlString* s) {
        if (s != m_format) delete m_format;
        m_format = s;
    }
    XlString* FormatString() const { return m_format; }
    int32_t ComputeLength() const { return userDefined && m_format ? 2 + int32_t(m_format->ComputeLength()) : 2; }

private:
    XlString* m_format = nullptr;
};

class XlDXfFont : public ChAutoPointable {
public:
    XlDXfFont() = default;
    XlDXfFont(const XlDXfFont&) = delete;
    XlDXfFont& operator=(const XlDXfFont&) = delete;
    ~XlDXfFont() override { delete m_name; }

    int32_t height = 0;
    uint32_t style = 0;  // italic bit 1, strike-out bit 7
    uint16_t weight = 0;
    int32_t escapement = 0;
    int32_t underline = 0;
    uint8_t family = 0;
    uint8_t charSet = 0;
    int32_t color = 0;
    uint32_t reserved1 = 0;
    uint32_t styleNotSet = 0;
    uint32_t escapementNotSet = 0;
    uint32_t underlineNotSet = 0;
    uint32_t weightNotSet = 0;
    uint32_t reserved2 = 0;
    uint32_t ich = 0;
    uint32_t cch = 0;
    uint16_t fontIndex = 0;

    void SetName(XlString* s) {
        if (s != m_name) delete m_name;
        m_name = s;
    }
    XlString* Name() const { return m_name; }

private:
    XlString* m_name = nullptr;
};

class XlDXfAlign : public ChAutoPointable {
public:
    int32_t horizontal = 0;
    int32_t vertical = 2;  // bottom
    uint16_t indent = 0;
    uint16_t rotation = 0;
    uint8_t wrap = 0;
    uint8_t shrinkToFit = 0;
    int32_t relativeIndent = 0;
};

class XlDXfBorders : public ChAutoPointable {
public:
    int32_t leftStyle = 0, rightStyle = 0, topStyle = 0, bottomStyle = 0;
    uint16_t leftColor = 0, rightColor = 0, bottomColor = 0, topColor = 0;
};

class XlDXfPattern : public ChAutoPointable {
public:
    int32_t pattern = 0;
    uint16_t foreground = 0;
    uint16_t background = 0;
};

class XlDXfProtect : public ChAutoPointable {
public:
    uint8_t locked = 0;
    uint8_t hidden = 0;
};

// A differential format: the blocks present are those whose bit is set in the
// first flag word (25 number format ... 30 protection).
class XlDXf : public ChAutoPointable {
public:
    static constexpr uint32_t kUserFormatBit = 1u << 25;
    static constexpr uint32_t kFontBit = 1u << 26;
    static constexpr uint32_t kAlignmentBit = 1u << 27;
    static constexpr uint32_t kBordersBit = 1u << 28;
    static constexpr uint32_t kPatternBit = 1u << 29;
    static constexpr uint32_t kProtectionBit = 1u << 30;

    XlDXf() = default;
    XlDXf(const XlDXf&) = delete;
    XlDXf& operator=(const XlDXf&) = delete;
    ~XlDXf() override;

    uint32_t flags = 0;
    uint16_t flags2 = 0;  // bit 0: user-defined number format

    // Each replaces the block of its kind and sets its bit.
    void SetUserFormat(XlDXfUserFmt* b) { Put(m_userFormat, b, kUserFormatBit); }
    void SetFont(XlDXfFont* b) { Put(m_font, b, kFontBit); }
    void SetAlignment(XlDXfAlign* b) { Put(m_alignment, b, kAlignmentBit); }
    void SetBorders(XlDXfBorders* b) { Put(m_borders, b, kBordersBit); }
    void SetPattern(XlDXfPattern* b) { Put(m_pattern, b, kPatternBit); }
    void SetProtection(XlDXfProtect* b) { Put(m_protection, b, kProtectionBit); }
    XlDXfUserFmt* UserFormat() const { return m_userFormat; }
    XlDXfFont* Font() const { return m_font; }
    XlDXfAlign* Alignment() const { return m_alignment; }
    XlDXfBorders* Borders() const { return m_borders; }
    XlDXfPattern* Pattern() const { return m_pattern; }
    XlDXfProtect* Protection() const { return m_protection; }

private:
    template <class T>
    void Put(T*& slot, T* block, uint32_t bit) {
        if (block != slot) delete slot;
        slot = block;
        flags |= bit;
    }
    XlDXfUserFmt* m_userFormat = nullptr;
    XlDXfFont* m_font = nullptr;
    XlDXfAlign* m_alignment = nullptr;
    XlDXfBorders* m_borders = nullptr;
    XlDXfPattern* m_pattern = nullptr;
    XlDXfProtect* m_protection = nullptr;
};

class XlCondFmt : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01B0;
    explicit XlCondFmt(const XlHeader& header) : XlRecord(header) {}
    ~XlCondFmt() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t ruleCount = 0;  // as the file says; never checked against the rules
    uint8_t toughRecalc = 0;

    void SetBoundingRange(XlRef* r) {
        if (r != m_bound) delete m_bound;
        m_bound = r;
    }
    XlRef* BoundingRange() const { return m_bound; }
    // Null throws CsException 1003; an index out of range 1006.
    void AddRef(XlRef* r);
    XlRef* GetRef(uint32_t i) const { return m_ranges.At(i); }
    uint32_t RefCount() const { return m_ranges.GetCount(); }
    void ClearRefs();

private:
    XlRef* m_bound = nullptr;
    ChVector<XlRef*> m_ranges{10};
};

class XlCf : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01B1;
    explicit XlCf(const XlHeader& header) : XlRecord(header) {}
    ~XlCf() override;
    void Accept(XlDataModelVisitor& visitor) override;

    int32_t conditionType = 1;  // cell value
    int32_t comparison = 1;     // between
    uint16_t formula1Size = 0;
    uint16_t formula2Size = 0;

    void SetDifferentialFormat(XlDXf* d) {
        if (d != m_dxf) delete m_dxf;
        m_dxf = d;
    }
    XlDXf* DifferentialFormat() const { return m_dxf; }
    // Take new[] blocks; their sizes are set by whoever fills the record.
    void SetFormula1(uint8_t* bytes);
    void SetFormula2(uint8_t* bytes);
    const uint8_t* Formula1() const { return m_formula1; }
    const uint8_t* Formula2() const { return m_formula2; }

private:
    XlDXf* m_dxf = nullptr;
    uint8_t* m_formula1 = nullptr;
    uint8_t* m_formula2 = nullptr;
};

class XlConditionalFormat : public XlCollection {
public:
    XlConditionalFormat() = default;
    ~XlConditionalFormat() override { delete m_condFmt; }
    void SetCondFmt(XlCondFmt* c) {
        if (c != m_condFmt) delete m_condFmt;
        m_condFmt = c;
    }
    XlCondFmt* CondFmt() const { return m_condFmt; }
    void ClearAll() {
        SetCondFmt(nullptr);
        Clear();
    }

private:
    XlCondFmt* m_condFmt = nullptr;
};

class XlConditionalFormatTable : public XlObject {
public:
    XlConditionalFormatTable() = default;
    XlConditionalFormatTable(const XlConditionalFormatTable&) = delete;
    XlConditionalFormatTable& operator=(const XlConditionalFormatTable&) = delete;
    ~XlConditionalFormatTable() override { Clear(); }

    // Null throws CsException 1003; an index out of range 1006.
    void AddFormat(XlConditionalFormat* f);
    XlConditionalFormat* GetFormat(uint32_t i) const { return m_formats.At(i); }
    uint32_t FormatCount() const { return m_formats.GetCount(); }
    void Clear();

private:
    ChVector<XlConditionalFormat*> m_formats{10};
};
