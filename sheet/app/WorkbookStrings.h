// The application's workbook texts: fixed English literals, the function-name
// and built-in number-format tables, and currency symbols from the interface
// strings.
#pragma once

#include <functional>
#include <string>

#include "sheet/engine/IWorkbookStrings.h"

namespace VRN::TL_App {

class WorkbookStrings : public VRN::TL_Engine::IWorkbookStrings {
public:
    // Looks a key up in the interface-strings resource; empty when missing.
    using ResourceLookup = std::function<std::string(const std::string& key)>;

    WorkbookStrings() = default;
    explicit WorkbookStrings(ResourceLookup lookup) : m_lookup(std::move(lookup)) {}

    CsString* GetLiteral(unsigned index) override;
    CsString* GetFunctionName(unsigned index) override;
    CsString* GetNumberFormat(unsigned index) override;
    CsString* GetCurrencySymbol(unsigned index) override;

private:
    ResourceLookup m_lookup;
};

}  // namespace VRN::TL_App
