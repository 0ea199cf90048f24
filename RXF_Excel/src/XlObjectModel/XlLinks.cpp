// External references: ownership of the strings passed between SUPBOOK records
// and links, the stored sizes of SUPBOOK and EXTERNNAME, deep copies of links,
// and the XTI lookup that keeps one internal XTI per sheet range.
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"

#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlSupBook::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlExternSheet::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlExternName::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlCrn::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

namespace {
XlString* CopyOf(const XlString* s) { return s ? new XlString(*s) : nullptr; }
}  // namespace

XlSupBook::~XlSupBook() {
    ClearSheetNames();
    if (ownsFileName) delete m_fileName;
}

void XlSupBook::SetFileName(XlString* name) {
    if (ownsFileName && name != m_fileName) delete m_fileName;
    m_fileName = name;
}

void XlSupBook::AddSheetName(XlString* name) {
    if (!name) throw CsException(CsError::MissingObject);
    m_sheetNames.Append(name);
}

void XlSupBook::ClearSheetNames() {
    if (ownsSheetNames)
        for (XlString* s : m_sheetNames) delete s;
    m_sheetNames.RemoveAll();
}

int32_t XlSupBook::ComputeLength() const {
    if (type == XlLinkType::Internal || type == XlLinkType::AddIn) return 4;
    int32_t length = 2;
    if (m_fileName) length += int32_t(m_fileName->ComputeLength());
    for (const XlString* s : m_sheetNames)
        if (s) length += int32_t(s->ComputeLength());
    return length;
}

void XlSupBook::DeriveType(int32_t payloadLength, uint16_t marker, uint32_t pathSize) {
    if (payloadLength == 4) {
        type = marker == 0x0401 ? XlLinkType::Internal : XlLinkType::AddIn;
    } else if (payloadLength > 4) {
        type = (uint32_t(payloadLength) == 2 + pathSize && sheetCount == 0) ? XlLinkType::DdeOle : XlLinkType::External;
    }
}

void XlXtiList::AddXti(XlXti* xti) {
    if (!xti) throw CsException(CsError::MissingObject);
    m_xtis.Append(xti);
}

void XlXtiList::ClearXtis() {
    if (ownsXtis)
        for (XlXti* x : m_xtis) delete x;
    m_xtis.RemoveAll();
}

XlOper::XlOper(const XlOper& o)
    : ChAutoPointable(), type(o.type), number(o.number), boolean(o.boolean), error(o.error), m_string(CopyOf(o.m_string)) {}

int32_t XlOper::ComputeLength() const {
    switch (type) {
        case 1:
        case 4:
        case 8:
        case 16:
            return 9;
        case 2:
            return m_string ? int32_t(m_string->ComputeLength()) + 1 : 4;
        default:
            return 0;
    }
}

void XlOperList::AddValue(XlOper* v) {
    if (!v) throw CsException(CsError::MissingObject);
    m_values.Append(v);
}

void XlOperList::ClearValues() {
    for (XlOper* v : m_values) delete v;
    m_values.RemoveAll();
}

XlExternName::~XlExternName() {
    delete m_name;
    delete[] m_formula;
}

void XlExternName::SetFormula(uint8_t* bytes, uint16_t length) {
    if (bytes != m_formula) delete[] m_formula;
    m_formula = bytes;
    m_formulaLength = bytes ? length : 0;
}

int32_t XlExternName::GetKind() const {
    if (!wantAdvise && !wantPicture && !ole && !oleLink && clipboardFormat == 0) return 0;
    if (builtIn) return 3;
    if (oleLink) return ole ? 3 : 2;
    return 1;
}

void XlExternName::SetKind(int32_t kind) {
    switch (kind) {
        case 2:
            builtIn = ole = false;
            oleLink = true;
            break;
        case 1:
            builtIn = oleLink = false;
            break;
        case 0:
            wantAdvise = wantPicture = ole = oleLink = false;
            break;
        default:
            break;
    }
}

int32_t XlExternName::ComputeLength() const {
    int32_t length = 2 + 4;
    // One length byte, a flags byte and the characters.
    length += m_name ? 1 + int32_t(m_name->ComputeLength()) - 2 : 1;
    const int32_t kind = GetKind();
    if (kind == 0) {
        length += 2 + m_formulaLength;
    } else if (kind == 1 && !ole) {
        length += 1 + 2;
        for (uint32_t i = 0; i < ValueCount(); ++i) length += GetValue(i)->ComputeLength();
    }
    return length;
}

XlRecord* XlLinkOperandTable::At(uint32_t index) const {
    if (index < base) throw CsException(CsError::IndexOutOfRange);
    return Record(index - base);
}

void XlLink::AddSheetName(XlString* s) {
    if (!s) throw CsException(CsError::MissingObject);
    m_sheetNames.Append(s);
}

void XlLink::AddExternName(XlExternName* n) {
    if (!n) throw CsException(CsError::MissingObject);
    m_names.Append(n);
}

void XlLink::AddCacheRecord(ChAutoPtr<XlRecord>& holder) {
    m_cache.Add(holder);
}

uint32_t XlLink::GetCacheRecordCount() const {
    return skippedCacheRecords > m_cache.Count() ? skippedCacheRecords : m_cache.Count();
}

void XlLink::Clear() {
    SetFileName(nullptr);
    for (XlString* s : m_sheetNames) delete s;
    m_sheetNames.RemoveAll();
    for (XlExternName* n : m_names) delete n;
    m_names.RemoveAll();
    m_cache.Clear();
    skippedCacheRecords = 0;
}

