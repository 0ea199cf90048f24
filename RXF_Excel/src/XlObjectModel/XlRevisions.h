// The change history of a shared workbook: the records of its "Revision Log"
// stream, kept as read (the writer writes none of them), and the history that
// holds them. The marker records and the version number are generated.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"

// The common head of most revision records.
class XlRevisionDataHeader : public ChAutoPointable {
public:
    uint32_t size = 0;
    uint32_t revision = 0;
    int32_t type = 255;
    uint16_t flags = 0;
    uint16_t word = 0;
};

// A revision record that owns a data header.
class XlRevisionRecord : public XlRecord {
public:
    using XlRecord::XlRecord;
    ~XlRevisionRecord() override { delete m_dataHeader; }
    void SetDataHeader(XlRevisionDataHeader* h) { xlowned::Replace(m_dataHeader, h); }
    XlRevisionDataHeader* DataHeader() const { return m_dataHeader; }

private:
    XlRevisionDataHeader* m_dataHeader = nullptr;
};

// A record kept as its payload bytes.
class XlRevisionPayloadRecord : public XlRecord {
public:
    using XlRecord::XlRecord;
    void SetPayload(uint8_t* bytes, uint32_t count) { m_payload.Set(bytes, count); }
    const XlOwnedBytes& Payload() const { return m_payload; }

private:
    XlOwnedBytes m_payload;
};

#define XL_REVISION_RECORD(Name, Base, Number)                                \
    static constexpr uint16_t kRecordNumber = Number;                         \
    explicit Name(const XlHeader& header) : Base(header) {}                   \
    void Accept(XlDataModelVisitor& visitor) override;

class XlRevisionInsertDelete : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionInsertDelete, XlRevisionRecord, 0x0137)
    ~XlRevisionInsertDelete() override { delete m_range; }
    uint16_t flags = 0;
    int32_t value = 0;
    void SetRange(XlRef* r) { xlowned::Replace(m_range, r); }
    XlRef* Range() const { return m_range; }

private:
    XlRef* m_range = nullptr;
};

class XlRevisionHeader : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionHeader, XlRevisionRecord, 0x0138)
    ~XlRevisionHeader() override {
        delete m_id;
        delete m_user;
    }
    uint16_t value1 = 0;
    uint16_t value2 = 0;
    uint8_t bytes[6] = {};
    uint16_t value3 = 0;
    void SetIdentifier(XlViewId* id) { xlowned::Replace(m_id, id); }
    void SetUserName(XlString* s) { xlowned::Replace(m_user, s); }
    XlViewId* Identifier() const { return m_id; }
    XlString* UserName() const { return m_user; }

private:
    XlViewId* m_id = nullptr;
    XlString* m_user = nullptr;
};

class XlRevisionChangeCell : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionChangeCell, XlRevisionRecord, 0x013B)
    ~XlRevisionChangeCell() override;
    uint32_t flags = 0;
    uint16_t value1 = 0, value2 = 0, oldValueSize = 0;
    double oldNumber = 0.0;
    double newNumber = 0.0;
    // Kinds of the values: 1 number, 3 string, 5 formula.
    int NewKind() const { return int(flags & 7); }
    int OldKind() const { return int((flags >> 3) & 7); }
    // Bits 8-9 holding 1: a differential format in the second member; bits
    // 12-13 holding 1: one in the first.
    bool HasSecondFormat() const { return ((flags >> 8) & 3) == 1; }
    bool HasFirstFormat() const { return ((flags >> 12) & 3) == 1; }
    void SetNewFormula(uint8_t* bytes, uint16_t size) { m_newFormula.Set(bytes, size); }
    void SetOldFormula(uint8_t* bytes, uint16_t size) { m_oldFormula.Set(bytes, size); }
    void SetNewString(XlString* s) { xlowned::Replace(m_newString, s); }
    void SetOldString(XlString* s) { xlowned::Replace(m_oldString, s); }
    void SetFirstFormat(XlDXf* d) { xlowned::Replace(m_first, d); }
    void SetSecondFormat(XlDXf* d) { xlowned::Replace(m_second, d); }
    const XlOwnedBytes& NewFormula() const { return m_newFormula; }
    const XlOwnedBytes& OldFormula() const { return m_oldFormula; }
    XlString* NewString() const { return m_newString; }
    XlString* OldString() const { return m_oldString; }
    XlDXf* FirstFormat() const { return m_first; }
    XlDXf* SecondFormat() const { return m_second; }

private:
    XlOwnedBytes m_newFormula, m_oldFormula;
    XlString* m_newString = nullptr;
    XlString* m_oldString = nullptr;
    XlDXf* m_first = nullptr;
    XlDXf* m_second = nullptr;
};

