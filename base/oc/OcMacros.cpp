// Kept storage trees and storage copies: every walk over a storage tree keeps its
// own stack of levels, so a deeply nested file cannot exhaust the call stack.
#include "base/oc/OcMacros.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/oc/OcBinaryReader.h"

using OcMacros::OcStorage;
using OcMacros::OcStorageOrStream;
using OcMacros::OcStream;

namespace {

// The first piece a stream is read in; later pieces double the buffer.
constexpr uint32_t kFirstPiece = 1u << 20;

void CloseStream(SsrwOOStream* stream) {
    int r = stream->Close(false);
    if (r != 0) throw CsException(r);
}

bool IsZero(const SsrwClsid& id) {
    static const SsrwClsid zero;
    return std::memcmp(&id, &zero, sizeof id) == 0;
}

// The open levels of a walk, innermost last. Closing a storage ends the
// handles below it too, so on unwinding the levels go innermost first.
template <class Level>
struct Levels : std::vector<Level> {
    ~Levels() {
        while (!this->empty()) this->pop_back();
    }
};

struct Entries {
    std::unique_ptr<SsrwOOStatInfo[]> list;
    int32_t count = 0;

    explicit Entries(SsrwOOStorage* storage) { list.reset(storage->Enumerate(count)); }
};

}  // namespace

OcMacros::OcStorage::~OcStorage() {
    // Children are taken out of their storages before those are deleted, so
    // every delete below meets an empty storage.
    std::vector<OcStorageOrStream*> pending;
    for (OcStorageOrStream*& child : children) {
        if (child) pending.push_back(child);
        child = nullptr;
    }
    children.RemoveAll();
    while (!pending.empty()) {
        OcStorageOrStream* node = pending.back();
        pending.pop_back();
        if (node->Kind() == 0) {
            auto* storage = static_cast<OcStorage*>(node);
            for (OcStorageOrStream*& child : storage->children) {
                if (child) pending.push_back(child);
                child = nullptr;
            }
            storage->children.RemoveAll();
        }
        delete node;
    }
}

void OcReadWholeStream(SsrwOOStream* stream, uint32_t claimed, OcBinaryData& out) {
    if (!stream) throw CsException(CsError::MissingObject);
    uint32_t want = std::min(claimed, stream->Remaining());
    std::vector<uint8_t> buffer;
    uint32_t got = 0;
    while (got < want) {
        uint32_t room = got == 0 ? std::min(want, kFirstPiece) : std::min<uint64_t>(want, uint64_t(got) * 2);
        buffer.resize(room);
        uint32_t n = room - got;
        uint32_t asked = n;
        stream->Read(buffer.data() + got, n);
        got += std::min(n, asked);
        if (n < asked) break;
    }
    out.Assign(buffer.data(), got);
}

void OcReadMacroStorage(OcMacros::OcStorage** holder, SsrwOOStorage* source) {
    if (!holder || !source) throw CsException(CsError::MissingObject);
    std::unique_ptr<OcStorage> root(new OcStorage);

    struct Level {
        std::unique_ptr<SsrwOOStorage> owned;
        SsrwOOStorage* storage;
        OcStorage* node;
        Entries entries;
        int32_t next = 0;
        Level(SsrwOOStorage* s, OcStorage* n) : storage(s), node(n), entries(s) {}
    };
    Levels<std::unique_ptr<Level>> levels;
    levels.push_back(std::make_unique<Level>(source, root.get()));
    while (!levels.empty()) {
        Level& level = *levels.back();
        if (level.next >= level.entries.count) {
            levels.pop_back();
            continue;
        }
        SsrwOOStatInfo& entry = level.entries.list[level.next++];
        const char16_t* name = entry.GetNameUtf16();
        if (entry.IsStream()) {
            std::unique_ptr<SsrwOOStorageStream> stream(level.storage->OpenStream(name));
            std::unique_ptr<OcStream> node(new OcStream);
            node->name = name;
            OcReadWholeStream(stream.get(), entry.GetSize(), node->data);
            level.node->children.Append(node.get());
            node.release();
        } else {
            std::unique_ptr<SsrwOOStorage> opened(level.storage->OpenStorage(name));
            std::unique_ptr<OcStorage> node(new OcStorage);
            node->name = name;
            entry.GetClassId(&node->classId);
            OcStorage* raw = node.get();
            level.node->children.Append(raw);
            node.release();
            auto next = std::make_unique<Level>(opened.get(), raw);
            next->owned = std::move(opened);
            levels.push_back(std::move(next));
        }
    }
    delete *holder;
    *holder = root.release();
}

void OcWriteMacroStorage(const OcMacros::OcStorage* storage, SsrwOOStorage* destination) {
    if (!storage) return;
    if (!destination) throw CsException(CsError::MissingObject);

    struct Level {
        std::unique_ptr<SsrwOOStorage> owned;
        SsrwOOStorage* storage;
        const OcStorage* node;
        uint32_t next = 0;
    };
    Levels<Level> levels;
    levels.push_back(Level{nullptr, destination, storage});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next >= level.node->children.GetCount()) {
            if (level.owned) {
                if (!IsZero(level.node->classId)) level.owned->SetClass(level.node->classId);
                level.owned->Close(false);
            }
            levels.pop_back();
            continue;
        }
        const OcStorageOrStream* child = level.node->children[level.next++];
        if (!child) continue;
        const char16_t* name = child->name.GetString();
        if (child->Kind() == 1) {
            const OcBinaryData& data = static_cast<const OcStream*>(child)->data;
            // The library takes no null buffer, not even for an empty stream.
            static const uint8_t kNothing = 0;
            uint32_t n = data.size;
            level.storage->PutStream(name, data.bytes ? data.bytes : &kNothing, n);
            if (n != data.size) throw CsException(CsError::ShortWrite);
        } else {
            std::unique_ptr<SsrwOOStorage> created(level.storage->CreateStorage(name));
            SsrwOOStorage* raw = created.get();
            levels.push_back(Level{std::move(created), raw, static_cast<const OcStorage*>(child)});
        }
    }
}

