// Byte layouts of the complex property data, read into and written from the
// value objects. Every read is bounded by what the stream still holds before
// anything is allocated; a table header's allocated count is never trusted.
#include "RXF_officecommon/src/officeart/EshPropValVisitors.h"

#include <cmath>

#include "RXF_officecommon/src/officeart/EshStreamIo.h"

namespace {

constexpr uint16_t kShortPointSize = 0xFFF0;  // 16-bit coordinates, 4 bytes a point

struct SegmentRule {
    uint32_t divisor;
    uint32_t offset;
};

SegmentRule RuleOf(uint32_t type) {
    if (type == 0 || type == 1 || type == 3) return {1, 0};
    if (type == 2 || type == 4) return {1, 1};
    if (type == 5) return {0, 0};
    if (type == 6 || type == 7) return {3, 0};
    if (type >= 8 && type <= 11) return {4, 0};
    if (type >= 12 && type <= 14) return {1, 0};
    if (type >= 15 && type <= 25) return {1, 1};
    return {0, 0};
}

int32_t HandleFileValue(const EshHandleValue& v) {
    switch (v.kind) {
        case EshHandleValue::Literal:
        case EshHandleValue::SpecialPosition:
            return v.value;
        case EshHandleValue::AdjustValue:
            return static_cast<int32_t>(256u + static_cast<uint32_t>(v.value));
        case EshHandleValue::Reference:
            return static_cast<int32_t>(3u + static_cast<uint32_t>(v.value));
        default:
            return 0;
    }
}

bool IsLiteral(const EshHandleValuePair& p, int32_t a, int32_t b) {
    return p.first().kind == EshHandleValue::Literal && p.first().value == a &&
           p.second().kind == EshHandleValue::Literal && p.second().value == b;
}

constexpr int32_t kNoMinimum = static_cast<int32_t>(0x80000000u);
constexpr int32_t kNoMaximum = 0x7FFFFFFF;

}  // namespace

// --- reading -------------------------------------------------------------------

EshPathCommand EshPropValParserVisitor::DecodeSegment(uint16_t w) {
    uint32_t type;
    uint32_t fileCount;
    if ((w >> 13) <= 4) {
        type = w >> 13;
        fileCount = w & 0x1FFF;
    } else {
        type = 5 + ((w >> 8) & 0x1F);
        fileCount = w & 0xFF;
    }
    uint32_t count = 0;
    if (type <= 33) {
        const SegmentRule rule = RuleOf(type);
        count = (rule.divisor ? fileCount / rule.divisor : 0) + rule.offset;
    }
    return EshPathCommand(type, static_cast<uint16_t>(count));
}

uint16_t EshPropValParserVisitor::EncodeSegment(const EshPathCommand& c) {
    const SegmentRule rule = RuleOf(c.type);
    const uint32_t fileCount = c.count < rule.offset ? 0 : rule.divisor * (c.count - rule.offset);
    if (c.type <= 4) return static_cast<uint16_t>((fileCount & 0x1FFF) | (c.type << 13));
    return static_cast<uint16_t>(0xA000 | (((c.type - 5) & 0x1F) << 8) | (fileCount & 0xFF));
}

EshTablePropValHeader EshPropValParserVisitor::ReadTableHeader() {
    EshTablePropValHeader h;
    h.count = m_stream.ReadUInt16();
    h.allocated = m_stream.ReadUInt16();
    h.elementSize = m_stream.ReadUInt16();
    m_elementSize = h.elementSize;
    return h;
}

EshComputedValue EshPropValParserVisitor::ReadCoordinate(uint32_t size) {
    EshComputedValue v;
    if (size == 2) {
        v.value = m_stream.ReadUInt16();
    } else if (size == 4) {
        const uint32_t raw = m_stream.ReadUInt32();
        if (raw >= 0x80000000u && raw <= 0x8000007Fu) {
            v.isGuide = 1;
            v.value = static_cast<int32_t>(raw - 0x80000000u);
        } else {
            v.value = static_cast<int32_t>(raw);
        }
    }
    return v;
}

