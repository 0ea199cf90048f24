// The BIFF side of drawing objects: OBJ with its sub-records, TXO (text box text),
// NOTE (a cell comment), IMDATA (picture bytes), SOUND, OLESIZE and COORDLIST, the
// sheet's note table, and XlGraphicsInfo, one object's BIFF description as the
// reader and writer carry it between the records and the spreadsheet model.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"

// Object type of an object without an OBJ record.
constexpr int32_t kXlNoObject = 48;

class XlObjBiff8 : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x005D;
    static constexpr uint16_t kCommon = 0x0015;  // ftCmo
    static constexpr uint16_t kEnd = 0x0000;     // ftEnd

    XlObjBiff8() : XlRecord(kRecordNumber, 0, 9) {}
    explicit XlObjBiff8(const XlHeader& header) : XlRecord(header) {}
    ~XlObjBiff8() override { DeleteSubRecords(); }
    void Accept(XlDataModelVisitor& visitor) override;

    int32_t objectType = kXlNoObject;
    uint16_t objectId = 0;
    uint16_t options = 0;

    // The payload: each sub-record's bytes plus its 4-byte head.
    uint16_t ComputeLength() const;
    // Null throws CsException 1003; an index out of range 1006.
    void AppendSubRecord(XlGenericRecord* sub);
    XlGenericRecord* GetSubRecord(uint32_t i) const { return m_subs.At(i); }
    uint32_t SubRecordCount() const { return m_subs.GetCount(); }
    void DeleteSubRecords();
    // Forgets the sub-records' bytes without freeing them (they are borrowed).
    void ReleaseSubRecordData();
    // Splits an OBJ payload into sub-records: ftCmo also fills the object's
    // fields; ftEnd ends the list and keeps any bytes behind it. A sub-record
    // that claims more than remains keeps the bytes up to the record's closing
    // ftEnd, or, without one, all that remains, followed by an ftEnd of size 0.
    // Written back sub-record by sub-record, the payload is the one read.
    void ReadSubRecords(const uint8_t* payload, uint32_t length);

private:
    ChVector<XlGenericRecord*> m_subs{10};
};

class XlTxo : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01B6;
    XlTxo() : XlRecord(kRecordNumber, 18, 9) {}
    explicit XlTxo(const XlHeader& header) : XlRecord(header) {}
    ~XlTxo() override { delete m_text; }
    void Accept(XlDataModelVisitor& visitor) override;

    int32_t rotation = 0;
    int32_t vertical = 0;    // 0 top, 1 middle, 2 bottom, 3 justify, 6 distributed
    int32_t horizontal = 0;  // 1 left, 2 centre, 3 right, 5 justify, 7 distributed
    bool lockText = false;
    uint16_t control = 0;
    uint16_t emptyFont = 0;

    void SetText(XlString* s) { xlowned::Replace(m_text, s); }
    XlString* Text() const { return m_text; }
    void SetFormula(uint8_t* bytes, uint16_t length) { m_formula.Set(bytes, length); }
    const XlOwnedBytes& Formula() const { return m_formula; }
    // The flags word of the file and back: alcH in bits 1-3 (justify 4 held as
    // 5), alcV in bits 4-6 (held one lower), lock text in bit 9.
    void SetFlags(uint16_t flags);
    uint16_t Flags() const;

private:
    XlString* m_text = nullptr;
    XlOwnedBytes m_formula;
};

class XlNote : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x001C;
    explicit XlNote(const XlHeader& header) : XlRecord(header) {}
    ~XlNote() override {
        delete m_author;
        delete m_text;
    }
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t row = 0;
    uint16_t column = 0;
    uint16_t objectId = 0;
    bool shown = false;

    void SetAuthor(XlString* s) { xlowned::Replace(m_author, s); }
    void SetText(XlString* s) { xlowned::Replace(m_text, s); }
    XlString* Author() const { return m_author; }
    XlString* Text() const { return m_text; }
    // A note with its text (the older format's layout): the first record, which
    // holds up to 2048 characters.
    int32_t ComputeLength() const {
        if (m_text) return 6 + int32_t(m_text->CharCount() < 2048 ? m_text->CharCount() : 2048);
        return m_author ? int32_t(m_author->ComputeLength()) + 8 : 10;
    }