void OcCopyStorageTree(OcBinaryWriter& writer, SsrwOOStorage* destination, SsrwOOStorage* source) {
    if (!destination || !source) throw CsException(CsError::MissingObject);

    struct Level {
        std::unique_ptr<SsrwOOStorage> ownedSource, ownedDestination;
        SsrwOOStorage* source;
        SsrwOOStorage* destination;
        Entries entries;
        int32_t next = 0;
        Level(SsrwOOStorage* s, SsrwOOStorage* d) : source(s), destination(d), entries(s) {}
    };
    Levels<std::unique_ptr<Level>> levels;
    levels.push_back(std::make_unique<Level>(source, destination));
    while (!levels.empty()) {
        Level& level = *levels.back();
        if (level.next >= level.entries.count) {
            std::unique_ptr<SsrwOOStatInfo> own(level.source->GetStat());
            SsrwClsid id;
            own->GetClassId(&id);
            level.destination->SetClass(id);
            if (level.ownedSource) {
                level.ownedDestination->Close(false);
                level.ownedSource->Close(false);
            }
            levels.pop_back();
            continue;
        }
        SsrwOOStatInfo& entry = level.entries.list[level.next++];
        const char16_t* name = entry.GetNameUtf16();
        if (entry.IsStream()) {
            std::unique_ptr<SsrwOOStorageStream> out(level.destination->CreateStream(name));
            std::unique_ptr<SsrwOOStorageStream> in(level.source->OpenStream(name));
            writer.CopyStreamData(out.get(), in.get(), in->Remaining());
            SsrwClsid id;
            entry.GetClassId(&id);
            out->SetClassId(id);
            CloseStream(out.get());
            CloseStream(in.get());
        } else {
            std::unique_ptr<SsrwOOStorage> out(level.destination->CreateStorage(name));
            std::unique_ptr<SsrwOOStorage> in(level.source->OpenStorage(name));
            auto next = std::make_unique<Level>(in.get(), out.get());
            next->ownedSource = std::move(in);
            next->ownedDestination = std::move(out);
            levels.push_back(std::move(next));
        }
    }
}

void OcCopyStorageEntries(OcBinaryWriter& writer, const char16_t* const* skip, OcBinaryReader& reader) {
    SsrwOORootStorage* source = reader.GetRootStorage();
    if (!source || !source->IsOpen()) return;
    SsrwOORootStorage* output = writer.GetOutputRoot();
    if (!output) throw CsException(CsError::MissingObject);

    Entries entries(source);
    for (int32_t i = 0; i < entries.count; ++i) {
        SsrwOOStatInfo& entry = entries.list[i];
        const char16_t* name = entry.GetNameUtf16();
        bool skipped = false;
        for (const char16_t* const* s = skip; s && *s && !skipped; ++s) skipped = ChStrCmp16(*s, name) == 0;
        if (skipped) continue;
        if (entry.IsStream()) {
            std::unique_ptr<SsrwOOStorageStream> out(output->CreateStream(name));
            std::unique_ptr<SsrwOOStorageStream> in(source->OpenStream(name));
            writer.CopyStreamData(out.get(), in.get(), entry.GetSize());
            CloseStream(out.get());
            CloseStream(in.get());
        } else {
            std::unique_ptr<SsrwOOStorage> out(output->CreateStorage(name));
            std::unique_ptr<SsrwOOStorage> in(source->OpenStorage(name));
            OcCopyStorageTree(writer, out.get(), in.get());
            out->Close(false);
            in->Close(false);
        }
    }
}

void OcCopySummaryStreams(OcBinaryWriter& writer, SsrwOOStorage* destination, SsrwOOStorage* source) {
    if (!destination || !source) throw CsException(CsError::MissingObject);
    static const char16_t kSummary[] = u"SummaryInformation";
    static const char16_t kDocumentSummary[] = u"DocumentSummaryInformation";

    Entries entries(source);
    for (int32_t i = 0; i < entries.count; ++i) {
        SsrwOOStatInfo& entry = entries.list[i];
        if (!entry.IsStream()) continue;
        const char16_t* name = entry.GetNameUtf16();
        if (name[0] == 0) continue;
        if (ChStrCmp16(name + 1, kSummary) != 0 && ChStrCmp16(name + 1, kDocumentSummary) != 0) continue;
        std::unique_ptr<SsrwOOStorageStream> out(destination->CreateStream(name));
        std::unique_ptr<SsrwOOStorageStream> in(source->OpenStream(name));
        writer.CopyStreamData(out.get(), in.get(), in->Remaining());
        SsrwClsid id;
        entry.GetClassId(&id);
        out->SetClassId(id);
        CloseStream(out.get());
        CloseStream(in.get());
    }
}
