// Defined names: their stored length and the name table's lookups, with the
// built-in texts generated from data/xls/builtin-names.txt.
#include "RXF_Excel/src/XlObjectModel/XlNames.h"

#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/ChLog.h"
#include "base/core/CsException.h"

namespace {
#include "RXF_Excel/src/XlObjectModel/XlBuiltinNames.inc"

// A name text's bytes after its flag byte.
uint32_t Characters(const XlString& s) { return s.ComputeLength() - 3 - 4 * s.RunCount() - s.ExtSize(); }
}  // namespace

static_assert(kXlBuiltinNameCount == XlNameTable::kBuiltinCount, "one text a built-in code");

void XlName::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlName::~XlName() {
    for (XlString** s : {&m_name, &m_menuText, &m_description, &m_helpTopic, &m_statusText}) Replace(*s, nullptr);
    delete[] m_formula;
}

void XlName::SetFormula(uint8_t* bytes, uint16_t length) {
    if (bytes != m_formula) delete[] m_formula;
    m_formula = bytes;
    m_formulaLength = bytes ? length : 0;
}

int32_t XlName::ComputeLength() const {
    int32_t length = 14;
    if (builtIn) length += 2;
    else if (m_name) length += 1 + int32_t(Characters(*m_name));
    if (expressionSize != 0) length += m_formulaLength;
    for (const XlString* s : {m_menuText, m_description, m_helpTopic, m_statusText})
        if (s) length += 1 + int32_t(Characters(*s));
    return length;
}

const XlName& XlNameTable::NameAt(uint32_t n) const {
    if (n == 0 || n > Count()) throw CsException(CsError::IndexOutOfRange);
    const XlName* name = dynamic_cast<const XlName*>(Record(n - 1));
    if (!name) throw CsException(XlError::MalformedRecord);
    return *name;
}

const OcText& XlNameTable::GetName(uint32_t n) {
    const XlName& name = NameAt(n);
    if (name.builtIn) {
        if (name.builtInCode < 0 || uint32_t(name.builtInCode) >= kBuiltinCount) {
            ChLogMessage("built in name index does not exist", 0xFFFFFFFFu, ChLogWarning, __FILE__, __LINE__);
            throw CsException(CsError::MissingObject);
        }
        OcText& text = m_builtins[name.builtInCode];
        if (text.length == 0) {
            const char* s = kXlBuiltinNames[name.builtInCode];
            const uint32_t len = uint32_t(std::strlen(s));
            text.codePage = 1252;
            text.EnsureCapacity(len + 1, true);
            text.Assign(s, len);
            text.length = len;
        }
        return text;
    }
    if (!name.Name()) throw CsException(CsError::MissingObject);
    return name.Name()->Text();
}

const uint8_t* XlNameTable::GetFormulaExtra(uint32_t n) const {
    const XlName& name = NameAt(n);
    if (!name.Formula()) return nullptr;
    const uint16_t cce = uint16_t(name.expressionSize);
    return name.Formula() + (cce < name.FormulaStoredLength() ? cce : name.FormulaStoredLength());
}

int16_t XlNameTable::GetFormulaExtraLength(uint32_t n) const {
    const XlName& name = NameAt(n);
    return int16_t(name.FormulaStoredLength() - name.expressionSize);
}
