// Reading and writing the document properties of binary documents through the
// compound-file library's property sets: texts kept in their code page, times as FILETIMEs, hyperlinks as one blob.
#include "base/oc/OcSummary.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/cfb/SsrwOO.h"
#include "base/core/ChByteOrder.h"
#include "base/core/CsException.h"

namespace {

constexpr int kSummarySet = 1;
constexpr int kDocumentSet = 2;
constexpr int kUserSet = 3;
constexpr uint32_t kLinkBaseId = 4096;
constexpr uint32_t kHyperlinksId = 4097;

const uint16_t kKnownCodePages[] = {1,    2,    3,    4,    37,   42,   100,  437,  500,  708,   709,   710,   720,
                                    737,  775,  850,  852,  855,  857,  860,  861,  862,  863,   864,   865,   866,
                                    869,  874,  875,  932,  936,  949,  950,  1026, 1200, 1250,  1251,  1252,  1253,
                                    1254, 1255, 1256, 1257, 1258, 1361, 10000, 10001, 10006, 10007, 10029, 10079, 10081,
                                    65000, 65001};

uint16_t CheckedCodePage(uint16_t cp) {
    for (uint16_t known : kKnownCodePages)
        if (known == cp) return cp;
    return 1252;
}

// A value handed out by the single-value path, freed on every way out.
struct Got {
    int kind = -1;
    void* bytes = nullptr;
    uint32_t size = 0;
    ~Got() { SsrwOOFreePropertyValue(bytes); }
    bool Read(SsrwOORootStorage& root, int set, uint32_t id) { return SsrwOOGetProperty(root, set, id, kind, bytes, &size); }
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(bytes); }
};

uint16_t ReadCodePage(SsrwOORootStorage& root, int set) {
    Got g;
    if (!g.Read(root, set, 1) || g.kind != SSRW_KIND_I2) return 0;
    return ChReadUInt16LE(g.Bytes());
}

void ReadText(SsrwOORootStorage& root, int set, uint32_t id, OcText& text) {
    Got g;
    if (!g.Read(root, set, id) || g.kind != SSRW_KIND_STRING) return;
    // The whole counted text and its terminator (two zero bytes, enough for either unit size).
    const uint32_t n = g.size;
    text.Assign(g.Bytes(), n + 2);
    text.length = OcIsByteCodePage(text.codePage) ? n : n / 2;
}

void ReadFlag(SsrwOORootStorage& root, uint32_t id, bool& flag) {
    Got g;
    if (g.Read(root, kDocumentSet, id) && g.kind == SSRW_KIND_BOOL) flag = ChReadUInt16LE(g.Bytes()) != 0;
}

// The child storage holding the property sets, or the root; closed by the holder.
struct PropertyStorage {
    SsrwStorage* handle = nullptr;
    SsrwStorage* child = nullptr;
    PropertyStorage(SsrwOORootStorage& root, const char16_t* name) {
        handle = SsrwOORootHandle(root);
        if (!name || !name[0]) return;
        std::wstring wide;
        for (const char16_t* p = name; *p; ++p) wide.push_back(wchar_t(*p));
        if (SsrwOpenStorage(handle, wide.c_str(), &child) == SSRW_OK) handle = child;
        else child = nullptr;
    }
    ~PropertyStorage() {
        if (child) SsrwCloseStorage(&child);
    }
};

// The user-defined set of a storage, or null when the storage has no such set.
std::unique_ptr<SsrwOOPropertySet> OpenUserSet(SsrwStorage* storage) {
    try {
        return std::unique_ptr<SsrwOOPropertySet>(SsrwOOOpenPropertySet(storage, kSsrwUserDefinedProperties));
    } catch (const CsException& e) {
        // A document without a DocumentSummaryInformation stream simply has no such properties.
        if (e.code == SSRW_PROP_ABSENT) return nullptr;
        throw;
    }
}

uint64_t FileTimeValue(const ChFileTime& t) { return (uint64_t(t.highDateTime) << 32) | t.lowDateTime; }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    ChWriteUInt32LE(v, b);
    out.insert(out.end(), b, b + 4);
}

