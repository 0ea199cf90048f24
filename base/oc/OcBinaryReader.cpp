// The shared operations of the record reader and writer bases: marks and
// positions forwarded to the OfficeArt reader, delayed pictures, stream copies,
// and the members that hand property sets, kept storages and the mail envelope
// to their implementations in OcSummary, OcMacros and OcMsoEnvelope.
#include "base/oc/OcBinaryReader.h"

#include <memory>

#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/oc/OcMacros.h"
#include "base/oc/OcMsoEnvelope.h"
#include "base/oc/OcSummary.h"

void OcBinaryReader::GetMark(OcMark* mark) {
    if (!mark) throw CsException(CsError::OutOfRange);
    GetEshReader()->SaveState(mark->esh);
}

void OcBinaryReader::SetMark(OcMark* mark) {
    if (!mark) throw CsException(CsError::OutOfRange);
    GetEshReader()->RestoreState(mark->esh);
}

void OcBinaryReader::PositionAtChild(EshObject* record, int32_t index) {
    GetEshReader()->PositionAtChild(record, index);
}

void OcBinaryReader::ResetToChild(EshObject* record, int32_t index) {
    GetEshReader()->ResetToChild(record, index);
}

void OcBinaryReader::ReadDrawingRoot(OcEshRoot* root) { GetEshReader()->ReadRoot(root); }

void OcBinaryReader::ReadDrawingObject(EshObject* object) { GetEshReader()->ReadObject(object); }

void OcBinaryReader::LoadDelayedBlip(OcEshBlipEntry* entry, SsrwOOStream* delayStream) {
    if (!entry || entry->GetRefCount() == 0 || entry->GetDelayOffset() == -1) return;
    if (!delayStream) throw CsException(CsError::MissingObject);
    // An offset the stream cannot reach would read some other record as the picture.
    const int32_t offset = entry->GetDelayOffset();
    if (offset < 0) throw CsException(CsError::OutOfRange);
    delayStream->Seek(offset, 0);
    if (delayStream->Tell() != static_cast<uint32_t>(offset)) throw CsException(CsError::OutOfRange);
    std::unique_ptr<OcEshReader> reader(CreateEshReader());
    if (!reader) throw CsException(CsError::MissingObject);
    reader->SetObjectFactory(GetEshObjectFactory());
    reader->Attach(delayStream);
    struct Detach {
        OcEshReader* r;
        ~Detach() { r->Reset(); }
    } detach{reader.get()};
    std::unique_ptr<OcEshRoot> root(reader->CreateRoot());
    reader->ReadRoot(root.get());
    EshObject* blip = nullptr;
    OcEshObjectFactory* factory = GetEshObjectFactory();
    if (factory && root->GetChildCount() > 0)
        blip = factory->Create(root->GetChildType(0), root->GetChildVersion(0));
    if (blip) {
        // Handed to the entry even when reading fails, so it is freed with the entry.
        entry->SetBlip(blip);
        reader->ReadObject(blip);
    } else {
        entry->SetBlip(nullptr);
    }
    entry->SetDelayOffset(-1);
}

void OcBinaryReader::ReadSummary(OcSummary* summary) {
    SsrwOORootStorage* root = GetRootStorage();
    if (!summary || !root) throw CsException(CsError::MissingObject);
    OcReadSummary(*root, GetPropertyStorageName(), *summary);
}

void OcBinaryReader::ReadCustomProperties(OcCustomPropertyList* properties) {
    SsrwOORootStorage* root = GetRootStorage();
    if (!properties || !root) throw CsException(CsError::MissingObject);
    OcReadCustomProperties(*root, GetPropertyStorageName(), *properties);
}

void OcBinaryWriter::WriteSummary(const OcSummary* summary) {
    SsrwOORootStorage* root = GetOutputRoot();
    if (!summary || !root) throw CsException(CsError::MissingObject);
    OcWriteSummary(*root, *summary);
}

void OcBinaryWriter::WriteCustomProperties(const OcCustomPropertyList* properties) {
    SsrwOORootStorage* root = GetOutputRoot();
    if (!properties || !root) throw CsException(CsError::MissingObject);
    OcWriteCustomProperties(*root, *properties);
}

void OcBinaryReader::ReadMacroStorage(OcMacros::OcStorage** holder, SsrwOOStorage* source) {
    OcReadMacroStorage(holder, source);
}

void OcBinaryWriter::WriteMacroStorage(const OcMacros::OcStorage* holder, SsrwOOStorage* destination) {
    OcWriteMacroStorage(holder, destination);
}

void OcBinaryWriter::CopyStorageEntries(const char16_t* const* skip, OcBinaryReader& reader) {
    OcCopyStorageEntries(*this, skip, reader);
}

void OcBinaryWriter::CopyStorageTree(SsrwOOStorage* destination, SsrwOOStorage* source) {
    OcCopyStorageTree(*this, destination, source);
}

void OcBinaryWriter::CopySummaryStreams(SsrwOOStorage* destination, SsrwOOStorage* source) {
    OcCopySummaryStreams(*this, destination, source);
}

void OcBinaryWriter::WriteMsoEnvelopeData(const OcMsoEnvelope* envelope, SsrwOOStream* stream) {
    if (!envelope || !stream) throw CsException(CsError::MissingObject);
    OcWriteMsoEnvelopeData(*envelope, stream);
}

void OcParser::ParseMsoEnvelope(OcMsoEnvelope* envelope, SsrwOOStream* stream, uint32_t position, uint32_t length) {
    if (!envelope || !stream) throw CsException(CsError::MissingObject);
    OcParseMsoEnvelope(*envelope, stream, position, length);
}

OcBinaryWriter::~OcBinaryWriter() { delete[] scratch; }

void OcBinaryWriter::CopyStreamData(SsrwOOStream* destination, SsrwOOStream* source, uint32_t count) {
    delete[] scratch;
    scratch = new uint8_t[kCopyChunk];
    struct Free {
        uint8_t*& p;
        ~Free() {
            delete[] p;
            p = nullptr;
        }
    } free{scratch};
    uint32_t remaining = count;
    while (remaining > kCopyChunk) {
        uint32_t n = kCopyChunk;
        source->Read(scratch, n);
        destination->Write(scratch, n);
        remaining -= kCopyChunk;
    }
    uint32_t n = remaining;
    source->Read(scratch, n);
    destination->Write(scratch, n);
}
