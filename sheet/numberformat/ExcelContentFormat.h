// The engine's parsed number-format code, kept one per number format in the
// workbook's content-format pool. The code is split into sections lazily, on
// the first query that needs them.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"
#include "base/core/CsString.h"

namespace VRN::TL_Engine {

class ExcelContentFormatClause;

class ExcelContentFormat : public ChAutoPointable {
public:
    ExcelContentFormat() : m_nId(-1) {}
    ExcelContentFormat(int32_t id, const CsString& code) : m_nId(id), m_code(code) {}
    ~ExcelContentFormat() override;
    ExcelContentFormat(const ExcelContentFormat&) = delete;
    ExcelContentFormat& operator=(const ExcelContentFormat&) = delete;

    int32_t GetId() const { return m_nId; }
    void SetId(int32_t id) { m_nId = id; }
    const CsString& GetCode() const { return m_code; }
    void SetCode(const CsString& code);

private:
    void FreeSections();

    int32_t m_nId;
    ExcelContentFormatClause* m_sections[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t m_nTextSection = -1;
    CsString m_code;
};

// Whether a number format shows dates or times: its first section is of the date
// or time kind.
bool IsDateFormat(const ExcelContentFormat& format);

}  // namespace VRN::TL_Engine
