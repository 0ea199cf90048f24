// Page setup defaults and the ownership of header, footer and printer data.
#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"

void XlHdr::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlFooter::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlHorizPageBreaks::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlVerticalPageBreaks::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlPls::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlLpr::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlPls::SetData(uint8_t* bytes, uint16_t size) {
    if (bytes != m_data) delete[] m_data;
    m_data = bytes;
    m_size = bytes ? size : 0;
}

XlPageProperties::~XlPageProperties() {
    delete m_header;
    delete m_footer;
}

OcText& XlPageProperties::GetHeader() {
    if (!m_header) m_header = new OcText();
    return *m_header;
}

OcText& XlPageProperties::GetFooter() {
    if (!m_footer) m_footer = new OcText();
    return *m_footer;
}

void XlPageProperties::Reset() {
    bottomMargin = 1.0;
    topMargin = 1.0;
    leftMargin = 0.75;
    rightMargin = 0.75;
    if (m_header) m_header->Clear();
    if (m_footer) m_footer->Clear();
    centerHorizontally = 0;
    centerVertically = 0;
    paperSize = 0;
    scale = 255;
    pageStart = 1;
    fitWidth = 1;
    fitHeight = 1;
    leftToRight = 0;
    portrait = 0;
    noPls = 1;
    noColor = 0;
    draft = 0;
    notes = 0;
    noOrient = 0;
    usePage = 0;
    endNotes = 0;
    printErrors = 0;
    otherHighSetupFlags = 0;
    resolution = 0;
    verticalResolution = 0;
    copies = 0;
    headerMargin = 0.5;
    footerMargin = 0.5;
    printSize = 0;
}

void XlPageProperties::Assign(const XlPageProperties& other) {
    if (this == &other) return;
    if (other.m_header) GetHeader() = *other.m_header;
    if (other.m_footer) GetFooter() = *other.m_footer;
    bottomMargin = other.bottomMargin;
    topMargin = other.topMargin;
    leftMargin = other.leftMargin;
    rightMargin = other.rightMargin;
    centerHorizontally = other.centerHorizontally;
    centerVertically = other.centerVertically;
    paperSize = other.paperSize;
    scale = other.scale;
    pageStart = other.pageStart;
    fitWidth = other.fitWidth;
    fitHeight = other.fitHeight;
    leftToRight = other.leftToRight;
    portrait = other.portrait;
    noPls = other.noPls;
    noColor = other.noColor;
    draft = other.draft;
    notes = other.notes;
    noOrient = other.noOrient;
    usePage = other.usePage;
    endNotes = other.endNotes;
    printErrors = other.printErrors;
    otherHighSetupFlags = other.otherHighSetupFlags;
    resolution = other.resolution;
    verticalResolution = other.verticalResolution;
    copies = other.copies;
    headerMargin = other.headerMargin;
    footerMargin = other.footerMargin;
    printSize = other.printSize;
}
