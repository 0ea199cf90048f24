// Payloads of the encryption header, the protection, write-reservation and
// sharing records, and the calculation and workbook option records, read by the
// parser visitor and written by the writer visitor.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {

// Records of one 16-bit word of which bit 0 is held.
template <class R>
void ReadFlag(XlParserVisitor& v, R& record, void (R::*set)(bool)) {
    v.BeginRecord();
    (record.*set)((v.Stream()->ReadInt16() & 1) != 0);
    v.EndRecord(record);
}

template <class R>
void WriteFlag(XlWriterVisitor& w, R& record, bool value) {
    w.BeginRecord(record);
    w.Stream()->WriteUInt16(value ? 1 : 0);
    w.EndRecord();
}

template <class R>
void WriteWord(XlWriterVisitor& w, R& record, uint16_t value) {
    w.BeginRecord(record);
    w.Stream()->WriteUInt16(value);
    w.EndRecord();
}

template <class R>
void WriteEmpty(XlWriterVisitor& w, R& record) {
    w.BeginRecord(record.RecordNumber(), 0);
    w.EndRecord();
}

template <class R>
void ReadNothing(XlParserVisitor& v, R& record) {
    v.BeginRecord();
    v.EndRecord(record);
}

// WriteAccess names of 113 characters or more are 8-bit names padded with spaces.
constexpr uint16_t kWriteAccessPaddedCount = 113;
constexpr uint32_t kWriteAccessPaddedBytes = 112;
constexpr uint32_t kMaxVerifierHash = 22;

}  // namespace

// --- the encryption header ----------------------------------------------------------