private:
    XlString* m_author = nullptr;
    XlString* m_text = nullptr;
};

class XlImData : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x007F;
    XlImData() : XlRecord(kRecordNumber, 8, 9) {}
    explicit XlImData(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    uint32_t dataLength = 0;
    int32_t format = 0;
    int32_t environment = 1;
    bool deferred = false;
    void SetData(uint8_t* bytes, uint32_t length) { m_data.Set(bytes, length); }
    const XlOwnedBytes& Data() const { return m_data; }

private:
    XlOwnedBytes m_data;
};

class XlSound : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0096;
    explicit XlSound(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    int32_t format = 0x4257;
    int32_t environment = 1;
    uint32_t dataLength = 0;
    void SetData(uint8_t* bytes, uint32_t length) { m_data.Set(bytes, length); }
    const XlOwnedBytes& Data() const { return m_data; }

private:
    XlOwnedBytes m_data;
};

class XlOleSize : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00DE;
    explicit XlOleSize(const XlHeader& header) : XlRecord(header) {}
    ~XlOleSize() override { delete m_range; }
    void Accept(XlDataModelVisitor& visitor) override;
    void SetRange(XlRef* r) { xlowned::Replace(m_range, r); }
    XlRef* Range() const { return m_range; }

private:
    XlRef* m_range = nullptr;
};

class XlVertex : public ChAutoPointable {
public:
    int16_t x = 0;
    int16_t y = 0;
};

class XlCoordList : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00A9;
    explicit XlCoordList(const XlHeader& header) : XlRecord(header) {}
    ~XlCoordList() override { DeleteVertices(); }
    void Accept(XlDataModelVisitor& visitor) override;
    // Null throws CsException 1003; an index out of range 1006.
    void AppendVertex(XlVertex* v);
    XlVertex* GetVertex(uint32_t i) const { return m_vertices.At(i); }
    uint32_t VertexCount() const { return m_vertices.GetCount(); }
    void DeleteVertices();

private:
    ChVector<XlVertex*> m_vertices{10};
};

class XlNoteTable : public XlCollection {};

class XlGraphicsInfo : public XlObject {
public:
    // One OBJ sub-record's bytes.
    class XlObjData : public ChAutoPointable {
    public:
        XlObjData() = default;
        XlObjData(const XlObjData&) = delete;
        XlObjData& operator=(const XlObjData&) = delete;
        ~XlObjData() override { delete[] data; }
        int32_t type = 0;
        uint16_t size = 0;        // cb as found in the file
        uint16_t dataLength = 0;  // the bytes held
        uint8_t* data = nullptr;  // new[]
    };

    XlGraphicsInfo() = default;
    XlGraphicsInfo(const XlGraphicsInfo&) = delete;
    XlGraphicsInfo& operator=(const XlGraphicsInfo&) = delete;
    ~XlGraphicsInfo() override { Reset(); }

    int32_t objectType = kXlNoObject;
    uint16_t objectId = 0;
    bool locked = false, print = false, autoFill = false, autoLine = false;
    bool hasText = false;
    int32_t textRotation = 0, textVertical = 0, textHorizontal = 0;
    bool textLocked = false;
    uint16_t textControl = 0;
    uint16_t emptyFont = 0;
    int32_t chartPosition = 0;
    int32_t chartLength = 0;
    bool hasPicture = false;
    int32_t picturePosition = 0;
    int32_t pictureLength = 0;
    int32_t pictureFormat = 0;
    int32_t pictureEnvironment = 1;

    void Reset();
    // Null throws CsException 1003; an index out of range 1006.
    void AppendObjData(XlObjData* d);
    XlObjData* GetObjData(uint32_t i) const { return m_subs.At(i); }
    uint32_t ObjDataCount() const { return m_subs.GetCount(); }
    void ClearObjData();
    void SetText(XlString* s) { xlowned::Replace(m_text, s); }
    XlString* Text() const { return m_text; }
    void SetTextFormula(uint8_t* bytes, uint16_t length) { m_formula.Set(bytes, length); }
    const XlOwnedBytes& TextFormula() const { return m_formula; }

private:
    ChVector<XlObjData*> m_subs{10};
    XlString* m_text = nullptr;
    XlOwnedBytes m_formula;
};
