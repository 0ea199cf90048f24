// How a sheet is printed: header and footer records, page breaks, printer data
// blocks, and XlPageProperties, the page setup of one sheet gathered in one object.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/oc/OcText.h"

// HEADER and FOOTER share everything but their number.
template <uint16_t Number>
class XlHeaderFooterRecord : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = Number;
    XlHeaderFooterRecord() : XlRecord(kRecordNumber, 0, 9) {}
    explicit XlHeaderFooterRecord(const XlHeader& header) : XlRecord(header) {}
    ~XlHeaderFooterRecord() override { delete m_text; }

    void SetText(XlString* text) {
        if (text != m_text) delete m_text;
        m_text = text;
    }
    XlString* Text() const { return m_text; }
    // The text's size, cut to 16 bits; 0 without text.
    uint16_t GetTextSize() const { return m_text ? uint16_t(m_text->ComputeLength()) : 0; }

private:
    XlString* m_text = nullptr;
};

class XlHdr : public XlHeaderFooterRecord<0x0014> {
public:
    using XlHeaderFooterRecord::XlHeaderFooterRecord;
    void Accept(XlDataModelVisitor& visitor) override;
};

class XlFooter : public XlHeaderFooterRecord<0x0015> {
public:
    using XlHeaderFooterRecord::XlHeaderFooterRecord;
    void Accept(XlDataModelVisitor& visitor) override;
};

// One manual page break.
class XlBrk : public ChAutoPointable {
public:
    uint16_t position = 0xFFFF;
    uint16_t first = 0xFFFF;
    uint16_t last = 0xFFFF;
    uint8_t shortForm = 0;  // only the position in the payload

    virtual void Assign(const XlBrk& other) {
        if (this == &other) return;
        position = other.position;
        first = other.first;
        last = other.last;
        shortForm = other.shortForm;
    }
};

// HORIZONTALPAGEBREAKS and VERTICALPAGEBREAKS. The breaks belong to the sheet's
// worksheet properties: a reader or writer that lends them clears owns first.
template <uint16_t Number>
class XlPageBreaksRecord : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = Number;
    XlPageBreaksRecord() : XlRecord(kRecordNumber, 2, 9) {}
    explicit XlPageBreaksRecord(const XlHeader& header) : XlRecord(header) {}
    ~XlPageBreaksRecord() override { ClearBreaks(); }

    // Null: CsException 1003.
    void AddBreak(XlBrk* brk) {
        if (!brk) throw CsException(CsError::MissingObject);
        m_breaks.Append(brk);
    }
    XlBrk* GetBreak(uint32_t index) const { return m_breaks.At(index); }
    uint32_t Count() const { return m_breaks.GetCount(); }
    void ClearBreaks() {
        if (owns)
            for (XlBrk* b : m_breaks) delete b;
        m_breaks.RemoveAll();
    }

    uint8_t owns = 1;

private:
    ChVector<XlBrk*> m_breaks{10};
};

class XlHorizPageBreaks : public XlPageBreaksRecord<0x001B> {
public:
    using XlPageBreaksRecord::XlPageBreaksRecord;
    void Accept(XlDataModelVisitor& visitor) override;
};

class XlVerticalPageBreaks : public XlPageBreaksRecord<0x001A> {
public:
    using XlPageBreaksRecord::XlPageBreaksRecord;
    void Accept(XlDataModelVisitor& visitor) override;
};

// PLS: printer settings kept as raw bytes and written back unchanged.
class XlPls : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x004D;
    explicit XlPls(const XlHeader& header) : XlRecord(header) {}
    ~XlPls() override { delete[] m_data; }
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes a new[] array of size bytes.
    void SetData(uint8_t* bytes, uint16_t size);
    const uint8_t* Data() const { return m_data; }
    uint16_t DataSize() const { return m_size; }

    int32_t environment = 0;

private:
    uint16_t m_size = 0;
    uint8_t* m_data = nullptr;
};

class XlLpr : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0098;
    explicit XlLpr(const XlHeader& header) : XlRecord(header) {}
    ~XlLpr() override { delete m_text; }
    void Accept(XlDataModelVisitor& visitor) override;

    void SetText(XlString* text) {
        if (text != m_text) delete m_text;
        m_text = text;
    }
    XlString* Text() const { return m_text; }

    uint8_t flags[3] = {0, 0, 0};
    uint16_t values[5] = {0, 0, 0, 0, 0};

private:
    XlString* m_text = nullptr;
};

class XlPageProperties : public XlObject {
public:
    XlPageProperties() { Reset(); }
    XlPageProperties(const XlPageProperties&) = delete;
    XlPageProperties& operator=(const XlPageProperties&) = delete;
    ~XlPageProperties() override;
    virtual void Assign(const XlPageProperties& other);

    double bottomMargin, topMargin, leftMargin, rightMargin;
    uint8_t centerHorizontally, centerVertically;
    uint16_t paperSize, scale, pageStart, fitWidth, fitHeight;
    uint8_t leftToRight;
    int32_t portrait;
    uint8_t noPls, noColor, draft, notes, noOrient, usePage;
    // Notes printed at the end, how cell errors print, and the setup flags above
    // them that have no name: carried from the Setup record read to the one written.
    uint8_t endNotes, printErrors, otherHighSetupFlags;
    uint16_t resolution, verticalResolution, copies;
    double headerMargin, footerMargin;
    int16_t printSize;

    // The texts, created empty on first use.
    OcText& GetHeader();
    OcText& GetFooter();
    bool HasHeader() const { return m_header != nullptr; }
    void SetHeader(const OcText& text) { GetHeader() = text; }
    void SetFooter(const OcText& text) { GetFooter() = text; }
    // Defaults; existing header and footer texts are emptied, not removed.
    void Reset();

private:
    OcText* m_header = nullptr;
    OcText* m_footer = nullptr;
};
