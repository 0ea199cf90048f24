// The implementation bases of the binary formats' record readers and writers:
// what the Word, Excel and PowerPoint readers and writers share about their
// compound file, their OfficeArt records and the copying of streams.
#pragma once

#include <cstdint>

#include "base/oc/OcEshServices.h"
#include "base/oc/OcReader.h"

class SsrwOORootStorage;
class SsrwOOStorage;
class SsrwOOStream;

class OcBinaryReader {
public:
    virtual ~OcBinaryReader() = default;

    // A null mark throws CsException 1005.
    virtual void GetMark(OcMark* mark);
    virtual void SetMark(OcMark* mark);
    virtual void PositionAtChild(EshObject* record, int32_t index);
    virtual void ResetToChild(EshObject* record, int32_t index);
    virtual void ReadDrawingRoot(OcEshRoot* root);
    virtual void ReadDrawingObject(EshObject* object);
    virtual SsrwOORootStorage* GetRootStorage() = 0;
    // A child storage holding the property sets instead of the root, or null.
    virtual const char16_t* GetPropertyStorageName() { return nullptr; }
    virtual OcEshObjectFactory* GetEshObjectFactory() = 0;
    virtual OcEshReader* GetEshReader() = 0;
    // A new OfficeArt record reader with no stream attached, owned by the caller.
    virtual OcEshReader* CreateEshReader() = 0;

    void DefaultHook(void*) {}
    // Brings a picture kept in the delay stream into memory and hands it to the entry.
    void LoadDelayedBlip(OcEshBlipEntry* entry, SsrwOOStream* delayStream);
    // The document properties of the file, from the property storage when the
    // format names one. A null argument or root throws CsException 1003.
    void ReadSummary(OcSummary* summary);
    void ReadCustomProperties(OcCustomPropertyList* properties);
    // The tree below source (opened and closed by the caller) into *holder, as
    // OcReadMacroStorage does.
    void ReadMacroStorage(OcMacros::OcStorage** holder, SsrwOOStorage* source);
};

class OcBinaryWriter {
public:
    static constexpr uint32_t kCopyChunk = 4000;

    OcBinaryWriter() = default;
    OcBinaryWriter(const OcBinaryWriter&) = delete;
    OcBinaryWriter& operator=(const OcBinaryWriter&) = delete;
    virtual ~OcBinaryWriter();

    virtual void WriteFormatHeader() = 0;
    virtual void WriteFormatTrailer() = 0;
    // The root storage of the file being written.
    virtual SsrwOORootStorage* GetOutputRoot() { return nullptr; }

    void DefaultHook(void*) {}
    // count bytes from source to destination in 4000-byte pieces; each write
    // stores as many bytes as the read before it yielded.
    void CopyStreamData(SsrwOOStream* destination, SsrwOOStream* source, uint32_t count);
    // Into GetOutputRoot(); a null argument or root throws CsException 1003.
    void WriteSummary(const OcSummary* summary);
    void WriteCustomProperties(const OcCustomPropertyList* properties);
    // The storages and streams kept for the next save (OcMacros.h tells how).
    void WriteMacroStorage(const OcMacros::OcStorage* holder, SsrwOOStorage* destination);
    void CopyStorageEntries(const char16_t* const* skip, OcBinaryReader& reader);
    void CopyStorageTree(SsrwOOStorage* destination, SsrwOOStorage* source);
    void CopySummaryStreams(SsrwOOStorage* destination, SsrwOOStorage* source);
    // The minimal mail envelope at the stream's position (OcMsoEnvelope.h); a null
    // argument throws CsException 1003.
    void WriteMsoEnvelopeData(const OcMsoEnvelope* envelope, SsrwOOStream* stream);

protected:
    // Used while copying streams; null between operations.
    uint8_t* scratch = nullptr;
};

// The base of the word processor's parser.
class OcParser {
public:
    virtual ~OcParser() = default;
    // The envelope of length bytes at position (OcMsoEnvelope.h); a null
    // argument throws CsException 1003.
    void ParseMsoEnvelope(OcMsoEnvelope* envelope, SsrwOOStream* stream, uint32_t position, uint32_t length);
};
