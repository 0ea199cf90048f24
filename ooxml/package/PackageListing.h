// What a package holds, for the program's "open --parts": every part with its
// content type and stored size, and the package's own relationships.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/core/lmstring.h"

namespace VRN::OfficeOpenXML {

struct PackagePartInfo {
    lmstring name;         // entry name
    lmstring contentType;  // override, else default of the extension; empty when neither
    uint32_t size = 0;     // uncompressed size recorded in the zip
};

struct PackageRelationshipInfo {
    lmstring id;
    lmstring type;
    lmstring target;
    bool external = false;
};

struct PackageListing {
    std::vector<PackagePartInfo> parts;  // in name order
    std::vector<PackageRelationshipInfo> relationships;  // in document order
};

// Opens the package behind `fileHandle` (an engine file handle the caller keeps
// open and closes) read-only. Throws what opening the package throws: 27648 for
// no readable zip, 1 for a package part that is not well-formed XML.
PackageListing ListPackage(void* fileHandle);

// One line per part ("name<TAB>content type<TAB>size"), then one line per package
// relationship ("rel<TAB>Id<TAB>type<TAB>target", "<TAB>External" for external
// targets), in UTF-8.
std::string FormatPackageListing(const PackageListing& listing);

}  // namespace VRN::OfficeOpenXML
