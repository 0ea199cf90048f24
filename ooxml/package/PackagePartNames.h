// Part names of a package: relationship-type URIs, the relationship part of a
// part, a part's folder, ".." resolution and the check every name from a document
// passes before the archive lets it near its working folder.
#pragma once

#include "base/core/lmstring.h"

namespace VRN::OfficeOpenXML {

constexpr int kRelationshipTypeCount = 36;

// Entry `index` (0 to 35) of the relationship-type table; no bounds check.
const lmstring& RelationshipTypeUri(int index);

// word/document.xml -> word/_rels/document.xml.rels; "" -> _rels/.rels.
lmstring RelationshipsPartName(const lmstring& partName);
// The folder of a path with its separator ("word/"), or "" without one.
lmstring FolderOf(const lmstring& path);
// Removes every whole ".." segment together with the segment before it; a ".."
// inside a longer name (my..file.png) is part of that name and stays.
lmstring CollapseParentSegments(const lmstring& path);

// The zip entry name of a part name: one leading "/" dropped.
lmstring EntryNameOf(const lmstring& partName);
// Whether the part name (after EntryNameOf) is a package-relative path of
// non-empty segments, none "." or "..", without "\" or NUL.
bool IsValidPartName(const lmstring& partName);

}  // namespace VRN::OfficeOpenXML