void PutTypedString(std::vector<uint8_t>& out, const CsString& s) {
    const uint32_t units = s.GetLength() + 1;
    Put32(out, 31);
    Put32(out, units);
    const char16_t* text = s.GetString();
    for (uint32_t i = 0; i + 1 < units; ++i) {
        out.push_back(uint8_t(text[i] & 0xFF));
        out.push_back(uint8_t(text[i] >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    if (units & 1) {
        out.push_back(0);
        out.push_back(0);
    }
}

}  // namespace

OcSummary::~OcSummary() {
    for (OcHyperlink* link : hyperlinks) delete link;
}

OcCustomProperty::~OcCustomProperty() { delete[] name; }

OcCustomPropertyList::~OcCustomPropertyList() {
    for (OcCustomProperty* p : properties) delete p;
}

// --- Hyperlink blob -----------------------------------------------------------

void OcParseHyperlinks(const uint8_t* bytes, uint32_t size, ChVector<OcHyperlink*>& out) {
    for (OcHyperlink* link : out) delete link;
    out.RemoveAll();
    if (!bytes || size < 4) return;
    uint64_t at = 4;
    auto has = [&](uint64_t n) { return n <= size && at <= size - n; };
    // Each hyperlink takes at least 48 bytes: the count can claim no more than the blob holds.
    uint64_t count = ChReadUInt32LE(bytes) / 6;
    if (count > (size - 4) / 48) count = (size - 4) / 48;
    for (uint64_t k = 0; k < count; ++k) {
        if (!has(32)) return;
        auto link = std::make_unique<OcHyperlink>();
        int32_t* fields[] = {&link->hash, &link->application, &link->officeObject, &link->info};
        for (int32_t* f : fields) {
            *f = ChReadInt32LE(bytes + at + 4);
            at += 8;
        }
        for (CsString* s : {&link->address, &link->subAddress}) {
            if (!has(8)) return;
            const uint32_t units = ChReadUInt32LE(bytes + at + 4);
            at += 8;
            const uint64_t bytesOfUnits = uint64_t(units) * 2 + ((units & 1) ? 2 : 0);
            if (!has(uint64_t(units) * 2)) return;
            for (uint32_t i = 0; i + 1 < units; ++i) s->Append(char16_t(ChReadUInt16LE(bytes + at + 2 * uint64_t(i))));
            at = bytesOfUnits <= size - at ? at + bytesOfUnits : size;
        }
        out.Append(link.release());
    }
}

void OcLayOutHyperlinks(const ChVector<OcHyperlink*>& links, std::vector<uint8_t>& out) {
    out.clear();
    Put32(out, links.GetCount() * 6);
    for (const OcHyperlink* link : links) {
        for (int32_t v : {link->hash, link->application, link->officeObject, link->info}) {
            Put32(out, 3);
            Put32(out, uint32_t(v));
        }
        PutTypedString(out, link->address);
        PutTypedString(out, link->subAddress);
    }
}

// --- Reading --------------------------------------------------------------------

void OcReadSummary(SsrwOORootStorage& root, const char16_t* propertyStorage, OcSummary& s) {
    const uint16_t summaryCp = ReadCodePage(root, kSummarySet);
    const uint16_t documentCp = CheckedCodePage(ReadCodePage(root, kDocumentSet));

    OcText* summaryTexts[] = {&s.title,   &s.subject,      &s.author,     &s.keywords, &s.comments,
                              &s.templateName, &s.lastAuthor, &s.revNum, &s.appName};
    const uint32_t summaryIds[] = {2, 3, 4, 5, 6, 7, 8, 9, 18};
    OcText* documentTexts[] = {&s.category, &s.presFormat, &s.manager, &s.company};
    const uint32_t documentIds[] = {2, 3, 14, 15};
    for (OcText* t : summaryTexts) t->codePage = summaryCp ? summaryCp : 1252;
    for (OcText* t : documentTexts) t->codePage = documentCp ? documentCp : 1252;
    for (int i = 0; i < 9; ++i) ReadText(root, kSummarySet, summaryIds[i], *summaryTexts[i]);
    for (int i = 0; i < 4; ++i) ReadText(root, kDocumentSet, documentIds[i], *documentTexts[i]);

    // Times as stored: the seconds of the single-value path would lose the edit
    // time (a duration, not a date) and every time before 1970.
    {
        std::unique_ptr<SsrwOOPropertySet> summary;
        try {
            summary.reset(SsrwOOOpenPropertySet(SsrwOORootHandle(root), kSsrwSummaryInformation));
        } catch (const CsException& e) {
            if (e.code != SSRW_PROP_ABSENT) throw;
        }
        ChFileTime* times[] = {&s.editTime, &s.lastPrinted, &s.created, &s.lastSaved};
        for (uint32_t i = 0; summary && i < 4; ++i) {
            SsrwOOPropValue v;
            if (summary->GetValue(10 + i, v) && v.GetType() == SSRW_VT_FILETIME) {
                times[i]->lowDateTime = v.Variant().word0;
                times[i]->highDateTime = v.Variant().word1;
            }
        }
    }

    ReadFlag(root, 16, s.linksDirty);
    ReadFlag(root, 11, s.scale);

    {
        Got g;
        if (g.Read(root, kUserSet, kLinkBaseId) && g.kind == SSRW_KIND_BLOB) {
            const uint32_t n = ChReadUInt32LE(g.Bytes());
            s.hyperlinkBase.Grow(n + 2);
            s.hyperlinkBase.ZeroFill();
            std::vector<uint16_t> units(n / 2 + 1);
            const size_t got = ChReadUtf16LE(g.Bytes() + 4, n, units.data());
            for (size_t i = 0; i < got; ++i) {
                s.hyperlinkBase.data[2 * i] = uint8_t(units[i] & 0xFF);
                s.hyperlinkBase.data[2 * i + 1] = uint8_t(units[i] >> 8);
            }
            s.hyperlinkBase.codePage = ChCodePage::Utf16;
            s.hyperlinkBase.length = n / 2;
        }
    }

    {
        PropertyStorage storage(root, propertyStorage);
        std::unique_ptr<SsrwOOPropertySet> user = OpenUserSet(storage.handle);
        SsrwOOPropValue v;
        if (user && user->GetValue(kHyperlinksId, v) && v.GetType() == SSRW_VT_BLOB)
            OcParseHyperlinks(v.GetData(), v.GetUInt32(), s.hyperlinks);
    }

    {
        Got g;
        if (g.Read(root, kSummarySet, 17) && g.kind == SSRW_KIND_CF) {
            const uint32_t size = ChReadUInt32LE(g.Bytes());
            s.thumbnail.Assign(g.Bytes() + 4, size);
        }
    }
}

void OcReadCustomProperties(SsrwOORootStorage& root, const char16_t* propertyStorage, OcCustomPropertyList& list) {
    PropertyStorage storage(root, propertyStorage);
    std::unique_ptr<SsrwOOPropertySet> user = OpenUserSet(storage.handle);
    if (!user) return;
    SsrwOOPropValue cp;
    if (user->GetValue(1, cp) && cp.GetType() == SSRW_VT_I2) list.codePage = uint16_t(cp.GetInt16());
    // Every named property, in the dictionary's order; names are asked for by
    // their place in the dictionary, never by a property's place in the set.
    for (uint32_t index = 0; index < user->NameCount(); ++index) {
        uint32_t id = 0;
        char* name = nullptr;
        try {
            name = user->GetName(index, id);
        } catch (const CsException& e) {
            if (e.code == SSRW_PROP_ABSENT) continue;  // the entry of id 0 or 0xFFFFFFFF
            throw;
        }
        std::unique_ptr<char, void (*)(char*)> held(name, SsrwOOPropertySet::FreeBuffer);
        if (std::strncmp(name, "_PID_", 5) == 0) continue;
        auto property = std::make_unique<OcCustomProperty>();
        if (!user->GetValue(id, property->value)) continue;
        const size_t length = std::strlen(name);
        property->name = new char[length + 1];
        std::memcpy(property->name, name, length + 1);
        list.properties.Append(property.get());
        property.release();
    }
}

// --- Writing --------------------------------------------------------------------

void OcWriteSummary(SsrwOORootStorage& root, const OcSummary& s) {
    const int16_t cp = int16_t(s.title.codePage);
    SsrwOOSetProperty(root, kSummarySet, 1, SSRW_KIND_I2, &cp);
    SsrwOOSetProperty(root, kDocumentSet, 1, SSRW_KIND_I2, &cp);

    const OcText* summaryTexts[] = {&s.title,   &s.subject,      &s.author,     &s.keywords, &s.comments,
                                    &s.templateName, &s.lastAuthor, &s.revNum, &s.appName};
    const uint32_t summaryIds[] = {2, 3, 4, 5, 6, 7, 8, 9, 18};
    const OcText* documentTexts[] = {&s.category, &s.presFormat, &s.manager, &s.company};
    const uint32_t documentIds[] = {2, 3, 14, 15};
    auto writeText = [&](int set, uint32_t id, const OcText& t) {
        if (t.length == 0 || !t.data) return;
        // The text's own bytes, zero bytes of UTF-16 units included.
        uint64_t n = uint64_t(t.length) * t.UnitSize();
        if (n > t.capacity) n = t.capacity;
        SsrwOOSetPropertySized(root, set, id, SSRW_KIND_STRING, t.data, uint32_t(n));
    };
    for (int i = 0; i < 9; ++i) writeText(kSummarySet, summaryIds[i], *summaryTexts[i]);
    for (int i = 0; i < 4; ++i) writeText(kDocumentSet, documentIds[i], *documentTexts[i]);

    {
        const ChFileTime* times[] = {&s.editTime, &s.lastPrinted, &s.created, &s.lastSaved};
        std::unique_ptr<SsrwOOPropertySet> summary(SsrwOOOpenPropertySet(SsrwOORootHandle(root), kSsrwSummaryInformation));
        for (uint32_t i = 0; i < 4; ++i) {
            if (FileTimeValue(*times[i]) == 0) continue;
            SsrwOOPropValue v;
            v.Variant().type = SSRW_VT_FILETIME;
            v.Variant().word0 = times[i]->lowDateTime;
            v.Variant().word1 = times[i]->highDateTime;
            summary->SetValue(10 + i, v);
        }
    }

    const uint16_t linksDirty = s.linksDirty ? 0xFFFF : 0, scale = s.scale ? 0xFFFF : 0;
    SsrwOOSetProperty(root, kDocumentSet, 16, SSRW_KIND_BOOL, &linksDirty);
    SsrwOOSetProperty(root, kDocumentSet, 11, SSRW_KIND_BOOL, &scale);

    if (s.hyperlinkBase.length != 0) {
        OcText copy(s.hyperlinkBase);
        copy.ConvertCodePage(ChCodePage::Utf16);
        const uint32_t c = copy.length * 2;
        std::vector<uint8_t> blob(4 + size_t(c), 0);
        ChWriteUInt32LE(c, blob.data());
        std::memcpy(blob.data() + 4, copy.data, c <= copy.capacity ? c : copy.capacity);
        SsrwOOSetProperty(root, kUserSet, kLinkBaseId, SSRW_KIND_BLOB, blob.data());
    }

    if (s.thumbnail.size >= 4 && s.thumbnail.bytes) {
        std::vector<uint8_t> cf(4 + size_t(s.thumbnail.size));
        ChWriteUInt32LE(s.thumbnail.size, cf.data());
        std::memcpy(cf.data() + 4, s.thumbnail.bytes, s.thumbnail.size);
        SsrwOOSetProperty(root, kSummarySet, 17, SSRW_KIND_CF, cf.data());
    }

    if (s.hyperlinks.GetCount() > 0) {
        std::vector<uint8_t> body;
        OcLayOutHyperlinks(s.hyperlinks, body);
        std::vector<uint8_t> blob(4);
        ChWriteUInt32LE(uint32_t(body.size()), blob.data());
        blob.insert(blob.end(), body.begin(), body.end());
        SsrwOOSetProperty(root, kUserSet, kHyperlinksId, SSRW_KIND_BLOB, blob.data());
    }
}

void OcWriteCustomProperties(SsrwOORootStorage& root, const OcCustomPropertyList& list) {
    std::unique_ptr<SsrwOOPropertySet> user(SsrwOOOpenPropertySet(SsrwOORootHandle(root), kSsrwUserDefinedProperties));
    SsrwOOPropValue cp;
    cp.SetInt16(int16_t(list.codePage));
    user->SetValue(1, cp);
    // Ids from 2 upward in list order, passing over ids the set already uses
    // (the hyperlink base and list among them), so nothing is overwritten.
    uint32_t id = 2;
    for (const OcCustomProperty* p : list.properties) {
        while (user->IdInUse(id)) ++id;
        user->SetValue(id, p->value);
        if (p->name) user->SetName(id, p->name);
        ++id;
    }
}
