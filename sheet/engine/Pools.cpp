// The cell-format, font and shared-string lists of the workbook.
#include "sheet/engine/Pools.h"

#include <memory>

namespace VRN::TL_Engine {

namespace {
constexpr int32_t kLastBuiltInCellFormat = 20;
}

const TCellFormat& TCellFormatList::At(int32_t index) const {
    if (index < 0 || index >= GetCount()) throw CsException(SheetError::BadIndex);
    return m_formats[static_cast<size_t>(index)];
}

void TCellFormatList::GetFormat(int32_t index, TCellFormat& out) const {
    out = At(index);
    if (index <= kLastBuiltInCellFormat) {
        out.m_bBorderSet = false;
        out.m_bAlignmentSet = false;
    }
}

int32_t TCellFormatList::FindOrAdd(const TCellFormat& format) {
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i] == format) return static_cast<int32_t>(i);
    return Append(format);
}

int32_t TCellFormatList::Append(const TCellFormat& format) {
    m_formats.push_back(format);
    return GetCount() - 1;
}

void TCellFontList::GetFont(int32_t index, TCellFont& out) const {
    if (index < 0 || index >= GetCount()) throw CsException(SheetError::BadIndex);
    out = m_fonts[static_cast<size_t>(index)];
}

int32_t TCellFontList::FindOrAddFont(const TCellFont& font) {
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font) return static_cast<int32_t>(i);
    return Append(font);
}

int32_t TCellFontList::Append(const TCellFont& font) {
    m_fonts.push_back(font);
    return GetCount() - 1;
}

const TL_StringTable::Entry& TL_StringTable::EntryAt(int32_t index) const {
    if (index < 0 || index >= GetCount()) throw CsException(SheetError::BadIndex);
    return m_entries[static_cast<size_t>(index)];
}

const CsString* TL_StringTable::GetString(int32_t index) const { return EntryAt(index).text; }

bool TL_StringTable::HasRuns(int32_t index) const { return EntryAt(index).runs != nullptr; }

const TL_StringTable::Runs& TL_StringTable::GetRuns(int32_t index) const {
    const Entry& e = EntryAt(index);
    if (!e.runs) throw CsException(SheetError::BadIndex);
    return *e.runs;
}

int32_t TL_StringTable::FindOrAdd(CsString* text, bool& isNew) {
    if (!text) throw CsException(SheetError::BadIndex);
    std::unique_ptr<CsString> owned(text);
    auto found = m_plainIndex.find(View(*owned));
    if (found != m_plainIndex.end()) {
        isNew = false;
        return found->second;
    }
    m_entries.push_back(Entry{owned.get(), nullptr});
    try {
        m_plainIndex.emplace(View(*owned), GetCount() - 1);
    } catch (...) {
        m_entries.pop_back();
        throw;
    }
    owned.release();
    isNew = true;
    return GetCount() - 1;
}

int32_t TL_StringTable::AddString(CsString* text) {
    bool isNew = false;
    return FindOrAdd(text, isNew);
}

int32_t TL_StringTable::AddRichString(CsString* text, Runs* runs) {
    std::unique_ptr<CsString> t(text);
    std::unique_ptr<Runs> r(runs);
    if (!t) throw CsException(SheetError::BadIndex);
    m_entries.push_back(Entry{t.get(), r.get()});
    // An entry without runs is a plain one that later equal texts reuse, unless
    // an earlier plain entry holds the same text.
    if (!r) {
        try {
            m_plainIndex.emplace(View(*t), GetCount() - 1);
        } catch (...) {
            m_entries.pop_back();
            throw;
        }
    }
    t.release();
    r.release();
    return GetCount() - 1;
}

void TL_StringTable::Clear() {
    for (Entry& e : m_entries) {
        delete e.text;
        delete e.runs;
    }
    m_entries.clear();
    m_plainIndex.clear();
}

}  // namespace VRN::TL_Engine
