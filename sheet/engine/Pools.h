// The workbook's shared lists: an append-only pool of owned objects, a
// reference-counted value pool, the cell-format and font lists and the shared
// string table. Indexes handed out keep naming the same entry until the
// workbook is cleared.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/core/ChVector.h"
#include "base/core/CsException.h"
#include "base/core/CsString.h"
#include "sheet/engine/CellFormat.h"
#include "sheet/engine/EngineLimits.h"
#include "sheet/engine/SheetErrors.h"

namespace VRN::TL_Engine {

// Owned heap objects; entries never move once added and are never removed alone.
template <class T>
class TL_Pool {
public:
    TL_Pool() = default;
    ~TL_Pool() { Clear(); }
    TL_Pool(const TL_Pool&) = delete;
    TL_Pool& operator=(const TL_Pool&) = delete;

    int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
    T* At(int32_t index) const {
        if (index < 0 || index >= GetCount()) throw CsException(SheetError::BadIndex);
        return m_items[static_cast<size_t>(index)];
    }
    // Takes ownership and appends; null fails with 22541.
    int32_t Add(T* object) {
        if (!object) throw CsException(SheetError::BadIndex);
        try {
            m_items.push_back(object);
        } catch (...) {
            delete object;
            throw;
        }
        return GetCount() - 1;
    }
    // Deletes every entry.
    void Clear() {
        for (T* p : m_items) delete p;
        m_items.clear();
    }

private:
    std::deque<T*> m_items;
};

template <class T>
struct TRefCount {
    T m_value{};
    int32_t m_nRefCount = 0;
};

// Values with a reference count; an entry counted 0 or less is dead.
template <class T>
class TL_RefCountPool {
public:
    TL_RefCountPool() : m_entries(10) {}

    int32_t GetCount() const { return static_cast<int32_t>(m_entries.GetCount()); }
    const T& At(int32_t index) const {
        if (index < 0 || index >= GetCount() || m_entries.At(static_cast<uint32_t>(index)).m_nRefCount <= 0)
            throw CsException(SheetError::BadIndex);
        return m_entries.At(static_cast<uint32_t>(index)).m_value;
    }
    int32_t GetRefCount(int32_t index) const {
        if (index < 0 || index >= GetCount()) throw CsException(SheetError::BadIndex);
        return m_entries.At(static_cast<uint32_t>(index)).m_nRefCount;
    }
    // An equal live entry gains a reference; otherwise the value is appended.
    int32_t Add(const T& value) {
        for (uint32_t i = 0; i < m_entries.GetCount(); ++i) {
            TRefCount<T>& e = m_entries.At(i);
            if (e.m_nRefCount > 0 && e.m_value == value) {
                ++e.m_nRefCount;
                return static_cast<int32_t>(i);
            }
        }
        TRefCount<T> e;
        e.m_value = value;
        e.m_nRefCount = 1;
        m_entries.Append(e);
        return GetCount() - 1;
    }
    // Stores value at index with count 1, padding with dead entries; 22541 for
    // a negative index or one past kMaxRefCountPoolSetIndex.
    void SetAt(int32_t index, const T& value) {
        if (index < 0 || index > kMaxRefCountPoolSetIndex) throw CsException(SheetError::BadIndex);
        while (index >= GetCount()) m_entries.Append(TRefCount<T>());
        TRefCount<T>& e = m_entries.At(static_cast<uint32_t>(index));
        e.m_value = value;
        e.m_nRefCount = 1;
    }
    void Clear() {
        for (uint32_t i = 0; i < m_entries.GetCount(); ++i) m_entries.At(i) = TRefCount<T>();
        m_entries.RemoveAll();
    }

private:
    ChVector<TRefCount<T>> m_entries;
};

// Cell formats; formats 0 to 20 read back without their border-set and
// alignment-set flags.
class TCellFormatList {
public:
    int32_t GetCount() const { return static_cast<int32_t>(m_formats.size()); }
    void GetFormat(int32_t index, TCellFormat& out) const;
    // The stored record itself (flags as stored); 22541 out of range.
    const TCellFormat& At(int32_t index) const;
    int32_t FindOrAdd(const TCellFormat& format);
    int32_t Append(const TCellFormat& format);
    void Clear() { m_formats.clear(); }

private:
    std::vector<TCellFormat> m_formats;
};

class TCellFontList {
public:
    int32_t GetCount() const { return static_cast<int32_t>(m_fonts.size()); }
    void GetFont(int32_t index, TCellFont& out) const;
    int32_t FindOrAddFont(const TCellFont& font);
    int32_t Append(const TCellFont& font);
    void Clear() { m_fonts.clear(); }

private:
    std::vector<TCellFont> m_fonts;
};

// Cell texts, each optionally with the formatting-run words a file reader gave.
class TL_StringTable {
public:
    using Runs = std::vector<uint32_t>;

    TL_StringTable() = default;
    ~TL_StringTable() { Clear(); }
    TL_StringTable(const TL_StringTable&) = delete;
    TL_StringTable& operator=(const TL_StringTable&) = delete;

    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
    // The shared text (not a copy); 22541 out of range.
    const CsString* GetString(int32_t index) const;
    bool HasRuns(int32_t index) const;
    const Runs& GetRuns(int32_t index) const;
    // Takes ownership; an equal plain entry is reused (the text deleted).
    int32_t FindOrAdd(CsString* text, bool& isNew);
    int32_t AddString(CsString* text);
    // Always a new entry; takes ownership of both. Without runs it is a plain
    // entry that FindOrAdd reuses, as any other.
    int32_t AddRichString(CsString* text, Runs* runs);
    void Clear();

private:
    struct Entry {
        CsString* text;
        Runs* runs;
    };
    const Entry& EntryAt(int32_t index) const;
    static std::u16string_view View(const CsString& text) {
        return std::u16string_view(text.GetBuffer() ? text.GetBuffer() : u"", text.GetLength());
    }
    std::vector<Entry> m_entries;
    // The first plain entry of each text; the texts are never changed in place,
    // so the views stay valid while their entries live.
    std::unordered_map<std::u16string_view, int32_t> m_plainIndex;
};

}  // namespace VRN::TL_Engine
