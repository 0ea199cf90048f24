// The listing of a package's parts and package relationships.
#include "ooxml/package/PackageListing.h"

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/package/PackageArchive.h"

namespace VRN::OfficeOpenXML {

PackageListing ListPackage(void* fileHandle) {
    MsXmlArchive archive;
    archive.Open(fileHandle);
    PackageListing listing;
    for (const lmstring& name : archive.PartNames())
        listing.parts.push_back({name, archive.ContentTypes().ContentTypeOf(name), archive.PartSize(name)});
    auto cursor = archive.PackageRelationships().Enumerate();
    while (const MsoxRelationship* r = cursor->Next())
        listing.relationships.push_back({r->Id, r->Type, r->Target, r->External != 0});
    return listing;
}

std::string FormatPackageListing(const PackageListing& listing) {
    // Control characters in names from a document would break the lines.
    auto u8 = [](const lmstring& s) {
        std::string text = FileOps_PathToUtf8(s);
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20) c = '?';
        return text;
    };
    std::string out;
    for (const PackagePartInfo& p : listing.parts)
        out += u8(p.name) + "\t" + u8(p.contentType) + "\t" + std::to_string(p.size) + "\n";
    for (const PackageRelationshipInfo& r : listing.relationships) {
        out += "rel\t" + u8(r.id) + "\t" + u8(r.type) + "\t" + u8(r.target);
        if (r.external) out += "\tExternal";
        out += "\n";
    }
    return out;
}

}  // namespace VRN::OfficeOpenXML
