// The engine's parsed number-format code, kept one per number format in the
// workbook's content-format pool. The code is split into sections lazily, on
// the first query that needs them; the renderer and the cell display ask it
// which section shows a value and which colour a section names.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"
#include "base/core/CsString.h"

namespace VRN::TL_Engine {

// One of the eight colour names a section may carry in brackets.
class ExcelContentFormatColor : public ChAutoPointable {
public:
    enum Index : int32_t { kBlack, kWhite, kRed, kGreen, kBlue, kYellow, kMagenta, kCyan };
    explicit ExcelContentFormatColor(int32_t index) : m_nIndex(index) {}
    int32_t GetIndex() const { return m_nIndex; }

private:
    int32_t m_nIndex;
};

// A comparison a section applies to; parsing makes none, so bracketed
// conditions stay in a section's text.
class ExcelContentFormatCondition : public ChAutoPointable {
public:
    enum Kind : int32_t { kEqual = 1, kLess, kGreater, kLessEqual, kGreaterEqual, kNotEqual };
    ExcelContentFormatCondition(int32_t kind, double threshold) : m_nKind(kind), m_threshold(threshold) {}
    bool Holds(double x) const;
    int32_t GetKind() const { return m_nKind; }
    double GetThreshold() const { return m_threshold; }

private:
    int32_t m_nKind;
    double m_threshold;
};

class ExcelContentFormatClause : public ChAutoPointable {
public:
    enum Kind : int32_t { kUnclassified = -1, kEmpty = 0, kGeneral = 1, kText = 2, kNumber = 3, kDateTime = 4 };
    enum NumberStyle : int32_t { kNoStyle = -1, kDigits = 0, kPercent = 1, kScientific = 2, kCurrency = 3,
                                 kFraction = 4 };
    enum DateTimeStyle : int32_t { kNoDateTime = -1, kDateOnly = 0, kTimeOnly = 1, kDateAndTime = 2 };

    ExcelContentFormatClause() = default;
    ~ExcelContentFormatClause() override;
    ExcelContentFormatClause(const ExcelContentFormatClause&) = delete;
    ExcelContentFormatClause& operator=(const ExcelContentFormatClause&) = delete;

    // Replaces the text and classifies it again.
    void SetText(const CsString& text);
    const CsString& GetText() const { return m_text; }
    int32_t GetKind() const { return m_nKind; }
    int32_t GetNumberStyle() const { return m_nNumberStyle; }
    int32_t GetDateTimeStyle() const { return m_nDateTimeStyle; }
    const ExcelContentFormatCondition* GetCondition() const { return m_pCondition; }
    const ExcelContentFormatColor* GetColor() const { return m_pColor; }
    // Take ownership; the one held before is deleted.
    void SetCondition(ExcelContentFormatCondition* condition);
    void SetColor(ExcelContentFormatColor* color);

private:
    void Classify();

    int32_t m_nKind = kUnclassified;
    int32_t m_nNumberStyle = kNoStyle;
    int32_t m_nDateTimeStyle = kNoDateTime;
    ExcelContentFormatCondition* m_pCondition = nullptr;
    ExcelContentFormatColor* m_pColor = nullptr;
    CsString m_text;
};

class ExcelContentFormat : public ChAutoPointable {
public:
    ExcelContentFormat() : m_nId(-1) {}
    ExcelContentFormat(int32_t id, const CsString& code) : m_nId(id), m_code(code) {}
    // Copies the identifier and the code; the copy parses afresh.
    ExcelContentFormat(const ExcelContentFormat& other) : m_nId(other.m_nId), m_code(other.m_code) {}
    ~ExcelContentFormat() override;
    ExcelContentFormat& operator=(const ExcelContentFormat&) = delete;

    int32_t GetId() const { return m_nId; }
    void SetId(int32_t id) { m_nId = id; }
    const CsString& GetCode() const { return m_code; }
    void SetCode(const CsString& code);
    // Sets the identifier and appends code to the current one (a format read
    // from a FORMAT record starts empty).
    void SetIdAndCode(int32_t id, const CsString& code);
    bool CodeEquals(const CsString& code) const { return m_code == code; }

    const ExcelContentFormatClause* GetSection(int index) const;
    const ExcelContentFormatClause* GetTextSection() const;
    int32_t GetTextSectionIndex() const;
    bool HasTextSection() const;
    bool HasNumberSections() const;
    int32_t GetNumberSectionCount() const;
    bool GetDateTimeKind(int32_t& style) const;
    bool IsDateTime() const;
    const ExcelContentFormatClause* GetSectionForNumber(double x) const;

private:
    void Parse() const;
    void EnsureParsed() const {
        if (!m_sections[0]) Parse();
    }
    void FreeSections() const;

    int32_t m_nId;
    mutable ExcelContentFormatClause* m_sections[4] = {nullptr, nullptr, nullptr, nullptr};
    mutable int32_t m_nTextSection = -1;
    CsString m_code;
};

// Whether a number format shows dates or times: its first section is of the date
// or time kind.
bool IsDateFormat(const ExcelContentFormat& format);

// Whether a section text holds an upper-case AM/PM or A/P marker outside quotes.
bool FormatCodeHasAmPm(const CsString& text);

}  // namespace VRN::TL_Engine
