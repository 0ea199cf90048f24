// The remaining workbook records kept so that a loaded workbook writes back: the
// user-interface block and its table, document routing and its table, custom menu
// changes, function group names, the VBA project marker, and the publish and
// subscribe records with the edition section they share. Records of plain numbers
// (INTERFACEHDR, MMS, INTERFACEEND, ADDIN, TEMPLATE, FNGROUPCOUNT, EDG) are generated.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"

// An owned byte block with its length.
class XlOwnedBytes {
public:
    XlOwnedBytes() = default;
    XlOwnedBytes(const XlOwnedBytes&) = delete;
    XlOwnedBytes& operator=(const XlOwnedBytes&) = delete;
    ~XlOwnedBytes() { delete[] m_bytes; }
    // Takes a new[] block; the one before is freed.
    void Set(uint8_t* bytes, uint32_t length) {
        if (bytes != m_bytes) delete[] m_bytes;
        m_bytes = bytes;
        m_length = bytes ? length : 0;
    }
    const uint8_t* Bytes() const { return m_bytes; }
    uint32_t Length() const { return m_length; }

private:
    uint8_t* m_bytes = nullptr;
    uint32_t m_length = 0;
};

class XlInterfaceTable : public XlCollection {
public:
    // INTERFACEHDR (code page 1200), MMS (no menus) and INTERFACEEND, nothing else.
    void SetDefault();
};

class XlFnGroupName : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x009A;
    explicit XlFnGroupName(const XlHeader& header) : XlRecord(header) {}
    ~XlFnGroupName() override { delete m_name; }
    void Accept(XlDataModelVisitor& visitor) override;
    void SetName(XlString* s) { xlowned::Replace(m_name, s); }
    XlString* Name() const { return m_name; }

private:
    XlString* m_name = nullptr;
};

class XlObjProj : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00D3;
    XlObjProj() : XlRecord(kRecordNumber, 0, 9) {}
    explicit XlObjProj(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    void SetData(uint8_t* bytes, uint16_t length) { m_data.Set(bytes, length); }
    const XlOwnedBytes& Data() const { return m_data; }

private:
    XlOwnedBytes m_data;
};

class XlAddMenu : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00C2;
    explicit XlAddMenu(const XlHeader& header) : XlRecord(header) {}
    ~XlAddMenu() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t itemIndex = 0;
    uint16_t beforeIndex = 0;
    uint8_t subItems = 0;
    bool remove = false;
    void SetItemText(XlString* s) { xlowned::Replace(m_texts[0], s); }
    void SetBeforeText(XlString* s) { xlowned::Replace(m_texts[1], s); }
    void SetMenuText(XlString* s) { xlowned::Replace(m_texts[2], s); }
    void SetCommandText(XlString* s) { xlowned::Replace(m_texts[3], s); }
    void SetStatusText(XlString* s) { xlowned::Replace(m_texts[4], s); }
    // Item, insert-before, menu, command and status text, in payload order.
    XlString* Text(int i) const { return i >= 0 && i < 5 ? m_texts[i] : nullptr; }
    // A payload of 6 bytes has no texts; texts of length 0 are not stored.
    static bool HasTexts(int32_t payloadLength) { return payloadLength != 6; }

private:
    XlString* m_texts[5] = {};
};

class XlDelMenu : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00C3;
    explicit XlDelMenu(const XlHeader& header) : XlRecord(header) {}
    ~XlDelMenu() override { delete m_itemText; }
    void Accept(XlDataModelVisitor& visitor) override;

    int16_t itemIndex = 0;
    uint8_t subItems = 0;
    bool flag1 = false;
    bool flag2 = false;
    void SetItemText(XlString* s) { xlowned::Replace(m_itemText, s); }
    XlString* ItemText() const { return m_itemText; }
    // The item text is in the payload only for item index 0xFFFF.
    bool HasItemText() const { return uint16_t(itemIndex) == 0xFFFF; }

private:
    XlString* m_itemText = nullptr;
};