class XlRevisionTabId : public XlRecord {
public:
    XL_REVISION_RECORD(XlRevisionTabId, XlRecord, 0x013D)
    ~XlRevisionTabId() override;
    uint8_t ownsIds = 1;
    // Takes a new[] array of count ids.
    void SetIds(uint16_t* ids, uint16_t count);
    const uint16_t* Ids() const { return m_ids; }
    uint16_t Count() const { return m_count; }

private:
    uint16_t* m_ids = nullptr;
    uint16_t m_count = 0;
};

class XlRevisionRenameSheet : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionRenameSheet, XlRevisionRecord, 0x013E)
    ~XlRevisionRenameSheet() override {
        delete m_first;
        delete m_second;
    }
    void SetFirstName(XlString* s) { xlowned::Replace(m_first, s); }
    void SetSecondName(XlString* s) { xlowned::Replace(m_second, s); }
    XlString* FirstName() const { return m_first; }
    XlString* SecondName() const { return m_second; }

private:
    XlString* m_first = nullptr;
    XlString* m_second = nullptr;
};

class XlRevisionSort : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionSort, XlRevisionRecord, 0x013F)
    ~XlRevisionSort() override {
        delete m_range;
        delete[] m_entries;
    }
    uint16_t value = 0;
    void SetRange(XlRef* r) { xlowned::Replace(m_range, r); }
    XlRef* Range() const { return m_range; }
    // Takes a new[] array of count entries.
    void SetEntries(uint32_t* entries, uint32_t count) {
        if (entries != m_entries) delete[] m_entries;
        m_entries = entries;
        m_count = entries ? count : 0;
    }
    uint32_t EntryCount() const { return m_count; }
    const uint32_t* Entries() const { return m_entries; }

private:
    XlRef* m_range = nullptr;
    uint32_t* m_entries = nullptr;
    uint32_t m_count = 0;
};

class XlRevisionMove : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionMove, XlRevisionRecord, 0x0140)
    ~XlRevisionMove() override {
        delete m_first;
        delete m_second;
    }
    uint16_t value16 = 0;
    int32_t value32 = 0;
    void SetFirstRange(XlRef* r) { xlowned::Replace(m_first, r); }
    void SetSecondRange(XlRef* r) { xlowned::Replace(m_second, r); }
    XlRef* FirstRange() const { return m_first; }
    XlRef* SecondRange() const { return m_second; }

private:
    XlRef* m_first = nullptr;
    XlRef* m_second = nullptr;
};

class XlRevisionCopy : public XlRevisionPayloadRecord {
public:
    XL_REVISION_RECORD(XlRevisionCopy, XlRevisionPayloadRecord, 0x0141)
};

class XlRevisionFormat : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionFormat, XlRevisionRecord, 0x014A)
    ~XlRevisionFormat() override;
    uint8_t ownsRanges = 1;
    uint16_t flags = 0;
    // Takes a new[] array of count ranges and sets the owns flag.
    void SetRanges(XlRef* ranges, uint16_t count);
    const XlRef* Ranges() const { return m_ranges; }
    uint16_t RangeCount() const { return m_count; }
    void SetDifferentialFormat(XlDXf* d) { xlowned::Replace(m_dxf, d); }
    XlDXf* DifferentialFormat() const { return m_dxf; }
    // The differential format is in the record only with bit 1 clear.
    bool HasDifferentialFormat() const { return (flags & 2) == 0; }

private:
    XlRef* m_ranges = nullptr;
    uint16_t m_count = 0;
    XlDXf* m_dxf = nullptr;
};

class XlRevisionAutoFmt : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionAutoFmt, XlRevisionRecord, 0x014B)
    ~XlRevisionAutoFmt() override { delete m_range; }
    uint16_t value1 = 0, value2 = 0;
    void SetRange(XlRef* r) { xlowned::Replace(m_range, r); }
    XlRef* Range() const { return m_range; }

private:
    XlRef* m_range = nullptr;
};

class XlRevisionInsertShape : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionInsertShape, XlRevisionRecord, 0x014D)
    ~XlRevisionInsertShape() override { delete m_name; }
    uint32_t value = 0xFFFFFFFF;
    void SetName(XlString* s) { xlowned::Replace(m_name, s); }
    XlString* Name() const { return m_name; }

private:
    XlString* m_name = nullptr;
};

// The same members and layout as the insertion of a shape.
class XlRevisionDeleteShape : public XlRevisionInsertShape {
public:
    static constexpr uint16_t kRecordNumber = 0x014C;
    explicit XlRevisionDeleteShape(const XlHeader& header) : XlRevisionInsertShape(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
};

class XlRevisionConflict : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionConflict, XlRevisionRecord, 0x0152)
};

