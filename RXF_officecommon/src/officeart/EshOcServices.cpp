// The adapters between the record reader bases and the OfficeArt reader: factory
// forwarding, picture-store entries, reader state as words and cursor moves.
#include "RXF_officecommon/src/officeart/EshOcServices.h"

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "base/core/CsException.h"

uint32_t EshOcBlipEntry::GetRefCount() const { return m_entry.GetRefCount(); }

int32_t EshOcBlipEntry::GetDelayOffset() const { return m_entry.GetBlip() ? -1 : m_entry.GetDelayOffset(); }

void EshOcBlipEntry::SetDelayOffset(int32_t offset) { m_entry.SetDelayOffset(offset); }

void EshOcBlipEntry::SetBlip(EshObject* blip) {
    auto* picture = dynamic_cast<EshBlip*>(blip);
    m_notAPicture.Reset(picture ? nullptr : blip);
    m_entry.SetBlip(picture);
}

class EshOcReader::ForwardingFactory : public EshObjectFactory {
public:
    explicit ForwardingFactory(OcEshObjectFactory& factory) : m_factory(factory) {}
    EshObject* Create(uint16_t typeOrKind, uint8_t version) override { return m_factory.Create(typeOrKind, version); }

private:
    OcEshObjectFactory& m_factory;
};

EshOcReader::EshOcReader(EshBinaryReader* reader, bool owned) : m_reader(reader), m_owned(owned) {
    if (!reader) throw CsException(CsError::MissingObject);
}

EshOcReader::~EshOcReader() {
    if (m_owned) delete m_reader;
    delete m_forwarder;
}

void EshOcReader::SetObjectFactory(OcEshObjectFactory* factory) {
    delete m_forwarder;
    m_forwarder = nullptr;
    if (auto* own = dynamic_cast<EshOcObjectFactory*>(factory)) {
        m_reader->SetObjectFactory(&own->Get());
    } else if (factory) {
        m_forwarder = new ForwardingFactory(*factory);
        m_reader->SetObjectFactory(m_forwarder);
    } else {
        m_reader->SetObjectFactory(nullptr);
    }
}

void EshOcReader::ReadRoot(OcEshRoot* root) {
    auto* own = dynamic_cast<EshOcRoot*>(root);
    if (!own) throw CsException(EshError::WrongObjectKind);
    m_reader->ReadRoot(own->Get());
}

void EshOcReader::ReadObject(EshObject* target) {
    if (!target) throw CsException(CsError::MissingObject);
    m_reader->ReadObject(*target);
}

// Layout: the cursor, the number of open containers, then five words a header
// (version, instance, type, length, position), innermost last.
void EshOcReader::SaveState(OcEshMarkPayload& payload) {
    EshReaderState state;
    m_reader->SaveState(state);
    payload.words.clear();
    payload.words.push_back(state.current);
    payload.words.push_back(state.stack.GetCount());
    for (uint32_t i = 0; i < state.stack.GetCount(); ++i) {
        const EshHeader& h = state.stack.At(i);
        payload.words.insert(payload.words.end(), {h.version, h.instance, h.type, h.length, h.position});
    }
}

void EshOcReader::RestoreState(const OcEshMarkPayload& payload) {
    const std::vector<uint32_t>& w = payload.words;
    if (w.size() < 2 || (w.size() - 2) / 5 != w[1] || (w.size() - 2) % 5 != 0)
        throw CsException(CsError::OutOfRange);
    EshReaderState state;
    state.current = w[0];
    for (uint32_t i = 0; i < w[1]; ++i) {
        const uint32_t* h = &w[2 + 5 * i];
        if (h[0] > 0x0F || h[1] > 0x0FFF || h[2] > 0xFFFF) throw CsException(CsError::OutOfRange);
        state.stack.Append(EshHeader(static_cast<uint8_t>(h[0]), static_cast<uint16_t>(h[1]),
                                     static_cast<uint16_t>(h[2]), h[3], h[4]));
    }
    m_reader->RestoreState(state);
}

void EshOcReader::PositionAtChild(EshObject* record, int32_t index) {
    if (!record || index < 0) throw CsException(CsError::OutOfRange);
    if (auto* root = dynamic_cast<EshRoot*>(record)) {
        if (static_cast<uint32_t>(index) >= root->GetChildCount()) throw CsException(CsError::IndexOutOfRange);
        m_reader->MoveToRootChild(*root, static_cast<uint32_t>(index));
        return;
    }
    auto* container = dynamic_cast<EshRecord*>(record);
    if (!container) throw CsException(CsError::OutOfRange);
    m_reader->MoveToChild(*container, static_cast<uint32_t>(index));
}

void EshOcReader::ResetToChild(EshObject* record, int32_t index) {
    if (!record || index < 0) throw CsException(CsError::OutOfRange);
    const EshHeader* child = nullptr;
    if (auto* root = dynamic_cast<EshRoot*>(record)) {
        if (static_cast<uint32_t>(index) < root->GetChildCount()) child = root->GetChildHeader(index);
    } else if (auto* container = dynamic_cast<EshRecord*>(record)) {
        child = container->GetChildHeader(static_cast<uint32_t>(index));
    } else {
        throw CsException(CsError::OutOfRange);
    }
    if (!child) throw CsException(CsError::IndexOutOfRange);
    EshReaderState state;
    state.current = child->position;
    m_reader->RestoreState(state);
}
