// Relationship-type table and part-name arithmetic shared by the relationship
// code, the package archive and the document filters.
#include "ooxml/package/PackagePartNames.h"

#include "ooxml/zip/ZipEntryName.h"

namespace VRN::OfficeOpenXML {

namespace {

const char16_t* const kTypePaths[kRelationshipTypeCount] = {
    u"officeDocument/2006/relationships/audio",          u"officeDocument/2006/relationships/calcChain",
    u"officeDocument/2006/relationships/chart",          u"officeDocument/2006/relationships/chartsheet",
    u"officeDocument/2006/relationships/comments",       u"officeDocument/2006/relationships/commentAuthors",
    u"officeDocument/2006/relationships/diagramData",    u"officeDocument/2006/relationships/drawing",
    u"officeDocument/2006/relationships/footer",         u"officeDocument/2006/relationships/handoutMaster",
    u"officeDocument/2006/relationships/header",         u"officeDocument/2006/relationships/hyperlink",
    u"officeDocument/2006/relationships/image",          u"officeDocument/2006/relationships/notesMaster",
    u"officeDocument/2006/relationships/notesMaster",    u"officeDocument/2006/relationships/notesSlide",
    u"officeDocument/2006/relationships/numbering",      u"officeDocument/2006/relationships/officeDocument",
    u"officeDocument/2006/relationships/presProps",      u"officeDocument/2006/relationships/printerSettings",
    u"officeDocument/2006/relationships/sharedStrings",  u"officeDocument/2006/relationships/slide",
    u"officeDocument/2006/relationships/slide",          u"officeDocument/2006/relationships/slide",
    u"officeDocument/2006/relationships/slide",          u"officeDocument/2006/relationships/slideLayout",
    u"officeDocument/2006/relationships/slideMaster",    u"officeDocument/2006/relationships/slideMaster",
    u"officeDocument/2006/relationships/styles",         u"officeDocument/2006/relationships/tableStyles",
    u"officeDocument/2006/relationships/theme",          u"officeDocument/2006/relationships/theme",
    u"office/2006/relationships/vbaProject",             u"officeDocument/2006/relationships/viewProps",
    u"officeDocument/2006/relationships/vmlDrawing",     u"officeDocument/2006/relationships/worksheet",
};

constexpr int kVbaProjectIndex = 32;

struct TypeTable {
    lmstring uris[kRelationshipTypeCount];
    TypeTable() {
        for (int i = 0; i < kRelationshipTypeCount; ++i) {
            uris[i] = lmstring(i == kVbaProjectIndex ? u"http://schemas.microsoft.com/"
                                                     : u"http://schemas.openxmlformats.org/") +
                      kTypePaths[i];
        }
    }
};

// Built at program start, read-only afterwards.
const TypeTable gTypeTable;

bool IsSeparator(char16_t u) { return u == u'/' || u == u'\\'; }

// The smaller of the last "/" and the last "\" at or before `limit`.
size_t LastSeparator(const lmstring& s, size_t limit = lmstring::npos) {
    size_t slash = s.rfind(u'/', limit);
    size_t back = s.rfind(u'\\', limit);
    return slash < back ? slash : back;
}

// The first ".." that is a whole segment, or npos.
size_t FindParentSegment(const lmstring& s) {
    for (size_t i = s.find(u".."); i != lmstring::npos; i = s.find(u"..", i + 1)) {
        bool startsSegment = i == 0 || IsSeparator(s[i - 1]);
        bool endsSegment = i + 2 == s.size() || IsSeparator(s[i + 2]);
        if (startsSegment && endsSegment) return i;
    }
    return lmstring::npos;
}

}  // namespace

const lmstring& RelationshipTypeUri(int index) { return gTypeTable.uris[index]; }

lmstring RelationshipsPartName(const lmstring& partName) {
    size_t p = LastSeparator(partName);
    if (p == lmstring::npos) return lmstring(u"_rels/") + partName + u".rels";
    return partName.substr(0, p) + u"/_rels" + partName.substr(p) + u".rels";
}

lmstring FolderOf(const lmstring& path) {
    size_t p = LastSeparator(path);
    if (p == lmstring::npos) return lmstring();
    return path.substr(0, p + 1);
}

lmstring CollapseParentSegments(const lmstring& path) {
    lmstring r = path;
    for (size_t i = FindParentSegment(r); i != lmstring::npos; i = FindParentSegment(r)) {
        size_t n = 0;
        if (i >= 2) {
            size_t s = LastSeparator(r, i - 2);
            n = s == lmstring::npos ? 0 : s;
        }
        r = r.substr(0, n) + r.substr(i + 2);
    }
    return r;
}

lmstring EntryNameOf(const lmstring& partName) {
    if (!partName.empty() && partName[0] == u'/') return partName.substr(1);
    return partName;
}

bool IsValidPartName(const lmstring& partName) { return IsSafeZipPartName(EntryNameOf(partName)); }

}  // namespace VRN::OfficeOpenXML
