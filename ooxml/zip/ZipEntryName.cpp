// Entry-name hashing for the entry table and the part-name check that keeps
// names taken from a document inside the working folder.
#include "ooxml/zip/ZipEntryName.h"

#include "ooxml/zip/ZipErrors.h"

namespace {

// CRC-16/CCITT over 16-bit units with two running sums, packed into 32 bits.
class NameHasher {
public:
    void Add(uint16_t u) {
        uint32_t x = (((m_crc >> 8) | (m_crc << 8)) & 0xFFFF) ^ u;
        x ^= (x & 0xFF) >> 4;
        x ^= (x << 12) & 0xFFFF;
        m_crc = static_cast<uint16_t>(x ^ ((x & 0xFF) << 5));
        m_s1 += (static_cast<uint32_t>(m_crc) ^ u) % 0xFFFF;
        m_s2 += m_s1 % 0xFFFF;
    }
    uint32_t Value() const { return ((m_s2 & 0xFF) << 24) | ((m_s1 & 0xFFF) << 12) | (m_crc & 0xFFF); }

private:
    uint16_t m_crc = 0;
    uint32_t m_s1 = 0xFFFF;
    uint32_t m_s2 = 0xFFFF;
};

uint16_t Widen(char c) { return static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c))); }

}  // namespace

uint32_t HashZipEntryName(const char* name) {
    NameHasher h;
    if (name)
        for (; *name; ++name) h.Add(Widen(*name));
    return h.Value();
}

uint32_t HashZipEntryName(const char* bytes, size_t length) {
    NameHasher h;
    for (size_t i = 0; i < length && bytes[i]; ++i) h.Add(Widen(bytes[i]));
    return h.Value();
}

namespace {
template <typename S>
bool SafeName(const S& name) {
    if (name.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t end = name.find(static_cast<typename S::value_type>('/'), start);
        size_t stop = end == S::npos ? name.size() : end;
        size_t len = stop - start;
        if (len == 0) return false;
        if (len == 1 && name[start] == '.') return false;
        if (len == 2 && name[start] == '.' && name[start + 1] == '.') return false;
        for (size_t i = start; i < stop; ++i)
            if (name[i] == '\\' || name[i] == 0) return false;
        if (end == S::npos) return true;
        start = end + 1;
    }
}
}  // namespace

bool IsSafeZipPartName(const lmstring& partName) { return SafeName(static_cast<const std::u16string&>(partName)); }

bool IsSafeZipPartName(const std::string& partNameUtf8) { return SafeName(partNameUtf8); }

lmstring ZipWorkingPath(const lmstring& folder, const lmstring& partName) {
    if (!IsSafeZipPartName(partName)) throw CsException(ZipError::CannotWrite);
    return lmstring(folder + partName);
}
