// The property table's record payload: 6-byte entries (8 bytes below version 3)
// then the complex data of the entries that have it, in entry order. Flags of a
// group travel as one packed entry and live in the table as one entry per flag.
#include "RXF_officecommon/src/officeart/EshOpt.h"

#include "RXF_officecommon/src/officeart/EshLimits.h"
#include "RXF_officecommon/src/officeart/EshPropValVisitors.h"
#include "RXF_officecommon/src/officeart/EshStreamIo.h"
#include "base/core/ChAutoPtr.h"
#include "base/core/ChLog.h"

namespace {

constexpr uint16_t kBid = 0x4000;
constexpr uint16_t kComplex = 0x8000;
constexpr uint32_t kMaxEntries = EshLimits::MaxPropertyTableEntries;

}  // namespace

void EshOpt::ReadPayload(SsrwOOStream& stream) {
    const uint32_t entrySize = GetVersion() < 3 ? 8 : 6;
    const int64_t byLength = static_cast<int32_t>(GetLength()) / static_cast<int32_t>(entrySize);
    int64_t n = m_header.instance;
    if (byLength < n) n = byLength < 0 ? 0 : byLength;
    const uint64_t start = stream.Tell();
    uint64_t complexPos = start + static_cast<uint64_t>(n) * entrySize;

    for (int64_t i = 0; i < n; ++i) {
        EshIo::SeekTo(stream, start + static_cast<uint64_t>(i) * entrySize);
        const uint16_t w = stream.ReadUInt16();
        if (entrySize == 8) stream.ReadUInt16();
        const uint32_t v = stream.ReadUInt32();
        const unsigned long id = w & 0x3FFF;
        const bool bid = (w & kBid) != 0;

        if ((w & 0x3F) == 0x3F) {
            for (unsigned u = 0; u < 16; ++u)
                if (v & (1u << (16 + u))) SetProperty(id - u, KindFlag, (v >> u) & 1);
            const uint32_t residue = v & ~(v >> 16) & 0xFFFF;
            if (residue) m_flagResidue[id / 64] |= residue;
            continue;
        }

        const int kind = GetValueKind(id);
        if (w & kComplex) {
            EshIo::SeekTo(stream, complexPos);
            complexPos += v;
            switch (kind) {
                case KindUnknown: {
                    ChAutoPtr<GenericValue> generic(new GenericValue(bid, true, 0));
                    EshPropValParserVisitor parser(stream);
                    parser.SetDataLength(v);
                    generic->data.Accept(&parser);
                    SetGenericValue(id, generic.Release());
                    break;
                }
                case KindPictureRef:
                    if (v == 0) SetProperty(id, kind, 0u);
                    else
                        ChLogMessage("Encountered blip embedded in property table (unimplemented)!",
                                     ChLogCategoryDrawing, ChLogWarning, nullptr, 0);
                    break;
                case KindString: {
                    ChAutoPtr<CsString> text(new CsString());
                    // Units beyond what the stream holds are not allocated.
                    uint32_t units = v / 2;
                    if (units > stream.Remaining() / 2) units = stream.Remaining() / 2;
                    if (units >= 1) {
                        text->SetLength(units - 1);
                        uint32_t count = units;
                        stream.ReadWString(count, text->GetBuffer());
                        if (count > 0) text->GetBuffer()[count - 1] = 0;
                    }
                    SetString(id, text.Release());
                    break;
                }
                case KindComplex: {
                    if (v == 0) {
                        SetPropVal(id, nullptr);
                        break;
                    }
                    ChAutoPtr<EshPropVal> value(CreatePropVal(id));
                    EshPropValParserVisitor parser(stream);
                    parser.SetDataLength(v);
                    value->Accept(&parser);
                    SetPropVal(id, value.Release());
                    // The value's own layout, not the operand, says where the next data begins.
                    complexPos = stream.Tell();
                    break;
                }
                default:
                    break;
            }
            continue;
        }

        switch (kind) {
            case KindUnknown:
                SetGenericValue(id, new GenericValue(bid, false, v));
                break;
            case KindInteger:
            case KindValue32:
            case KindFixed:
            case KindPictureRef:
                SetProperty(id, kind, v);
                break;
            case KindColor:
                SetColor(id, EshColorFromOperand(v));
                break;
            case KindPictureFlags:
                SetProperty(id, kind, v & 3, ((v >> 2) & 1) | (((v >> 3) & 1) << 8));
                break;
            case KindShadeType:
                SetProperty(id, kind, (v >> 16) | (((v & 3) | ((v >> 1) & 4)) << 16));
                break;
            case KindTableFlags:
                SetProperty(id, kind, (v & 1) | (((v >> 1) & 1) << 8) | (((v >> 2) & 1) << 16));
                break;
            default:
                break;  // a flag outside a flags entry, or a string or table without data
        }
    }
    EshIo::SeekTo(stream, static_cast<uint64_t>(GetPosition()) + 8 + GetLength());
}