void XlParserVisitor::Visit(XlFilePass& object) {
    BeginRecord();
    object.encryptionType = m_stream->ReadUInt16();
    object.hashLength = 0;
    if (object.encryptionType == 0) {
        object.xorKey = m_stream->ReadUInt16();
        object.xorVerifier = m_stream->ReadUInt16();
    } else if (object.encryptionType == 1) {
        const uint16_t major = m_stream->ReadUInt16();
        if (major == 1) {
            m_stream->ReadUInt16();  // minor version
            ReadBytes(object.salt, 16);
            ReadBytes(object.encryptedVerifier, 16);
            ReadBytes(object.encryptedVerifierHash, 16);
            object.hashLength = 16;
        } else if (major >= 2 && major <= 4) {
            // RC4 through the cryptographic API; version 4 is as valid as 2 and 3.
            m_stream->ReadUInt16();  // minor version
            m_stream->ReadUInt32();  // flags
            const uint32_t headerSize = m_stream->ReadUInt32();
            if (headerSize > Left()) throw CsException(XlError::MalformedRecord);
            Skip(headerSize);
            m_stream->ReadUInt32();  // salt size: 16 for RC4
            ReadBytes(object.salt, 16);
            ReadBytes(object.encryptedVerifier, 16);
            const uint32_t hashSize = m_stream->ReadUInt32();
            // A hash the record cannot keep is refused, never read past its area.
            if (hashSize > kMaxVerifierHash || hashSize > sizeof object.encryptedVerifierHash)
                throw CsException(XlError::MalformedRecord);
            ReadBytes(object.encryptedVerifierHash, hashSize);
            object.hashLength = hashSize;
        }
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlFilePass& object) {
    BeginRecord(object.RecordNumber(), 6);
    m_stream->WriteUInt16(object.encryptionType);
    m_stream->WriteUInt16(object.xorKey);
    m_stream->WriteUInt16(object.xorVerifier);
    EndRecord();
}

// --- protection flags and verifiers ---------------------------------------------------

void XlParserVisitor::Visit(XlProtect& o) { ReadFlag(*this, o, &XlProtect::SetProtected); }
void XlParserVisitor::Visit(XlWindowProtect& o) { ReadFlag(*this, o, &XlWindowProtect::SetWindowsProtected); }
void XlParserVisitor::Visit(XlObjProtect& o) { ReadFlag(*this, o, &XlObjProtect::SetObjectsProtected); }
void XlParserVisitor::Visit(XlProt4Rev& o) { ReadFlag(*this, o, &XlProt4Rev::SetRevisionsProtected); }

void XlParserVisitor::Visit(XlPassword& o) {
    BeginRecord();
    o.SetVerifier(uint16_t(m_stream->ReadInt16()));
    EndRecord(o);
}

void XlParserVisitor::Visit(XlProt4RevPass& o) {
    BeginRecord();
    o.SetVerifier(uint16_t(m_stream->ReadInt16()));
    EndRecord(o);
}

void XlParserVisitor::Visit(XlWriteProt& o) { ReadNothing(*this, o); }

void XlWriterVisitor::Visit(XlProtect& o) { WriteFlag(*this, o, o.GetProtected()); }
void XlWriterVisitor::Visit(XlWindowProtect& o) { WriteFlag(*this, o, o.GetWindowsProtected()); }
void XlWriterVisitor::Visit(XlObjProtect& o) { WriteFlag(*this, o, o.GetObjectsProtected()); }
void XlWriterVisitor::Visit(XlProt4Rev& o) { WriteFlag(*this, o, o.GetRevisionsProtected()); }
void XlWriterVisitor::Visit(XlPassword& o) { WriteWord(*this, o, o.GetVerifier()); }
void XlWriterVisitor::Visit(XlProt4RevPass& o) { WriteWord(*this, o, o.GetVerifier()); }
void XlWriterVisitor::Visit(XlWriteProt& o) { WriteEmpty(*this, o); }

// --- write reservation and the last user ----------------------------------------------

void XlParserVisitor::ReadFileSharing(XlFileSharingBase& object) {
    BeginRecord();
    object.readOnlyRecommended = (m_stream->ReadUInt16() & 1) != 0;
    object.verifier = uint16_t(m_stream->ReadInt16());
    object.userNameLength = m_stream->ReadUInt16();
    object.SetUserName(nullptr);
    if (object.userNameLength > 0 && Left() > 0) object.SetUserName(ReadUnicodeStringNoCch(object.userNameLength));
    EndRecord(object);
}

void XlParserVisitor::Visit(XlFileSharing& o) { ReadFileSharing(o); }
void XlParserVisitor::Visit(XlFileSharing2& o) { ReadFileSharing(o); }

void XlWriterVisitor::WriteFileSharing(const XlFileSharingBase& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.readOnlyRecommended ? 1 : 0);
    m_stream->WriteUInt16(object.verifier);
    uint32_t limit = RecordLimit();
    if (object.UserName()) WriteXLUnicodeString(*object.UserName(), limit, CountWidth::Bits16);
    else m_stream->WriteUInt16(0);
    EndRecord();
}

void XlWriterVisitor::Visit(XlFileSharing& o) { WriteFileSharing(o); }
void XlWriterVisitor::Visit(XlFileSharing2& o) { WriteFileSharing(o); }