int EshPropValParserVisitor::Visit(EshRawPropVal& v) {
    uint32_t n = m_dataLength < m_stream.Remaining() ? m_dataLength : m_stream.Remaining();
    unsigned char* bytes = n ? new unsigned char[n] : nullptr;
    m_stream.Read(bytes, n);
    v.Adopt(n, bytes);
    return 1;
}

int EshPropValParserVisitor::Visit(EshAsciiPropVal& v) {
    uint32_t n = m_dataLength < m_stream.Remaining() ? m_dataLength : m_stream.Remaining();
    char* bytes = n ? new char[n] : nullptr;
    m_stream.Read(bytes, n);
    v.Adopt(n, bytes);
    return 1;
}

namespace {

// Sizes the vector for count elements of bytesEach bytes after checking that the
// stream holds them, then fills it with read() in order.
template <class T, class R>
void ReadElements(SsrwOOStream& s, ChVector<T>& out, uint32_t count, uint32_t bytesEach, R read) {
    EshIo::NeedBytes(s, static_cast<uint64_t>(count) * bytesEach);
    out.RemoveAll();
    out.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) out[i] = read();
}

uint32_t CoordinateBytes(uint32_t size) { return size == 2 || size == 4 ? size : 0; }

}  // namespace

int EshPropValParserVisitor::Visit(EshTablePropVal<long>& v) {
    const EshTablePropValHeader h = ReadTableHeader();
    ReadElements(m_stream, v.GetElements(), h.count, 4, [&] { return static_cast<long>(m_stream.ReadInt32()); });
    return 1;
}

int EshPropValParserVisitor::Visit(EshTablePropVal<float>& v) {
    const EshTablePropValHeader h = ReadTableHeader();
    ReadElements(m_stream, v.GetElements(), h.count, 4,
                 [&] { return static_cast<float>(m_stream.ReadInt32() / 65536.0); });
    return 1;
}

int EshPropValParserVisitor::Visit(EshPathParamTable& v) {
    EshTablePropValHeader h = ReadTableHeader();
    if (h.elementSize == kShortPointSize) h.elementSize = 4;
    // Points become coordinates: twice the count (kept in 32 bits), half the size.
    const uint32_t count = static_cast<uint32_t>(h.count) * 2;
    const uint32_t size = h.elementSize / 2;
    m_elementSize = static_cast<uint16_t>(size);
    ReadElements(m_stream, v.GetElements(), count, CoordinateBytes(size), [&] { return ReadCoordinate(size); });
    return 1;
}

int EshPropValParserVisitor::Visit(EshTablePropVal<EshComputedRect>& v) {
    const EshTablePropValHeader h = ReadTableHeader();
    const uint32_t size = h.elementSize / 4;
    ReadElements(m_stream, v.GetElements(), h.count, 4 * CoordinateBytes(size), [&] {
        EshComputedRect r;
        for (size_t i = 0; i < 4; ++i) r[i] = ReadCoordinate(size);
        return r;
    });
    return 1;
}

int EshPropValParserVisitor::Visit(EshTablePropVal<EshComputedPoint>& v) {
    EshTablePropValHeader h = ReadTableHeader();
    if (h.elementSize == kShortPointSize) h.elementSize = 4;
    const uint32_t size = h.elementSize / 2;
    ReadElements(m_stream, v.GetElements(), h.count, 2 * CoordinateBytes(size), [&] {
        EshComputedPoint p;
        p.x() = ReadCoordinate(size);
        p.y() = ReadCoordinate(size);
        return p;
    });
    return 1;
}

int EshPropValParserVisitor::Visit(EshTablePropVal<EshPathCommand>& v) {
    const EshTablePropValHeader h = ReadTableHeader();
    ReadElements(m_stream, v.GetElements(), h.count, 2, [&] { return DecodeSegment(m_stream.ReadUInt16()); });
    return 1;
}

