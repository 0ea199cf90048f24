// Storages and streams a binary document keeps for its next save: a storage tree
// read into memory (the macro project) and written back, and direct copies from
// the file being read into the file being written, over the SsrwOO wrappers.
#pragma once

#include <cstdint>

#include "base/cfb/SsrwLib.h"
#include "base/core/ChAutoPointable.h"
#include "base/core/ChVector.h"
#include "base/core/CsString.h"
#include "base/oc/OcBinaryData.h"

class OcBinaryReader;
class OcBinaryWriter;
class SsrwOOStorage;
class SsrwOOStream;

namespace OcMacros {

// One node of a kept tree.
class OcStorageOrStream : public ChAutoPointable {
public:
    // 0 for a storage, 1 for a stream.
    virtual int Kind() const = 0;

    CsString name;
};

class OcStorage : public OcStorageOrStream {
public:
    OcStorage() : children(10) {}
    OcStorage(const OcStorage&) = delete;
    OcStorage& operator=(const OcStorage&) = delete;
    // Destroys the whole subtree without recursing, however deep it is.
    ~OcStorage() override;
    int Kind() const override { return 0; }

    // Owned, in the order the source storage listed them.
    ChVector<OcStorageOrStream*> children;
    // The class identifier the source storage carried; written back with it.
    SsrwClsid classId;
};

class OcStream : public OcStorageOrStream {
public:
    int Kind() const override { return 1; }

    // The whole stream; size is the number of bytes the stream yielded.
    OcBinaryData data;
};

}  // namespace OcMacros

// Reads the tree below source (opened and closed by the caller) into a new root
// with an empty name and stores it in *holder, destroying any tree held before.
// On failure *holder is left as it was.
void OcReadMacroStorage(OcMacros::OcStorage** holder, SsrwOOStorage* source);

// Writes the children of a kept tree into destination; a null tree writes nothing.
void OcWriteMacroStorage(const OcMacros::OcStorage* storage, SsrwOOStorage* destination);

// Reads what a stream holds from its position, up to claimed bytes. The buffer
// grows only as bytes arrive, so a size claimed by a damaged file costs no more
// memory than the stream really yields.
void OcReadWholeStream(SsrwOOStream* stream, uint32_t claimed, OcBinaryData& out);

// Copies every direct child of the reader's root storage into the writer's
// output root, except the entries named in skip (NUL-terminated UTF-16 names,
// the list ended by a null pointer; compared exactly). Nothing happens when the
// reader has no open root; a writer without an output root throws 1003.
void OcCopyStorageEntries(OcBinaryWriter& writer, const char16_t* const* skip, OcBinaryReader& reader);

// Copies every stream and storage below source into destination, class
// identifiers included (destination's own too).
void OcCopyStorageTree(OcBinaryWriter& writer, SsrwOOStorage* destination, SsrwOOStorage* source);

// Copies the two property-set streams of source ("\x05SummaryInformation" and
// "\x05DocumentSummaryInformation"; the first character is not compared) into
// destination under the same names.
void OcCopySummaryStreams(OcBinaryWriter& writer, SsrwOOStorage* destination, SsrwOOStorage* source);
