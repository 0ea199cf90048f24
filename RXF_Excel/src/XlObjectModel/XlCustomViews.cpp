// Custom views: flag words split into the fields the records keep, and the
// sheet's table of view blocks.
#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlUserBView::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlUsersViewBegin::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlUsersViewEnd::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlUserBView::SetFlags(uint16_t f) {
    for (int i = 0; i < 7; ++i) flags0to6[i] = (f >> i) & 1;
    flag13 = (f >> 13) & 1;
    flag14 = (f >> 14) & 1;
    flag10 = (f >> 10) & 1;
    flag11 = (f >> 11) & 1;
    flag15 = (f >> 15) & 1;
    bits7and8 = (f >> 7) & 3;
}

void XlUsersViewBegin::SetFlags(uint32_t w) {
    int k = 0;
    for (int bit = 0; bit <= 14; ++bit) flags[k++] = (w >> bit) & 1;
    flags[k++] = (w >> 17) & 1;
    flags[k++] = (w >> 18) & 1;
    flags[k++] = ((w >> 19) & 1) | ((w >> 20) & 1);
    for (int bit : {21, 24, 25, 26}) flags[k++] = (w >> bit) & 1;
}

void XlCustomViewTable::AddView(XlCustomView* v) {
    if (!v) throw CsException(CsError::MissingObject);
    m_views.Append(v);
}

void XlCustomViewTable::Clear() {
    for (XlCustomView* v : m_views) delete v;
    m_views.RemoveAll();
}