void EshOpt::WritePayload(SsrwOOStream& stream) {
    // Entry count: every written property below the flags, one flags entry per group.
    uint32_t n = 0;
    long lastFlagGroup = -1;
    for (auto it = m_properties.Begin(); it != m_properties.End(); ++it) {
        const unsigned long id = it->first;
        const int kind = GetValueKind(id);
        if (kind == KindUnknown) {
            if (dynamic_cast<const GenericValue*>(it->second.object)) ++n;
        } else if (id % 64 >= 0x30) {
            if (static_cast<long>(id / 64) != lastFlagGroup) {
                ++n;
                lastFlagGroup = static_cast<long>(id / 64);
            }
        } else {
            ++n;
        }
    }
    for (auto it = m_flagResidue.Begin(); it != m_flagResidue.End(); ++it) {
        if (!it->second) continue;
        // A group whose flags are all residue has an entry of its own.
        bool hasFlag = false;
        for (unsigned long id = it->first * 64 + 0x30; id <= it->first * 64 + 0x3F && !hasFlag; ++id)
            hasFlag = m_properties.Contains(id);
        if (!hasFlag) ++n;
    }
    if (n > kMaxEntries) throw CsException(CsError::OutOfRange);
    SetInstance(static_cast<uint16_t>(n));
    SetVersion(3);

    const uint64_t p0 = stream.Tell();
    uint64_t entryPos = p0;
    uint64_t complexPos = p0 + 6ull * n;
    long group = -1;
    uint32_t useMask = 0, valueMask = 0;

    auto writeEntry = [&](uint16_t word, uint32_t operand) {
        EshIo::SeekTo(stream, entryPos);
        EshIo::WriteU16(stream, word);
        EshIo::WriteU32(stream, operand);
        entryPos += 6;
    };
    auto flushFlags = [&]() {
        uint32_t residue = 0;
        if (group >= 0) m_flagResidue.Lookup(static_cast<unsigned long>(group), residue);
        residue &= ~useMask & 0xFFFF;
        if (useMask || residue)
            writeEntry(static_cast<uint16_t>(group * 64 + 0x3F), valueMask | residue | (useMask << 16));
        useMask = valueMask = 0;
    };
    // Groups that hold only residue flags are visited as well.
    auto residueIt = m_flagResidue.Begin();
    auto flushResidueBefore = [&](long nextGroup) {
        while (residueIt != m_flagResidue.End() && static_cast<long>(residueIt->first) < nextGroup) {
            if (static_cast<long>(residueIt->first) > group) {
                flushFlags();
                group = static_cast<long>(residueIt->first);
            }
            ++residueIt;
        }
    };
    // Writes data at the complex position and returns its size in bytes.
    auto writeComplex = [&](auto&& writeData) {
        EshIo::SeekTo(stream, complexPos);
        writeData();
        const uint64_t end = stream.Tell();
        const uint32_t size = static_cast<uint32_t>(end - complexPos);
        complexPos = end;
        return size;
    };

    for (auto it = m_properties.Begin(); it != m_properties.End(); ++it) {
        const unsigned long id = it->first;
        const Value& value = it->second;
        const int kind = GetValueKind(id);
        const uint16_t idWord = static_cast<uint16_t>(id & 0x3FFF);
        const auto* generic = dynamic_cast<const GenericValue*>(value.object);
        if (kind == KindUnknown && !generic) continue;
        flushResidueBefore(static_cast<long>(id / 64));
        if (static_cast<long>(id / 64) > group) {
            flushFlags();
            group = static_cast<long>(id / 64);
        }
        if (kind == KindFlag) {
            const uint32_t u = 0x3F - id % 64;
            useMask |= 1u << u;
            if (value.first & 0xFF) valueMask |= 1u << u;
            continue;
        }
        switch (kind) {
            case KindUnknown: {
                const uint16_t word = static_cast<uint16_t>(idWord | (generic->fBid ? kBid : 0));
                if (generic->fComplex) {
                    const uint32_t size = writeComplex([&] {
                        EshIo::WriteBytes(stream, generic->data.GetData(), generic->data.GetSize());
                    });
                    writeEntry(static_cast<uint16_t>(word | kComplex), size);
                } else {
                    writeEntry(word, generic->operand);
                }
                break;
            }
            case KindString: {
                const auto* text = dynamic_cast<const CsString*>(value.object);
                const uint32_t size = writeComplex([&] {
                    if (!text) return;
                    if (!text->GetBuffer()) {
                        EshIo::WriteU16(stream, 0);
                        return;
                    }
                    for (uint32_t i = 0; i <= text->GetLength(); ++i)
                        EshIo::WriteU16(stream, static_cast<uint16_t>(text->GetBuffer()[i]));
                });
                writeEntry(static_cast<uint16_t>(idWord | kBid | kComplex), size);
                break;
            }
            case KindComplex: {
                auto* propVal = dynamic_cast<EshPropVal*>(value.object);
                const uint32_t size = writeComplex([&] {
                    if (!propVal) return;
                    EshPropValWriterVisitor writer(stream);
                    propVal->Accept(&writer);
                });
                writeEntry(static_cast<uint16_t>(idWord | kBid | kComplex), size);
                break;
            }
            case KindPictureRef:
                writeEntry(static_cast<uint16_t>(idWord | kBid), value.first);
                break;
            case KindColor: {
                EshColor colour;
                colour.SetKindAndPayload(value.first, value.second);
                writeEntry(idWord, EshColorToOperand(colour));
                break;
            }
            case KindPictureFlags:
                writeEntry(idWord, value.first | ((value.second & 0xFF) ? 4u : 0) | ((value.second & 0xFF00) ? 8u : 0));
                break;
            case KindShadeType: {
                const uint32_t b2 = (value.first >> 16) & 0xFF;
                writeEntry(idWord, (b2 & 1) | (b2 & 2) | ((b2 & 4) << 1) | ((value.first & 0xFFFF) << 16));
                break;
            }
            case KindTableFlags:
                writeEntry(idWord, ((value.first & 0xFF) ? 1u : 0) | ((value.first & 0xFF00) ? 2u : 0) |
                                       ((value.first & 0xFF0000) ? 4u : 0));
                break;
            default:
                writeEntry(idWord, value.first);
                break;
        }
    }
    flushResidueBefore(0x10000);
    flushFlags();
    EshIo::SeekTo(stream, complexPos);
    SetLength(static_cast<uint32_t>(complexPos - p0));
}
