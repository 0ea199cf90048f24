// The filter interface's password bytes and the installed filter makers.
#include "sheet/engine/WorkbookFilter.h"

#include <algorithm>
#include <atomic>

namespace VRN::TL_Engine {

void iTLhFilter::SetPassword(const lmstring& password) {
    m_password = password;
    std::fill(std::begin(m_passwordBytes), std::end(m_passwordBytes), uint8_t(0));
    size_t n = std::min<size_t>(password.size(), 16);
    for (size_t i = 0; i < n; ++i) {
        char16_t unit = password[i];
        uint8_t low = static_cast<uint8_t>(unit & 0xFF);
        m_passwordBytes[i] = low != 0 ? low : static_cast<uint8_t>(unit >> 8);
    }
}

namespace {
std::atomic<const WorkbookFilterMakers*> g_makers{nullptr};
}

void SetWorkbookFilterMakers(const WorkbookFilterMakers* makers) { g_makers.store(makers); }
const WorkbookFilterMakers* GetWorkbookFilterMakers() { return g_makers.load(); }

iTLhFilter* MakeBinaryWorkbookFilter() {
    const WorkbookFilterMakers* m = g_makers.load();
    return m && m->makeBinaryFilter ? m->makeBinaryFilter() : nullptr;
}

iTLhFilter* MakePackageWorkbookFilter(bool macroEnabled) {
    const WorkbookFilterMakers* m = g_makers.load();
    return m && m->makePackageFilter ? m->makePackageFilter(macroEnabled) : nullptr;
}

bool IsSpreadsheetPackageFile(const char* utf8Path, uint8_t& macroEnabled) {
    macroEnabled = 0;
    const WorkbookFilterMakers* m = g_makers.load();
    return utf8Path && m && m->isSpreadsheetPackageFile && m->isSpreadsheetPackageFile(utf8Path, macroEnabled);
}

}  // namespace VRN::TL_Engine