int EshPropValParserVisitor::Visit(EshTablePropVal<EshFormula>& v) {
    const EshTablePropValHeader h = ReadTableHeader();
    ReadElements(m_stream, v.GetElements(), h.count, 8, [&] {
        EshFormula f;
        f.operation = m_stream.ReadUInt8();
        const uint8_t references = m_stream.ReadUInt8();
        for (int j = 0; j < 3; ++j) {
            const uint16_t value = m_stream.ReadUInt16();
            EshFormula::Operand& op = f.operands[j];
            if (!(references & (0x20 << j))) {
                op.kind = EshFormula::Literal;
                op.value = value;
            } else if (value >= 0x400 && value <= 0x47F) {
                op.kind = EshFormula::Guide;
                op.value = value - 0x400;
            } else if (value >= 0x147 && value <= 0x150) {
                op.kind = EshFormula::AdjustValue;
                op.value = value - 0x147;
            } else {
                op.kind = EshFormula::Special;
                op.value = value;
            }
        }
        return f;
    });
    return 1;
}

int EshPropValParserVisitor::Visit(EshTablePropVal<EshGradientStop>& v) {
    const EshTablePropValHeader h = ReadTableHeader();
    ReadElements(m_stream, v.GetElements(), h.count, 8, [&] {
        EshGradientStop stop;
        const uint32_t colour = m_stream.ReadUInt32();
        stop.colour = CsColour(255, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        stop.position = static_cast<float>(m_stream.ReadInt32() / 65536.0);
        return stop;
    });
    return 1;
}

EshHandleValue EshPropValParserVisitor::ReadHandleReference() {
    const int32_t v = m_stream.ReadInt32();
    EshHandleValue h;
    if (v <= 2) {
        h.kind = EshHandleValue::SpecialPosition;
        h.value = v;
    } else if (v <= 255) {
        h.kind = EshHandleValue::Reference;
        h.value = v - 3;
    } else {
        h.kind = EshHandleValue::AdjustValue;
        h.value = v - 256;
    }
    return h;
}

EshHandleValue EshPropValParserVisitor::ReadHandleValue(bool reference) {
    if (reference) return ReadHandleReference();
    EshHandleValue h;
    h.kind = EshHandleValue::Literal;
    h.value = m_stream.ReadInt32();
    return h;
}

int EshPropValParserVisitor::Visit(EshTablePropVal<EshHandle>& v) {
    const EshTablePropValHeader h = ReadTableHeader();
    ReadElements(m_stream, v.GetElements(), h.count, 36, [&] {
        EshHandle handle;
        const uint32_t flags = m_stream.ReadUInt32();
        for (int i = 0; i < 4; ++i) handle.flags[i] = (flags >> i) & 1;
        const bool polar = handle.flags[3] != 0;
        auto bit = [&](int b) { return ((flags >> b) & 1) != 0; };
        auto readPair = [&](EshHandleValuePair& pair, bool present, int firstRef, int secondRef) {
            if (!present) {
                m_stream.ReadUInt32();
                m_stream.ReadUInt32();
                return;
            }
            pair.first() = ReadHandleValue(bit(firstRef));
            pair.second() = ReadHandleValue(bit(secondRef));
        };
        handle.position.first() = ReadHandleReference();
        handle.position.second() = ReadHandleReference();
        readPair(handle.range, polar || bit(4), 11, 12);
        readPair(handle.xLimits, polar ? bit(13) : bit(5), 7, 8);
        readPair(handle.yLimits, !polar && bit(5), 9, 10);
        if (!polar) {
            if (IsLiteral(handle.xLimits, kNoMinimum, kNoMaximum)) handle.xLimits.Unset();
            if (IsLiteral(handle.yLimits, kNoMinimum, kNoMaximum)) handle.yLimits.Unset();
        }
        return handle;
    });
    return 1;
}

// --- writing -------------------------------------------------------------------

template <class T, class F>
int EshPropValWriterVisitor::WriteTable(const ChVector<T>& elements, bool vertexTable, F writeElement) {
    const uint32_t p = m_stream.Tell();
    EshIo::WriteZeros(m_stream, 6);
    const uint32_t s = m_stream.Tell();
    for (uint32_t i = 0; i < elements.GetCount(); ++i) writeElement(elements[i]);
    const uint32_t e = m_stream.Tell();
    uint32_t n = elements.GetCount();
    uint32_t size = n ? (e - s) / n : 0;
    if (vertexTable) {
        n /= 2;
        size *= 2;
    }
    EshIo::SeekTo(m_stream, p);
    EshIo::WriteU16(m_stream, static_cast<uint16_t>(n));
    EshIo::WriteU16(m_stream, static_cast<uint16_t>(n));
    EshIo::WriteU16(m_stream, static_cast<uint16_t>(size));
    EshIo::SeekTo(m_stream, e);
    return 1;
}

void EshPropValWriterVisitor::WriteCoordinate(const EshComputedValue& v) {
    const uint32_t raw = static_cast<uint32_t>(v.value);
    EshIo::WriteU32(m_stream, v.isGuide ? raw + 0x80000000u : raw);
}

void EshPropValWriterVisitor::WriteFixed(float v) {
    const double scaled = std::trunc(static_cast<double>(v) * 65536.0);
    int32_t fixed;
    if (!(scaled == scaled)) fixed = 0;
    else if (scaled >= 2147483647.0) fixed = 0x7FFFFFFF;
    else if (scaled <= -2147483648.0) fixed = kNoMinimum;
    else fixed = static_cast<int32_t>(scaled);
    EshIo::WriteS32(m_stream, fixed);
}

int EshPropValWriterVisitor::Visit(EshRawPropVal& v) {
    EshIo::WriteBytes(m_stream, v.GetData(), v.GetSize());
    return 1;
}

int EshPropValWriterVisitor::Visit(EshAsciiPropVal& v) {
    EshIo::WriteBytes(m_stream, v.GetData(), v.GetSize());
    if (v.GetSize() == 0 || v.GetData()[v.GetSize() - 1] != 0) EshIo::WriteU8(m_stream, 0);
    return 1;
}

int EshPropValWriterVisitor::Visit(EshTablePropVal<long>& v) {
    return WriteTable(v.GetElements(), false,
                      [&](const long& x) { EshIo::WriteS32(m_stream, static_cast<int32_t>(x)); });
}

int EshPropValWriterVisitor::Visit(EshTablePropVal<float>& v) {
    return WriteTable(v.GetElements(), false, [&](const float& x) { WriteFixed(x); });
}

int EshPropValWriterVisitor::Visit(EshPathParamTable& v) {
    return WriteTable(v.GetElements(), true, [&](const EshComputedValue& x) { WriteCoordinate(x); });
}

int EshPropValWriterVisitor::Visit(EshTablePropVal<EshComputedRect>& v) {
    return WriteTable(v.GetElements(), false, [&](const EshComputedRect& r) {
        for (size_t i = 0; i < 4; ++i) WriteCoordinate(r[i]);
    });
}

int EshPropValWriterVisitor::Visit(EshTablePropVal<EshComputedPoint>& v) {
    return WriteTable(v.GetElements(), false, [&](const EshComputedPoint& p) {
        WriteCoordinate(p.x());
        WriteCoordinate(p.y());
    });
}

int EshPropValWriterVisitor::Visit(EshTablePropVal<EshPathCommand>& v) {
    return WriteTable(v.GetElements(), false, [&](const EshPathCommand& c) {
        EshIo::WriteU16(m_stream, EshPropValParserVisitor::EncodeSegment(c));
    });
}

int EshPropValWriterVisitor::Visit(EshTablePropVal<EshFormula>& v) {
    return WriteTable(v.GetElements(), false, [&](const EshFormula& f) {
        EshIo::WriteU8(m_stream, static_cast<uint8_t>(f.operation));
        uint8_t references = 0;
        for (int j = 0; j < 3; ++j)
            if (f.operands[j].kind != EshFormula::Literal) references |= static_cast<uint8_t>(0x20 << j);
        EshIo::WriteU8(m_stream, references);
        for (int j = 0; j < 3; ++j) {
            const EshFormula::Operand& op = f.operands[j];
            uint16_t value = 0;
            switch (op.kind) {
                case EshFormula::Literal:
                case EshFormula::Special:
                    value = op.value;
                    break;
                case EshFormula::AdjustValue:
                    value = static_cast<uint16_t>(0x147 + op.value);
                    break;
                case EshFormula::Guide:
                    value = static_cast<uint16_t>(0x400 + op.value);
                    break;
                default:
                    break;
            }
            EshIo::WriteU16(m_stream, value);
        }
    });
}

int EshPropValWriterVisitor::Visit(EshTablePropVal<EshGradientStop>& v) {
    return WriteTable(v.GetElements(), false, [&](const EshGradientStop& stop) {
        EshIo::WriteU32(m_stream, (stop.colour.red & 0xFFu) | ((stop.colour.green & 0xFFu) << 8) |
                                      ((stop.colour.blue & 0xFFu) << 16));
        WriteFixed(stop.position);
    });
}

void EshPropValWriterVisitor::WriteHandle(const EshHandle& h) {
    const uint32_t start = m_stream.Tell();
    EshIo::WriteU32(m_stream, 0);
    uint32_t flags = 0;
    const bool polar = h.IsPolar();
    // A pair is written when either of its values is set, so that a literal in
    // the second place is kept even when the first is unset.
    auto isSet = [](const EshHandleValuePair& p) {
        return p.first().kind != EshHandleValue::Unset || p.second().kind != EshHandleValue::Unset;
    };
    auto writePair = [&](const EshHandleValuePair& p, int presence, int firstRef, int secondRef, int32_t default1,
                         int32_t default2) {
        if (!isSet(p)) {
            EshIo::WriteS32(m_stream, default1);
            EshIo::WriteS32(m_stream, default2);
            return;
        }
        EshIo::WriteS32(m_stream, HandleFileValue(p.first()));
        EshIo::WriteS32(m_stream, HandleFileValue(p.second()));
        if (presence >= 0) flags |= 1u << presence;
        if (firstRef >= 0 && p.first().kind != EshHandleValue::Literal) flags |= 1u << firstRef;
        if (secondRef >= 0 && p.second().kind != EshHandleValue::Literal) flags |= 1u << secondRef;
    };
    writePair(h.position, -1, -1, -1, 0, 0);
    if (polar) {
        writePair(h.range, 3, 11, 12, 0, 0);
        // The range's presence bit is what marks a handle polar in the file.
        flags |= 1u << 3;
        writePair(h.xLimits, 13, 7, 8, kNoMinimum, kNoMaximum);
        const bool xSet = isSet(h.xLimits);
        writePair(h.yLimits, -1, -1, -1, xSet ? -180 : kNoMinimum, xSet ? 180 : kNoMaximum);
    } else {
        writePair(h.range, 4, 11, 12, 0, 0);
        writePair(h.xLimits, 5, 7, 8, kNoMinimum, kNoMaximum);
        writePair(h.yLimits, 5, 9, 10, kNoMinimum, kNoMaximum);
    }
    for (int i = 0; i < 3; ++i)
        if (h.flags[i]) flags |= 1u << i;
    EshIo::SeekTo(m_stream, start);
    EshIo::WriteU32(m_stream, flags);
    EshIo::SeekTo(m_stream, static_cast<uint64_t>(start) + 36);
}

int EshPropValWriterVisitor::Visit(EshTablePropVal<EshHandle>& v) {
    return WriteTable(v.GetElements(), false, [&](const EshHandle& h) { WriteHandle(h); });
}