void XlParserVisitor::Visit(XlWriteAccess& object) {
    BeginRecord();
    object.SetUserName(nullptr);
    const uint16_t count = m_stream->ReadUInt16();
    if (count >= kWriteAccessPaddedCount) {
        // Not a BIFF8 string: an 8-bit name padded with spaces, from the first byte on.
        m_stream->Seek(-2, 1);
        std::unique_ptr<XlString> name(ReadCodePageText(kWriteAccessPaddedBytes));
        uint32_t n = name->CharCount();
        while (n > 0 && name->CharAt(n - 1) == 0x20) --n;
        name->Text().length = n;
        object.SetUserName(name.release());
    } else if (Left() > 0) {
        object.SetUserName(ReadUnicodeStringNoCch(count));
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlWriteAccess& object) {
    BeginRecord(object);
    uint32_t limit = RecordLimit();
    if (object.UserName()) WriteXLUnicodeString(*object.UserName(), limit, CountWidth::Bits16);
    const uint32_t end = m_recordStart + 4 + uint32_t(std::max(object.Length(), 0));
    while (m_stream->Tell() < end) m_stream->WriteUInt8(0x20);
    EndRecord();
}

// --- calculation and workbook options ---------------------------------------------------

void XlParserVisitor::Visit(XlPrecision& o) { ReadFlag(*this, o, &XlPrecision::SetFullPrecision); }
void XlParserVisitor::Visit(XlIteration& o) { ReadFlag(*this, o, &XlIteration::SetIterate); }
void XlParserVisitor::Visit(XlBackup& o) { ReadFlag(*this, o, &XlBackup::SetBackup); }
void XlParserVisitor::Visit(XlSaveRecalc& o) { ReadFlag(*this, o, &XlSaveRecalc::SetRecalcBeforeSave); }
void XlParserVisitor::Visit(XlUsesElfs& o) { ReadFlag(*this, o, &XlUsesElfs::SetUsesElfs); }
void XlParserVisitor::Visit(XlDsf& o) { ReadFlag(*this, o, &XlDsf::SetDoubleStream); }
void XlParserVisitor::Visit(XlRefreshAll& o) { ReadFlag(*this, o, &XlRefreshAll::SetRefreshAll); }

void XlParserVisitor::Visit(XlCalcCount& o) {
    BeginRecord();
    o.SetMaxIterations(uint16_t(m_stream->ReadInt16()));
    EndRecord(o);
}

void XlParserVisitor::Visit(XlCalcMode& o) {
    BeginRecord();
    o.SetMode(m_stream->ReadInt16());
    EndRecord(o);
}

void XlParserVisitor::Visit(XlRefMode& o) {
    BeginRecord();
    o.SetRefMode(m_stream->ReadUInt16());
    EndRecord(o);
}

void XlParserVisitor::Visit(XlHideObj& o) {
    BeginRecord();
    o.SetDisplayMode(m_stream->ReadUInt16());
    EndRecord(o);
}

void XlParserVisitor::Visit(XlExcel9& o) { ReadNothing(*this, o); }

void XlParserVisitor::Visit(XlDelta& o) {
    BeginRecord();
    o.SetMaxChange(m_stream->ReadDouble());
    EndRecord(o);
}

void XlParserVisitor::Visit(XlUnCalced& o) {
    BeginRecord();
    m_stream->ReadUInt16();
    EndRecord(o);
}

void XlParserVisitor::Visit(XlRecalcID& o) {
    BeginRecord();
    Skip(4);
    o.SetEngineId(m_stream->ReadUInt32());
    EndRecord(o);
}

void XlParserVisitor::Visit(XlBookBool& o) {
    BeginRecord();
    const uint16_t word = m_stream->ReadUInt16();
    o.SetNoSaveExternalValues(word & 0x01);
    o.SetHasEnvelope(word & 0x04);
    o.SetEnvelopeVisible(word & 0x08);
    o.SetEnvelopeInitDone(word & 0x10);
    o.SetUpdateLinks(uint8_t((word >> 5) & 3));
    o.SetHideBorderUnselLists(word & 0x100);
    EndRecord(o);
}

void XlParserVisitor::Visit(XlTabId& o) {
    BeginRecord();
    const uint16_t count = uint16_t(std::min<uint32_t>(uint32_t(std::max(o.Length(), 0)), Left()) / 2);
    delete[] m_bytes;
    m_bytes = nullptr;
    std::unique_ptr<uint16_t[]> ids(new uint16_t[count ? count : 1]);
    for (uint16_t i = 0; i < count; ++i) ids[i] = m_stream->ReadUInt16();
    o.SetIds(ids.release(), count);
    EndRecord(o);
}

void XlParserVisitor::Visit(XlCodeName& o) {
    BeginRecord();
    const int16_t count = m_stream->ReadInt16();
    o.SetName(nullptr);
    if (count >= 1 && Left() > 0) o.SetName(ReadUnicodeStringNoCch(uint16_t(count)));
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlPrecision& o) { WriteFlag(*this, o, o.GetFullPrecision()); }
void XlWriterVisitor::Visit(XlIteration& o) { WriteFlag(*this, o, o.GetIterate()); }
void XlWriterVisitor::Visit(XlBackup& o) { WriteFlag(*this, o, o.GetBackup()); }
void XlWriterVisitor::Visit(XlSaveRecalc& o) { WriteFlag(*this, o, o.GetRecalcBeforeSave()); }
void XlWriterVisitor::Visit(XlUsesElfs& o) { WriteFlag(*this, o, o.GetUsesElfs()); }
void XlWriterVisitor::Visit(XlDsf& o) { WriteFlag(*this, o, o.GetDoubleStream()); }
void XlWriterVisitor::Visit(XlRefreshAll& o) { WriteFlag(*this, o, o.GetRefreshAll()); }
void XlWriterVisitor::Visit(XlCalcCount& o) { WriteWord(*this, o, o.GetMaxIterations()); }
void XlWriterVisitor::Visit(XlCalcMode& o) { WriteWord(*this, o, uint16_t(o.GetMode())); }
void XlWriterVisitor::Visit(XlRefMode& o) { WriteWord(*this, o, uint16_t(o.GetRefMode())); }
void XlWriterVisitor::Visit(XlHideObj& o) { WriteWord(*this, o, uint16_t(o.GetDisplayMode())); }
void XlWriterVisitor::Visit(XlExcel9& o) { WriteEmpty(*this, o); }
void XlWriterVisitor::Visit(XlUnCalced& o) { WriteWord(*this, o, 0); }

void XlWriterVisitor::Visit(XlDelta& o) {
    BeginRecord(o);
    const double value = o.GetMaxChange();
    uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    m_stream->WriteDouble(bits);
    EndRecord();
}

void XlWriterVisitor::Visit(XlRecalcID& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(0x01C1);
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt32(o.GetEngineId());
    EndRecord();
}

void XlWriterVisitor::Visit(XlBookBool& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(uint16_t((o.GetNoSaveExternalValues() ? 0x01 : 0) | (o.GetHasEnvelope() ? 0x04 : 0) |
                                   (o.GetEnvelopeVisible() ? 0x08 : 0) | (o.GetEnvelopeInitDone() ? 0x10 : 0) |
                                   (o.GetUpdateLinks() & 3) << 5 | (o.GetHideBorderUnselLists() ? 0x100 : 0)));
    EndRecord();
}

void XlWriterVisitor::Visit(XlTabId& o) {
    BeginRecord(o.RecordNumber(), int32_t(o.Count()) * 2);
    for (uint16_t i = 0; i < o.Count(); ++i) m_stream->WriteUInt16(o.Ids()[i]);
    EndRecord();
}

void XlWriterVisitor::Visit(XlCodeName& o) {
    BeginRecord(o);
    uint32_t limit = RecordLimit();
    if (o.Name()) WriteXLUnicodeString(*o.Name(), limit, CountWidth::Bits16);
    EndRecord();
}

// --- enhanced sheet protection ----------------------------------------------------------

namespace {
constexpr uint16_t kFeatHdr = 0x0867;
constexpr uint16_t kIsfProtection = 2;
}  // namespace

void XlParserVisitor::Visit(XlSheetProtection& o) {
    BeginRecord();
    Skip(19);  // future-record header, isf, reserved byte and cbHdrData, taken as fixed
    const uint16_t f = m_stream->ReadUInt16();
    o.SetEditObjects(f & 1);
    o.SetEditScenarios((f >> 1) & 1);
    o.SetFormatCells((f >> 2) & 1);
    o.SetFormatColumns((f >> 3) & 1);
    o.SetFormatRows((f >> 4) & 1);
    o.SetInsertColumns((f >> 5) & 1);
    o.SetInsertRows((f >> 6) & 1);
    o.SetInsertHyperlinks((f >> 7) & 1);
    o.SetDeleteColumns((f >> 8) & 1);
    o.SetDeleteRows((f >> 9) & 1);
    o.SetSelectLocked((f >> 10) & 1);
    o.SetSort((f >> 11) & 1);
    o.SetAutoFilter((f >> 12) & 1);
    o.SetPivotTables((f >> 13) & 1);
    o.SetSelectUnlocked((f >> 14) & 1);
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlSheetProtection& o) {
    BeginRecord(o.RecordNumber(), 23);
    m_stream->WriteUInt16(kFeatHdr);
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt32(0);
    m_stream->WriteUInt32(0);
    m_stream->WriteUInt16(kIsfProtection);
    m_stream->WriteUInt8(1);
    m_stream->WriteUInt32(0xFFFFFFFF);
    const uint8_t bits[15] = {o.GetEditObjects(),   o.GetEditScenarios(), o.GetFormatCells(),  o.GetFormatColumns(),
                              o.GetFormatRows(),    o.GetInsertColumns(), o.GetInsertRows(),   o.GetInsertHyperlinks(),
                              o.GetDeleteColumns(), o.GetDeleteRows(),    o.GetSelectLocked(), o.GetSort(),
                              o.GetAutoFilter(),    o.GetPivotTables(),   o.GetSelectUnlocked()};
    uint16_t flags = 0;
    for (int i = 0; i < 15; ++i)
        if (bits[i]) flags |= uint16_t(1u << i);
    m_stream->WriteUInt16(flags);
    m_stream->WriteUInt16(0);
    EndRecord();
}

// --- scenario protection and protected ranges ------------------------------------------

void XlParserVisitor::Visit(XlScenProtect& o) { ReadFlag(*this, o, &XlScenProtect::SetProtected); }
void XlWriterVisitor::Visit(XlScenProtect& o) { WriteFlag(*this, o, o.GetProtected()); }

namespace {
constexpr uint16_t kFeat = 0x0868;
constexpr uint32_t kFeatLeast = 39;
constexpr uint32_t kFeatRangeBytes = 8;
constexpr uint32_t kFeatAfterRanges = 10;  // protection flags, verifier and the title's count
constexpr uint32_t kFeatTitleRoom = 4095;
}  // namespace

// A protection feature is held field by field; any other feature, or one whose
// head is not as expected, is held as its bytes and written back unchanged.
void XlParserVisitor::Visit(XlRangeProtection& o) {
    BeginRecord();
    const uint32_t start = m_stream->Tell();
    const uint32_t size = std::min<uint32_t>(uint32_t(std::max(o.Length(), 0)), Left());
    const uint32_t end = start + size;
    o.ClearRefs();
    o.SetTitle(nullptr);
    o.SetData(nullptr, 0, 0);
    o.passwordHash = 0;
    o.decoded = 0;
    auto parsed = [&]() -> bool {
        if (size < kFeatLeast) return false;
        if (m_stream->ReadUInt32() != kFeat || m_stream->ReadUInt32() != 0 || m_stream->ReadUInt32() != 0) return false;
        if (m_stream->ReadUInt32() != kIsfProtection) return false;
        if (m_stream->ReadUInt16() != 0 || m_stream->ReadUInt8() != 0) return false;
        const uint16_t count = m_stream->ReadUInt16();
        if ((count >> 8) != 0 || m_stream->ReadUInt32() != 0 || m_stream->ReadUInt16() != 0) return false;
        // Ranges the record cannot hold are not a protection feature this reader knows.
        if (uint64_t(count) * kFeatRangeBytes + kFeatAfterRanges > end - m_stream->Tell()) return false;
        for (uint16_t i = 0; i < count; ++i) {
            auto range = std::make_unique<XlRef>(false);
            Visit(*range);
            o.AddRef(range.release());
        }
        const uint32_t flags = m_stream->ReadUInt32();
        const uint32_t verifier = m_stream->ReadUInt32();
        if ((flags >> 16) != 0 || (verifier >> 16) != 0) return false;
        o.flags = uint16_t(flags);
        o.passwordHash = uint16_t(verifier);
        const uint16_t titleCount = m_stream->ReadUInt16();
        if (titleCount > 0 && m_stream->Tell() < end) o.SetTitle(ReadUnicodeStringNoCch(titleCount));
        return m_stream->Tell() <= end;
    };
    if (parsed()) {
        const uint32_t rest = end - m_stream->Tell();
        std::unique_ptr<uint8_t[]> trailing(rest ? new uint8_t[rest] : nullptr);
        ReadBytes(trailing.get(), rest);
        o.SetData(trailing.release(), uint16_t(rest), o.flags);
        o.decoded = 1;
    } else {
        o.ClearRefs();
        o.SetTitle(nullptr);
        o.passwordHash = 0;
        m_stream->Seek(int32_t(start), 0);
        std::unique_ptr<uint8_t[]> bytes(size ? new uint8_t[size] : nullptr);
        ReadBytes(bytes.get(), size);
        o.SetData(bytes.release(), uint16_t(size), 0);
    }
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlRangeProtection& o) {
    BeginRecord(o);
    if (o.decoded) {
        const uint32_t count = std::min<uint32_t>(o.RefCount(), 0xFF);
        m_stream->WriteUInt32(kFeat);
        m_stream->WriteUInt32(0);
        m_stream->WriteUInt32(0);
        m_stream->WriteUInt32(kIsfProtection);
        m_stream->WriteUInt16(0);
        m_stream->WriteUInt8(0);
        m_stream->WriteUInt16(uint16_t(count));
        m_stream->WriteUInt32(0);
        m_stream->WriteUInt16(0);
        for (uint32_t i = 0; i < count; ++i) {
            XlRef range = *o.GetRef(i);
            range.shortColumns = false;
            Visit(range);
        }
        m_stream->WriteUInt32(o.flags);
        m_stream->WriteUInt32(o.passwordHash);
        if (o.Title()) {
            uint32_t limit = m_stream->Tell() + kFeatTitleRoom;
            WriteXLUnicodeString(*o.Title(), limit, CountWidth::Bits16);
        } else {
            m_stream->WriteUInt16(0);
        }
    }
    WriteBytes(o.Data(), o.Data() ? o.DataSize() : 0);
    EndRecord();
}

// --- interface, function categories, project and carried values ----------------------------

void XlParserVisitor::Visit(XlInterfaceHdr& o) {
    BeginRecord();
    o.SetCodePage(int16_t(m_stream->ReadUInt16()));
    EndRecord(o);
}

void XlParserVisitor::Visit(XlInterfaceEnd& o) { ReadNothing(*this, o); }
void XlParserVisitor::Visit(XlTemplate& o) { ReadNothing(*this, o); }
void XlParserVisitor::Visit(XlModify& o) { ReadNothing(*this, o); }

void XlParserVisitor::Visit(XlMms& o) {
    BeginRecord();
    o.SetAddedMenus(m_stream->ReadUInt8());
    o.SetDeletedMenus(m_stream->ReadUInt8());
    EndRecord(o);
}

void XlParserVisitor::Visit(XlFnGroupCount& o) {
    BeginRecord();
    o.SetCount(int16_t(m_stream->ReadUInt16()));
    EndRecord(o);
}

void XlParserVisitor::Visit(XlTabIdConf& o) {
    BeginRecord();
    o.SetValue(uint16_t(m_stream->ReadInt16()));
    EndRecord(o);
}

void XlParserVisitor::Visit(XlObjProj& o) {
    BeginRecord();
    const uint32_t n = std::min<uint32_t>(uint32_t(std::max(o.Length(), 0)), Left());
    std::unique_ptr<uint8_t[]> bytes(n ? new uint8_t[n] : nullptr);
    ReadBytes(bytes.get(), n);
    o.SetData(bytes.release(), uint16_t(n));
    EndRecord(o);
}

void XlParserVisitor::Visit(XlFnGroupName& o) {
    BeginRecord();
    const int16_t count = m_stream->ReadInt16();
    o.SetName(nullptr);
    if (count >= 0 && Left() > 0) o.SetName(ReadUnicodeStringNoCch(uint16_t(count)));
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlTabIdConf& o) { WriteWord(*this, o, o.GetValue()); }
void XlWriterVisitor::Visit(XlTemplate& o) { WriteEmpty(*this, o); }
void XlWriterVisitor::Visit(XlModify& o) { WriteEmpty(*this, o); }

void XlWriterVisitor::Visit(XlFnGroupName& o) {
    BeginRecord(o);
    uint32_t limit = RecordLimit();
    if (o.Name()) WriteXLUnicodeString(*o.Name(), limit, CountWidth::Bits16);
    else m_stream->WriteUInt16(0);
    EndRecord();
}
