// Revision-log records: dispatch, owned parts, and the change history.
#include "RXF_Excel/src/XlObjectModel/XlRevisions.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

#define XL_ACCEPT(Name) \
    void Name::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
XL_ACCEPT(XlRevisionInsertDelete)
XL_ACCEPT(XlRevisionHeader)
XL_ACCEPT(XlRevisionChangeCell)
XL_ACCEPT(XlRevisionTabId)
XL_ACCEPT(XlRevisionRenameSheet)
XL_ACCEPT(XlRevisionSort)
XL_ACCEPT(XlRevisionMove)
XL_ACCEPT(XlRevisionCopy)
XL_ACCEPT(XlRevisionFormat)
XL_ACCEPT(XlRevisionAutoFmt)
XL_ACCEPT(XlRevisionInsertShape)
XL_ACCEPT(XlRevisionDeleteShape)
XL_ACCEPT(XlRevisionConflict)
XL_ACCEPT(XlRevisionDefineName)
XL_ACCEPT(XlRevisionExclusive)
XL_ACCEPT(XlRevisionFileLock)
XL_ACCEPT(XlRevisionInfo)
XL_ACCEPT(XlRevisionUserView)
XL_ACCEPT(XlRevisionNote)
XL_ACCEPT(XlRevisionLogEntry)
#undef XL_ACCEPT

XlRevisionChangeCell::~XlRevisionChangeCell() {
    delete m_newString;
    delete m_oldString;
    delete m_first;
    delete m_second;
}

XlRevisionTabId::~XlRevisionTabId() {
    if (ownsIds) delete[] m_ids;
}

void XlRevisionTabId::SetIds(uint16_t* ids, uint16_t count) {
    if (ownsIds && ids != m_ids) delete[] m_ids;
    m_ids = ids;
    m_count = ids ? count : 0;
}

XlRevisionFormat::~XlRevisionFormat() {
    if (ownsRanges) delete[] m_ranges;
    delete m_dxf;
}

void XlRevisionFormat::SetRanges(XlRef* ranges, uint16_t count) {
    if (ownsRanges && ranges != m_ranges) delete[] m_ranges;
    m_ranges = ranges;
    m_count = ranges ? count : 0;
    ownsRanges = 1;
}

XlRevisionDefineName::~XlRevisionDefineName() {
    delete m_name;
    for (XlString* s : m_newTexts) delete s;
    for (XlString* s : m_oldTexts) delete s;
}

void XlChangeHistory::AddRecord(XlRecord* r) {
    if (!r) throw CsException(CsError::MissingObject);
    m_records.Append(r);
}

void XlChangeHistory::Clear() {
    for (XlRecord* r : m_records) delete r;
    m_records.RemoveAll();
}
