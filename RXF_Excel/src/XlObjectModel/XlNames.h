// Defined names: the NAME record with its texts and formula, and the workbook's
// name table, which also answers the texts of built-in names (a file stores only
// their one-byte code).
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/oc/OcText.h"

class XlName : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0018;
    explicit XlName(const XlHeader& header) : XlRecord(header) {}
    ~XlName() override;
    void Accept(XlDataModelVisitor& visitor) override;

    // Each deletes the string held before and takes the new one.
    void SetName(XlString* s) { Replace(m_name, s); }
    void SetMenuText(XlString* s) { Replace(m_menuText, s); }
    void SetDescription(XlString* s) { Replace(m_description, s); }
    void SetHelpTopic(XlString* s) { Replace(m_helpTopic, s); }
    void SetStatusText(XlString* s) { Replace(m_statusText, s); }
    XlString* Name() const { return m_name; }
    XlString* MenuText() const { return m_menuText; }
    XlString* Description() const { return m_description; }
    XlString* HelpTopic() const { return m_helpTopic; }
    XlString* StatusText() const { return m_statusText; }
    // Takes a new[] block: the parsed expression, then its extra data.
    void SetFormula(uint8_t* bytes, uint16_t length);
    const uint8_t* Formula() const { return m_formula; }
    uint16_t FormulaStoredLength() const { return m_formulaLength; }
    // The payload length of the record as written.
    int32_t ComputeLength() const;

    int16_t expressionSize = 0;  // cce
    uint16_t reserved = 0;
    uint16_t sheetIndex = 0;     // 0 workbook-level, else 1-based
    uint8_t shortcut = 0;
    uint8_t functionGroup = 0;
    bool hidden = false;
    bool function = false;
    bool vbaProcedure = false;
    bool macro = false;
    bool complexFunction = false;
    bool builtIn = false;
    bool binaryData = false;
    int32_t builtInCode = 0;

private:
    static void Replace(XlString*& slot, XlString* s) {
        if (s != slot) delete slot;
        slot = s;
    }
    XlString* m_name = nullptr;
    XlString* m_menuText = nullptr;
    XlString* m_description = nullptr;
    XlString* m_helpTopic = nullptr;
    XlString* m_statusText = nullptr;
    uint8_t* m_formula = nullptr;
    uint16_t m_formulaLength = 0;
};

// The NAME records of the workbook in file order. Every accessor takes the 1-based
// name number and throws CsException 1006 for a number with no name.
class XlNameTable : public XlCollection {
public:
    static constexpr uint32_t kBuiltinCount = 14;

    // A built-in name's text (cached), else the name's own; none: CsException 1003.
    const OcText& GetName(uint32_t n);
    const uint8_t* GetFormula(uint32_t n) const { return NameAt(n).Formula(); }
    int16_t GetFormulaLength(uint32_t n) const { return NameAt(n).expressionSize; }
    // Where the extra data starts inside the formula bytes, and its length.
    const uint8_t* GetFormulaExtra(uint32_t n) const;
    int16_t GetFormulaExtraLength(uint32_t n) const;

private:
    const XlName& NameAt(uint32_t n) const;
    OcText m_builtins[kBuiltinCount];
    OcText m_scratch;
};