void XlLinkTable::AddLink(XlLink* link) {
    if (!link) throw CsException(CsError::MissingObject);
    m_links.Append(link);
}

void XlLinkTable::ClearLinks() {
    for (XlLink* l : m_links) delete l;
    m_links.RemoveAll();
}

void EnsureLinkTable(XlLinkTableHolder& holder) {
    if (holder.IsNull()) holder.Reset(new XlLinkTable());
}

namespace {
XlExternName* CopyExternName(const XlExternName& n) {
    auto* c = new XlExternName(n.Header());
    c->builtIn = n.builtIn, c->wantAdvise = n.wantAdvise, c->wantPicture = n.wantPicture;
    c->ole = n.ole, c->oleLink = n.oleLink, c->clipboardFormat = n.clipboardFormat;
    c->body = n.body, c->nameLength = n.nameLength, c->columns = n.columns, c->rows = n.rows;
    c->SetName(CopyOf(n.Name()));
    if (n.Formula()) {
        uint8_t* bytes = new uint8_t[n.FormulaLength() ? n.FormulaLength() : 1];
        std::memcpy(bytes, n.Formula(), n.FormulaLength());
        c->SetFormula(bytes, n.FormulaLength());
    }
    for (uint32_t i = 0; i < n.ValueCount(); ++i) c->AddValue(new XlOper(*n.GetValue(i)));
    return c;
}

XlRecord* CopyCacheRecord(const XlRecord& r) {
    if (auto* xct = dynamic_cast<const XlXct*>(&r)) {
        auto* c = new XlXct(xct->Header());
        c->SetCrnCount(xct->GetCrnCount());
        c->SetSheetIndex(xct->GetSheetIndex());
        return c;
    }
    if (auto* crn = dynamic_cast<const XlCrn*>(&r)) {
        auto* c = new XlCrn(crn->Header());
        c->lastColumn = crn->lastColumn, c->firstColumn = crn->firstColumn, c->row = crn->row;
        for (uint32_t i = 0; i < crn->ValueCount(); ++i) c->AddValue(new XlOper(*crn->GetValue(i)));
        return c;
    }
    throw CsException(XlError::MalformedRecord);
}
}  // namespace

XlLink* CopyLink(const XlLink& link) {
    ChAutoPtr<XlLink> c(new XlLink());
    c->type = link.type;
    c->sheetCount = link.sheetCount;
    if (link.type == XlLinkType::External)
        for (uint32_t i = 0; i < link.SheetNameCount(); ++i) c->AddSheetName(new XlString(*link.GetSheetName(i)));
    c->SetFileName(CopyOf(link.FileName()));
    for (uint32_t i = 0; i < link.ExternNameCount(); ++i) c->AddExternName(CopyExternName(*link.GetExternName(i)));
    for (uint32_t i = 0; i < link.CacheRecords().Count(); ++i) {
        ChAutoPtr<XlRecord> r(CopyCacheRecord(*link.CacheRecords().Record(i)));
        c->AddCacheRecord(r);
    }
    c->skippedCacheRecords = link.GetCacheRecordCount();
    c->keepCache = link.keepCache;
    return c.Release();
}

XlLinkTable* CopyLinkTable(const XlLinkTable& table) {
    ChAutoPtr<XlLinkTable> c(new XlLinkTable());
    for (uint32_t i = 0; i < table.LinkCount(); ++i) c->AddLink(CopyLink(*table.GetLink(i)));
    const XlLinkLookupTable& lookup = table.Lookup();
    for (uint32_t i = 0; i < lookup.XtiCount(); ++i) {
        const XlXti* x = lookup.GetXti(i);
        c->Lookup().AddXti(new XlXti(x->supBook, x->firstSheet, x->lastSheet));
    }
    return c.Release();
}

uint16_t GetXtiForSheets(XlLinkTableHolder& holder, int32_t first, int32_t last, int32_t sheetCount) {
    EnsureLinkTable(holder);
    const int32_t low = first < last ? first : last;
    const int32_t high = first < last ? last : first;
    if (low < 0 || high >= sheetCount) throw CsException(kXlLinkBadSheet);
    XlLinkTable& table = *holder;
    XlLinkLookupTable& lookup = table.Lookup();
    for (uint32_t i = 0; i < lookup.XtiCount(); ++i) {
        const XlXti* x = lookup.GetXti(i);
        if (x->supBook < table.LinkCount() && table.GetLink(x->supBook)->type == XlLinkType::Internal &&
            x->firstSheet == low && x->lastSheet == high)
            return uint16_t(i);
    }
    uint32_t internal = 0;
    while (internal < table.LinkCount() && table.GetLink(internal)->type != XlLinkType::Internal) ++internal;
    if (internal == table.LinkCount()) {
        auto* link = new XlLink();
        link->type = XlLinkType::Internal;
        link->sheetCount = uint16_t(sheetCount);
        table.AddLink(link);
    }
    lookup.AddXti(new XlXti(uint16_t(internal), uint16_t(low), uint16_t(high)));
    return uint16_t(lookup.XtiCount() - 1);
}

XlLinkTable* CopyHeldLinkTable(XlLinkTableHolder& holder) {
    EnsureLinkTable(holder);
    return CopyLinkTable(*holder);
}

void RebuildLinkTable(XlLinkTableHolder& holder, const XlLinkTable& table, int32_t sheetCount) {
    holder.Reset(CopyLinkTable(table));
    for (int32_t s = 0; s < sheetCount; ++s) GetXtiForSheets(holder, s, s, sheetCount);
}