class XlDocRoute : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00B8;
    explicit XlDocRoute(const XlHeader& header) : XlRecord(header) {}
    ~XlDocRoute() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t recipients = 0;
    uint16_t currentRecipient = 0;
    int32_t state = 0;
    bool routed = false, returnToOriginator = false, trackStatus = false, customType = false, flag7 = false;
    uint16_t subjectLength = 0, messageLength = 0, routeIdLength = 0, customTypeLength = 0, bookTitleLength = 0,
             originatorLength = 0;
    uint32_t extraLength = 0;

    void SetSubject(XlString* s) { xlowned::Replace(m_texts[0], s); }
    void SetMessage(XlString* s) { xlowned::Replace(m_texts[1], s); }
    void SetRouteId(XlString* s) { xlowned::Replace(m_texts[2], s); }
    void SetCustomType(XlString* s) { xlowned::Replace(m_texts[3], s); }
    void SetBookTitle(XlString* s) { xlowned::Replace(m_texts[4], s); }
    void SetOriginator(XlString* s) { xlowned::Replace(m_texts[5], s); }
    // Subject, message, route id, custom type, book title, originator.
    XlString* Text(int i) const { return i >= 0 && i < 6 ? m_texts[i] : nullptr; }
    void SetExtraData(uint8_t* bytes, uint32_t length) { m_extra.Set(bytes, length); }
    const XlOwnedBytes& ExtraData() const { return m_extra; }

private:
    XlString* m_texts[6] = {};
    XlOwnedBytes m_extra;
};

class XlRecipName : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00B9;
    explicit XlRecipName(const XlHeader& header) : XlRecord(header) {}
    ~XlRecipName() override { delete m_name; }
    void Accept(XlDataModelVisitor& visitor) override;

    uint32_t extraLength = 0;
    void SetName(XlString* s) { xlowned::Replace(m_name, s); }
    XlString* Name() const { return m_name; }
    void SetAddress(uint8_t* bytes, uint32_t length) { m_address.Set(bytes, length); }
    const XlOwnedBytes& Address() const { return m_address; }

private:
    XlString* m_name = nullptr;
    XlOwnedBytes m_address;
};

class XlRouting : public XlCollection {};

// The Macintosh edition section of PUB and SUB (36 bytes).
class XlSec : public ChAutoPointable {
public:
    uint8_t version = 1;
    uint8_t kind = 0;
    uint16_t mode = 0;
    uint32_t modified = 0;
    uint32_t sectionId = 0;
    uint32_t refCon = 0;
    uint32_t alias = 0;
    uint32_t subPart = 0;
    uint32_t nextSection = 0xFFFFFFFF;
    uint32_t controlBlock = 0;
    uint32_t refNum = 0;
};

class XlPub : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0089;
    explicit XlPub(const XlHeader& header) : XlRecord(header) {}
    ~XlPub() override {
        delete m_range;
        delete m_section;
    }
    void Accept(XlDataModelVisitor& visitor) override;

    bool flag0 = false;
    bool flag1 = false;
    void SetRange(XlRef* r) { xlowned::Replace(m_range, r); }
    void SetSection(XlSec* s) { xlowned::Replace(m_section, s); }
    void SetAliasData(uint8_t* bytes, uint16_t length) { m_alias.Set(bytes, length); }
    XlRef* Range() const { return m_range; }
    XlSec* Section() const { return m_section; }
    const XlOwnedBytes& AliasData() const { return m_alias; }
    // The alias takes what the payload holds beyond its 44 fixed bytes.
    static int32_t AliasSize(int32_t payloadLength) { return payloadLength > 44 ? payloadLength - 44 : 0; }

private:
    XlRef* m_range = nullptr;
    XlSec* m_section = nullptr;
    XlOwnedBytes m_alias;
};

class XlSub : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0091;
    explicit XlSub(const XlHeader& header) : XlRecord(header) {}
    ~XlSub() override {
        delete m_range;
        delete m_section;
        delete m_name;
    }
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t value1 = 0;
    uint16_t value2 = 0;
    bool flag = false;
    void SetRange(XlRef* r) { xlowned::Replace(m_range, r); }
    void SetSection(XlSec* s) { xlowned::Replace(m_section, s); }
    void SetAliasData(uint8_t* bytes, uint16_t length) { m_alias.Set(bytes, length); }
    void SetName(XlString* s) { xlowned::Replace(m_name, s); }
    XlRef* Range() const { return m_range; }
    XlSec* Section() const { return m_section; }
    const XlOwnedBytes& AliasData() const { return m_alias; }
    XlString* Name() const { return m_name; }

private:
    XlRef* m_range = nullptr;
    XlSec* m_section = nullptr;
    XlOwnedBytes m_alias;
    XlString* m_name = nullptr;
};