class XlRevisionDefineName : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionDefineName, XlRevisionRecord, 0x0153)
    ~XlRevisionDefineName() override;
    uint16_t newFormulaSize = 0;
    uint32_t newFlags = 0;
    uint16_t oldFormulaSize = 0;
    uint32_t oldFlags = 0;
    uint8_t builtIn = 0;
    int32_t builtInCode = 15;
    // The four texts of a definition are present only with bit 0 of its flags.
    bool NewHasTexts() const { return newFlags & 1; }
    bool OldHasTexts() const { return oldFlags & 1; }
    void SetName(XlString* s) { xlowned::Replace(m_name, s); }
    XlString* Name() const { return m_name; }
    void SetNewText(int i, XlString* s) { if (i >= 0 && i < 4) xlowned::Replace(m_newTexts[i], s); }
    void SetOldText(int i, XlString* s) { if (i >= 0 && i < 4) xlowned::Replace(m_oldTexts[i], s); }
    XlString* NewText(int i) const { return i >= 0 && i < 4 ? m_newTexts[i] : nullptr; }
    XlString* OldText(int i) const { return i >= 0 && i < 4 ? m_oldTexts[i] : nullptr; }
    void SetNewFormula(uint8_t* b, uint16_t n) { m_newFormula.Set(b, n); }
    void SetOldFormula(uint8_t* b, uint16_t n) { m_oldFormula.Set(b, n); }
    const XlOwnedBytes& NewFormula() const { return m_newFormula; }
    const XlOwnedBytes& OldFormula() const { return m_oldFormula; }

private:
    XlString* m_name = nullptr;
    XlString* m_newTexts[4] = {};
    XlString* m_oldTexts[4] = {};
    XlOwnedBytes m_newFormula, m_oldFormula;
};

class XlRevisionExclusive : public XlRecord {
public:
    XL_REVISION_RECORD(XlRevisionExclusive, XlRecord, 0x0194)
    ~XlRevisionExclusive() override { delete m_user; }
    int32_t value32 = 0;
    uint16_t value16 = 0;
    uint8_t bytes[6] = {};
    void SetUserName(XlString* s) { xlowned::Replace(m_user, s); }
    XlString* UserName() const { return m_user; }

private:
    XlString* m_user = nullptr;
};

class XlRevisionFileLock : public XlRevisionPayloadRecord {
public:
    XL_REVISION_RECORD(XlRevisionFileLock, XlRevisionPayloadRecord, 0x0195)
};

class XlRevisionInfo : public XlRecord {
public:
    XL_REVISION_RECORD(XlRevisionInfo, XlRecord, 0x0196)
    ~XlRevisionInfo() override {
        delete m_block1;
        delete m_block2;
    }
    int32_t value32 = 0;
    uint16_t value16 = 0;
    int32_t value3 = 0, value4 = 0;
    uint16_t value5 = 0, value6 = 0;
    void SetFirstBlock(XlViewId* b) { xlowned::Replace(m_block1, b); }
    void SetSecondBlock(XlViewId* b) { xlowned::Replace(m_block2, b); }
    XlViewId* FirstBlock() const { return m_block1; }
    XlViewId* SecondBlock() const { return m_block2; }

private:
    XlViewId* m_block1 = nullptr;
    XlViewId* m_block2 = nullptr;
};

class XlRevisionUserView : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionUserView, XlRevisionRecord, 0x01AC)
    ~XlRevisionUserView() override { delete m_id; }
    void SetIdentifier(XlViewId* id) { xlowned::Replace(m_id, id); }
    XlViewId* Identifier() const { return m_id; }

private:
    XlViewId* m_id = nullptr;
};

class XlRevisionNote : public XlRevisionRecord {
public:
    XL_REVISION_RECORD(XlRevisionNote, XlRevisionRecord, 0x001C)
    ~XlRevisionNote() override {
        delete m_block;
        delete m_author;
    }
    uint16_t values[4] = {};
    int32_t value5 = 0, value6 = 0;
    uint16_t value7 = 0;
    void SetBlock(XlViewId* b) { xlowned::Replace(m_block, b); }
    void SetAuthor(XlString* s) { xlowned::Replace(m_author, s); }
    XlViewId* Block() const { return m_block; }
    XlString* Author() const { return m_author; }

private:
    XlViewId* m_block = nullptr;
    XlString* m_author = nullptr;
};

// Any other record of the revision stream, kept as its payload bytes.
class XlRevisionLogEntry : public XlRevisionPayloadRecord {
public:
    explicit XlRevisionLogEntry(const XlHeader& header) : XlRevisionPayloadRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
};

#undef XL_REVISION_RECORD

class XlChangeHistory : public XlObject {
public:
    XlChangeHistory() = default;
    XlChangeHistory(const XlChangeHistory&) = delete;
    XlChangeHistory& operator=(const XlChangeHistory&) = delete;
    ~XlChangeHistory() override { Clear(); }
    // Null throws CsException 1003.
    void AddRecord(XlRecord* r);
    XlRecord* Record(uint32_t i) const { return m_records.At(i); }
    uint32_t Count() const { return m_records.GetCount(); }
    void Clear();

private:
    ChVector<XlRecord*> m_records{10};
};
