// Lifetime of a parsed number format: the code and the sections split from it.
#include "sheet/numberformat/ExcelContentFormat.h"

namespace VRN::TL_Engine {

ExcelContentFormat::~ExcelContentFormat() { FreeSections(); }

void ExcelContentFormat::SetCode(const CsString& code) {
    FreeSections();
    m_code = code;
}

void ExcelContentFormat::FreeSections() {
    // Sections are made by the section parser; none exist until it runs.
    for (ExcelContentFormatClause*& s : m_sections) s = nullptr;
    m_nTextSection = -1;
}

}  // namespace VRN::TL_Engine
