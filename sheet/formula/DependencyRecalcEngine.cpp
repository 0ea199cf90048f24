// The graph is kept in two ordered maps (cells and areas) whose lists are sorted
// by key. Every walk uses an explicit stack, so a dependency chain as long as a
// column never deepens the call stack. Evaluation by levels sorts the marked
// cells by (level, key) once instead of walking all nodes for every level, which
// keeps a fill-down chain linear while evaluating in the same order.
#include "sheet/formula/DependencyRecalcEngine.h"

#include <algorithm>
#include <cmath>

#include "base/core/CsException.h"
#include "sheet/engine/CellRangeCollection.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaEvaluator.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/formula/FormulaStream.h"
#include "sheet/functions/BuiltInFunction.h"

using namespace VRN::TL_Engine::FormulaEvaluation;

void FunctionFinder::Visit(const tFunc& token) {
    if (token.m_index == m_wanted) m_found = true;
}
void FunctionFinder::Visit(const tFuncVar& token) {
    if (token.m_index == m_wanted) m_found = true;
}

namespace VRN::TL_Engine {

namespace {
[[noreturn]] void Broken() { throw CsException(CsError::OutOfRange); }
}  // namespace

// ---- keys ----------------------------------------------------------------------

int32_t TL_DependencyRecalcEngine::SheetPosition(const ISpreadSheet* sheet) const {
    return m_pWorkbook ? m_pWorkbook->GetSheetIndex(sheet) : -1;
}

bool TL_DependencyRecalcEngine::KeyLess::operator()(const TCellRefEx& a, const TCellRefEx& b) const {
    if (a.m_pWorksheet != b.m_pWorksheet) {
        int32_t pa = engine->SheetPosition(a.m_pWorksheet), pb = engine->SheetPosition(b.m_pWorksheet);
        if (pa != pb) return pa < pb;
        return std::less<const ISpreadSheet*>()(a.m_pWorksheet, b.m_pWorksheet);
    }
    if (a.m_nRow != b.m_nRow) return a.m_nRow < b.m_nRow;
    return a.m_nCol < b.m_nCol;
}

bool TL_DependencyRecalcEngine::AreaLess::operator()(const TCellRangeEx& a, const TCellRangeEx& b) const {
    int32_t fa = engine->SheetPosition(a.m_pFirstSheet), fb = engine->SheetPosition(b.m_pFirstSheet);
    if (fa != fb) return fa < fb;
    int32_t la = engine->SheetPosition(a.m_pLastSheet), lb = engine->SheetPosition(b.m_pLastSheet);
    if (la != lb) return la < lb;
    if (a.m_pFirstSheet != b.m_pFirstSheet) return std::less<const ISpreadSheet*>()(a.m_pFirstSheet, b.m_pFirstSheet);
    if (a.m_pLastSheet != b.m_pLastSheet) return std::less<const ISpreadSheet*>()(a.m_pLastSheet, b.m_pLastSheet);
    const TCellRange &x = a.m_range, &y = b.m_range;
    if (x.m_tl.m_nRow != y.m_tl.m_nRow) return x.m_tl.m_nRow < y.m_tl.m_nRow;
    if (x.m_tl.m_nCol != y.m_tl.m_nCol) return x.m_tl.m_nCol < y.m_tl.m_nCol;
    if (x.m_br.m_nRow != y.m_br.m_nRow) return x.m_br.m_nRow < y.m_br.m_nRow;
    return x.m_br.m_nCol < y.m_br.m_nCol;
}

void TL_DependencyRecalcEngine::AddSorted(CellList& list, const TCellRefEx& key) const {
    KeyLess less{this};
    if (list.empty() || less(list.back(), key)) {
        list.push_back(key);
        return;
    }
    auto it = std::lower_bound(list.begin(), list.end(), key, less);
    if (it != list.end() && *it == key) return;
    list.insert(it, key);
}

bool TL_DependencyRecalcEngine::RemoveSorted(CellList& list, const TCellRefEx& key) const {
    auto it = std::lower_bound(list.begin(), list.end(), key, KeyLess{this});
    if (it == list.end() || *it != key) return false;
    list.erase(it);
    return true;
}

TL_DependencyRecalcEngine::Node& TL_DependencyRecalcEngine::NodeAt(const TCellRefEx& key) { return m_nodes[key]; }

TL_DependencyRecalcEngine::Node& TL_DependencyRecalcEngine::Existing(const TCellRefEx& key) {
    auto it = m_nodes.find(key);
    if (it == m_nodes.end()) Broken();
    return it->second;
}

const TL_DependencyRecalcEngine::Node* TL_DependencyRecalcEngine::FindNode(const TCellRefEx& cell) const {
    auto it = m_nodes.find(cell);
    return it == m_nodes.end() ? nullptr : &it->second;
}

bool TL_DependencyRecalcEngine::HoldsFormula(const TCellRefEx& cell, TCellData* data) const {
    if (!cell.m_pWorksheet || cell.m_nRow < 0 || cell.m_nCol < 0) return false;
    TCellData d(cell.m_nRow, cell.m_nCol);
    d.m_nFormula = -1;
    if (!cell.m_pWorksheet->GetCell(d) || d.m_nFormula < 0) return false;
    CWorkbook* wb = cell.m_pWorksheet->GetWorkbook();
    if (!wb || d.m_nFormula >= wb->GetFormulas().GetCount() || !wb->GetFormulas().At(d.m_nFormula)) return false;
    if (data) *data = d;
    return true;
}

template <class F>
void TL_DependencyRecalcEngine::ForEachFormulaCell(const TCellRangeEx& region, F f) const {
    if (!m_pWorkbook || !region.m_range.IsValid()) return;
    int32_t first = SheetPosition(region.m_pFirstSheet), last = SheetPosition(region.m_pLastSheet);
    if (first < 0 || last < 0) return;
    if (first > last) std::swap(first, last);
    const TCellRange& r = region.m_range;
    for (int32_t s = first; s <= last; ++s) {
        ISpreadSheet* sheet = m_pWorkbook->GetSheet(s);
        // Walk the cells the sheet holds in the region's rows, not every position.
        for (auto it = sheet->CellsBegin(); it != sheet->CellsEnd(); ++it) {
            const TCellData& d = it->second;
            int32_t row = d.Row(), col = d.Column();
            if (row < r.m_tl.m_nRow) continue;
            if (row > r.m_br.m_nRow) break;
            if (col < r.m_tl.m_nCol || col > r.m_br.m_nCol || d.m_nFormula < 0) continue;
            TCellRefEx key(row, col, sheet);
            if (HoldsFormula(key)) f(key);
        }
    }
}

bool TL_DependencyRecalcEngine::Contains(const TCellRangeEx& region, const TCellRefEx& cell,
                                         const TL_DependencyRecalcEngine& e) {
    int32_t first = e.SheetPosition(region.m_pFirstSheet), last = e.SheetPosition(region.m_pLastSheet);
    int32_t at = e.SheetPosition(cell.m_pWorksheet);
    if (first > last) std::swap(first, last);
    bool onSheet = (first >= 0 && at >= first && at <= last) ||
                   (first < 0 && region.m_pFirstSheet == cell.m_pWorksheet);
    return onSheet && region.m_range.Contains(cell.Cell());
}

bool TL_DependencyRecalcEngine::Intersects(const TCellRangeEx& a, const TCellRangeEx& b) const {
    int32_t af = SheetPosition(a.m_pFirstSheet), al = SheetPosition(a.m_pLastSheet);
    int32_t bf = SheetPosition(b.m_pFirstSheet), bl = SheetPosition(b.m_pLastSheet);
    if (af > al) std::swap(af, al);
    if (bf > bl) std::swap(bf, bl);
    if (af > bl || bf > al) return false;
    TCellRange r = a.m_range;
    r.Intersect(b.m_range);
    return r.IsValid();
}

// ---- collecting what a formula refers to ---------------------------------------

void TL_DependencyRecalcEngine::ArgCollector::Append(const TCellRangeEx& region) {
    InspectRegion(region);
    m_regions.push_back(region);
}

void TL_DependencyRecalcEngine::ArgCollector::Visit(const tRef& t) {
    TCellRange r(t.Row(), t.Column(), t.Row(), t.Column());
    Append(TCellRangeEx(r, m_host.m_pWorksheet, m_host.m_pWorksheet));
}

void TL_DependencyRecalcEngine::ArgCollector::Visit(const tArea& t) {
    TCellRange r = MakeOrderedRange(TCellRef(t.FirstRow(), t.FirstColumn()), TCellRef(t.LastRow(), t.LastColumn()));
    Append(TCellRangeEx(r, m_host.m_pWorksheet, m_host.m_pWorksheet));
}

namespace {
bool ResolveSheets(const ISpreadSheet* host, uint16_t xti, ISpreadSheet*& first, ISpreadSheet*& last) {
    int32_t f = -1, l = -1;
    GetSheetRangeOfXti(*host, xti, f, l);
    if (f < 0 || l < 0) return false;
    first = host->GetWorkbook()->GetSheet(f);
    last = host->GetWorkbook()->GetSheet(l);
    return first && last;
}
}  // namespace

void TL_DependencyRecalcEngine::ArgCollector::Visit(const tRef3d& t) {
    ISpreadSheet *first = nullptr, *last = nullptr;
    if (!m_host.m_pWorksheet || !ResolveSheets(m_host.m_pWorksheet, t.GetXti(), first, last)) return;
    Append(TCellRangeEx(TCellRange(t.Row(), t.Column(), t.Row(), t.Column()), first, last));
}

void TL_DependencyRecalcEngine::ArgCollector::Visit(const tArea3d& t) {
    ISpreadSheet *first = nullptr, *last = nullptr;
    if (!m_host.m_pWorksheet || !ResolveSheets(m_host.m_pWorksheet, t.GetXti(), first, last)) return;
    TCellRange r = MakeOrderedRange(TCellRef(t.FirstRow(), t.FirstColumn()), TCellRef(t.LastRow(), t.LastColumn()));
    Append(TCellRangeEx(r, first, last));
}

void TL_DependencyRecalcEngine::ArgCollector::Visit(const tRefList& t) {
    for (const auto& m : t.m_members) m->Accept(*this);
}

void TL_DependencyRecalcEngine::ArgCollector::Visit(const tName& t) {
    if (!m_host.m_pWorksheet || !m_host.m_pWorksheet->GetWorkbook()) return;
    TCellRef cell = m_host.Cell();
    EvaluationContext context(&cell, m_host.m_pWorksheet);
    EvaluateDefinedName(*m_host.m_pWorksheet->GetWorkbook(), t.m_index, *this, context);
}

void TL_DependencyRecalcEngine::ArgCollector::Visit(const tRange&) {
    if (m_regions.size() < 2) return;
    TCellRangeEx b = m_regions.back();
    m_regions.pop_back();
    TCellRangeEx& a = m_regions.back();
    TCellRange r = a.m_range;
    r.Unite(b.m_range);
    a.m_range = r;
    // Worksheets from the lowest to the highest of the four.
    const CWorkbook* wb = m_host.m_pWorksheet ? m_host.m_pWorksheet->GetWorkbook() : nullptr;
    if (!wb) return;
    ISpreadSheet* sheets[4] = {a.m_pFirstSheet, a.m_pLastSheet, b.m_pFirstSheet, b.m_pLastSheet};
    ISpreadSheet *lo = sheets[0], *hi = sheets[0];
    for (ISpreadSheet* s : sheets) {
        if (wb->GetSheetIndex(s) < wb->GetSheetIndex(lo)) lo = s;
        if (wb->GetSheetIndex(s) > wb->GetSheetIndex(hi)) hi = s;
    }
    a.m_pFirstSheet = lo;
    a.m_pLastSheet = hi;
}

std::vector<TCellRangeEx> TL_DependencyRecalcEngine::Collect(const TCellRefEx& host) const {
    TCellData d;
    if (!HoldsFormula(host, &d)) return {};
    CWorkbook* wb = host.m_pWorksheet->GetWorkbook();
    ArgCollector collector(host);
    try {
        ReadFormulaTokens(*wb->GetFormulas().At(d.m_nFormula), collector, wb->GetFunctionRegistry());
    } catch (const CsException&) {
        // A formula that cannot be read refers to what was read before the fault;
        // it never stops the graph from being built.
    }
    return collector.Regions();
}

// ---- registering ---------------------------------------------------------------

void TL_DependencyRecalcEngine::Register(const TCellRefEx& host) {
    TCellData d;
    if (!HoldsFormula(host, &d)) return;
    std::vector<TCellRangeEx> regions = Collect(host);
    NodeAt(host);
    bool dependsOnFormula = false;
    for (TCellRangeEx& region : regions) {
        if (!region.m_pFirstSheet) region.m_pFirstSheet = host.m_pWorksheet;
        if (!region.m_pLastSheet) region.m_pLastSheet = host.m_pWorksheet;
        if (region.m_range.IsSingleCell() && region.m_pFirstSheet == region.m_pLastSheet) {
            TCellRefEx c(region.m_range.m_tl.m_nRow, region.m_range.m_tl.m_nCol, region.m_pFirstSheet);
            AddSorted(NodeAt(c).dependents, host);
            if (HoldsFormula(c)) dependsOnFormula = true;
        } else {
            ForEachFormulaCell(region, [&](const TCellRefEx& c) {
                AddSorted(NodeAt(c).dependents, host);
                dependsOnFormula = true;
            });
            AddSorted(m_areas[region], host);
        }
    }
    Node& h = NodeAt(host);
    h.dependsOnFormula = h.dependsOnFormula || dependsOnFormula;
    h.hasFormula = true;
    h.refersTo = std::move(regions);
    CWorkbook* wb = host.m_pWorksheet->GetWorkbook();
    const TCellFormula& formula = *wb->GetFormulas().At(d.m_nFormula);
    h.keepsFileValue = formula.IsArrayFormula() || FormulaCallsUnsupportedFunction(formula, wb->GetFunctionRegistry());
}

void TL_DependencyRecalcEngine::Unregister(const TCellRefEx& host) {
    auto it = m_nodes.find(host);
    if (it == m_nodes.end()) return;
    std::vector<TCellRangeEx> regions = std::move(it->second.refersTo);
    it->second.refersTo.clear();
    it->second.hasFormula = false;
    it->second.level = -1;
    it->second.dependsOnFormula = false;
    it->second.keepsFileValue = false;
    for (const TCellRangeEx& region : regions) {
        if (region.m_range.IsSingleCell() && region.m_pFirstSheet == region.m_pLastSheet) {
            TCellRefEx c(region.m_range.m_tl.m_nRow, region.m_range.m_tl.m_nCol, region.m_pFirstSheet);
            auto n = m_nodes.find(c);
            if (n != m_nodes.end()) RemoveSorted(n->second.dependents, host);
            continue;
        }
        auto a = m_areas.find(region);
        if (a != m_areas.end()) {
            RemoveSorted(a->second, host);
            if (a->second.empty()) m_areas.erase(a);
        }
        // Every node inside the region may list the host.
        int32_t first = SheetPosition(region.m_pFirstSheet), last = SheetPosition(region.m_pLastSheet);
        if (first > last) std::swap(first, last);
        for (int32_t s = first; s >= 0 && s <= last; ++s) {
            ISpreadSheet* sheet = m_pWorkbook->GetSheet(s);
            auto n = m_nodes.lower_bound(TCellRefEx(region.m_range.m_tl.m_nRow, 0, sheet));
            for (; n != m_nodes.end() && n->first.m_pWorksheet == sheet && n->first.m_nRow <= region.m_range.m_br.m_nRow; ++n)
                if (region.m_range.Contains(n->first.Cell())) RemoveSorted(n->second.dependents, host);
        }
    }
}

// ---- circles -------------------------------------------------------------------

void TL_DependencyRecalcEngine::DetectCircles() {
    // Strongly connected components over the formula nodes (iterative): every
    // component of two or more cells, or a cell that depends on itself, is a group.
    std::map<TCellRefEx, std::pair<int32_t, int32_t>, KeyLess> index{KeyLess{this}};  // index, low link
    std::vector<TCellRefEx> stack;
    std::set<TCellRefEx, KeyLess> onStack{KeyLess{this}};
    int32_t counter = 0;
    struct Frame {
        TCellRefEx key;
        size_t next;
    };
    for (auto& [start, startNode] : m_nodes) {
        if (!startNode.hasFormula || startNode.dependents.empty() || index.count(start)) continue;
        std::vector<Frame> frames{{start, 0}};
        index[start] = {counter, counter};
        ++counter;
        stack.push_back(start);
        onStack.insert(start);
        while (!frames.empty()) {
            Frame& f = frames.back();
            Node& node = Existing(f.key);
            if (f.next < node.dependents.size()) {
                TCellRefEx d = node.dependents[f.next++];
                auto found = index.find(d);
                if (found == index.end()) {
                    if (m_nodes.find(d) == m_nodes.end()) Broken();
                    index[d] = {counter, counter};
                    ++counter;
                    stack.push_back(d);
                    onStack.insert(d);
                    frames.push_back(Frame{d, 0});
                } else if (onStack.count(d)) {
                    auto& low = index[f.key].second;
                    low = std::min(low, found->second.first);
                }
                continue;
            }
            TCellRefEx key = f.key;
            frames.pop_back();
            auto [idx, low] = index[key];
            if (!frames.empty()) {
                auto& parentLow = index[frames.back().key].second;
                parentLow = std::min(parentLow, low);
            }
            if (low != idx) continue;
            auto group = std::make_shared<CellList>();
            while (true) {
                TCellRefEx m = stack.back();
                stack.pop_back();
                onStack.erase(m);
                group->push_back(m);
                if (m == key) break;
            }
            bool selfLoop = false;
            if (group->size() == 1) {
                const CellList& deps = Existing(key).dependents;
                selfLoop = std::binary_search(deps.begin(), deps.end(), key, KeyLess{this});
            }
            if (group->size() < 2 && !selfLoop) continue;
            std::sort(group->begin(), group->end(), KeyLess{this});
            for (const TCellRefEx& m : *group) {
                Node& n = Existing(m);
                n.group = group;
                n.level = -1;
            }
        }
    }
}

void TL_DependencyRecalcEngine::SetUpGroups() {
    for (auto& [key, node] : m_nodes) {
        if (!node.group || node.savedDependents) continue;
        node.savedDependents = std::make_unique<CellList>(node.dependents);
    }
    for (auto& [key, node] : m_nodes) {
        if (!node.group) continue;
        const CellList& group = *node.group;
        const TCellRefEx& rep = group.front();
        auto inGroup = [&](const TCellRefEx& c) { return std::binary_search(group.begin(), group.end(), c, KeyLess{this}); };
        if (key == rep) {
            CellList kept;
            for (const TCellRefEx& d : node.dependents)
                if (!inGroup(d)) kept.push_back(d);
            node.dependents = std::move(kept);
        } else {
            Node& r = Existing(rep);
            for (const TCellRefEx& d : node.dependents)
                if (!inGroup(d)) AddSorted(r.dependents, d);
            node.dependents.clear();
            node.level = -1;
        }
    }
}

void TL_DependencyRecalcEngine::DissolveGroup(const std::shared_ptr<CellList>& group) {
    if (!group) return;
    CellList members = *group;
    for (const TCellRefEx& m : members) {
        Node& n = Existing(m);
        if (n.savedDependents) n.dependents = *n.savedDependents;
        n.savedDependents.reset();
        n.group.reset();
        n.level = -1;
    }
}

const TCellRefEx& TL_DependencyRecalcEngine::Representative(const TCellRefEx& key) {
    Node& n = Existing(key);
    return n.group ? n.group->front() : key;
}

// ---- levels --------------------------------------------------------------------

void TL_DependencyRecalcEngine::Raise(const TCellRefEx& from, int32_t level) {
    struct Frame {
        TCellRefEx key;
        int32_t depth;
        size_t next;
    };
    std::vector<Frame> frames{{from, 0, 0}};
    while (!frames.empty()) {
        Frame& f = frames.back();
        Node& node = Existing(f.key);
        if (f.next >= node.dependents.size()) {
            frames.pop_back();
            continue;
        }
        TCellRefEx d = node.dependents[f.next++];
        int32_t depth = f.depth + 1;
        const TCellRefEx& rep = Representative(d);
        Node& r = Existing(rep);
        if (r.level < level + depth) {
            r.level = level + depth;
            if (!r.dependents.empty()) frames.push_back(Frame{rep, depth, 0});
        }
    }
}

void TL_DependencyRecalcEngine::AssignLevels() {
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& [key, node] : m_nodes) {
            if (!node.hasFormula || node.level != -1) continue;
            if (node.group && node.group->front() != key) continue;
            if (pass == 0 && node.dependsOnFormula) continue;
            node.level = 0;
            Raise(key, 0);
        }
    }
}

int32_t TL_DependencyRecalcEngine::MaxScore(const TCellRefEx& host) {
    Node& h = Existing(host);
    std::shared_ptr<CellList> ownGroup = h.group;
    int32_t best = -1;
    auto consider = [&](const TCellRefEx& c) {
        auto it = m_nodes.find(c);
        if (it == m_nodes.end() || !it->second.hasFormula) return;
        Node* n = &it->second;
        if (n->group) {
            if (n->group == ownGroup) return;
            n = &Existing(n->group->front());
        }
        best = std::max(best, n->level);
    };
    for (const TCellRangeEx& region : h.refersTo) {
        if (region.m_range.IsSingleCell() && region.m_pFirstSheet == region.m_pLastSheet) {
            consider(TCellRefEx(region.m_range.m_tl.m_nRow, region.m_range.m_tl.m_nCol, region.m_pFirstSheet));
            continue;
        }
        int32_t first = SheetPosition(region.m_pFirstSheet), last = SheetPosition(region.m_pLastSheet);
        if (first > last) std::swap(first, last);
        for (int32_t s = first; s >= 0 && s <= last; ++s) {
            ISpreadSheet* sheet = m_pWorkbook->GetSheet(s);
            auto n = m_nodes.lower_bound(TCellRefEx(region.m_range.m_tl.m_nRow, 0, sheet));
            for (; n != m_nodes.end() && n->first.m_pWorksheet == sheet && n->first.m_nRow <= region.m_range.m_br.m_nRow; ++n)
                if (region.m_range.Contains(n->first.Cell())) consider(n->first);
        }
    }
    return best;
}

void TL_DependencyRecalcEngine::Relevel(const TCellRefEx& cell) {
    std::vector<TCellRefEx> work{cell};
    while (!work.empty()) {
        TCellRefEx key = work.back();
        work.pop_back();
        const TCellRefEx rep = Representative(key);
        Node& n = Existing(rep);
        if (!n.hasFormula) continue;
        int32_t level = MaxScore(rep) + 1;
        if (n.group) {
            for (const TCellRefEx& m : *n.group) level = std::max(level, MaxScore(m) + 1);
        }
        if (level == n.level) continue;
        n.level = level;
        for (const TCellRefEx& d : n.dependents) work.push_back(d);
    }
}

// ---- evaluation ----------------------------------------------------------------

void TL_DependencyRecalcEngine::EvaluateOne(const TCellRefEx& key) {
    TCellData d;
    if (!HoldsFormula(key, &d)) return;
    CWorkbook* wb = key.m_pWorksheet->GetWorkbook();
    EvaluateCellFormula(*wb->GetFormulas().At(d.m_nFormula), key.m_pWorksheet, key.Cell(), d.m_value);
    key.m_pWorksheet->SetCell(d);
}

namespace {

bool SameValue(const TCellValue& a, const TCellValue& b, const CWorkbook& wb) {
    if (a.m_nType != b.m_nType) return false;
    switch (a.m_nType) {
        case kValueEmpty:
        case kValueReadsEmpty: return true;
        case kValueNumber: return std::fabs(a.m_dNumber - b.m_dNumber) < 0.01;
        case kValueBoolean: return a.m_bBoolean == b.m_bBoolean;
        case kValueString: {
            const CsString* x = nullptr;
            const CsString* y = nullptr;
            try {
                x = wb.GetStringTable().GetString(a.m_nString);
                y = wb.GetStringTable().GetString(b.m_nString);
            } catch (const CsException&) {
                return false;
            }
            return x && y && *x == *y;
        }
        case kValueError: return a.m_nError == b.m_nError;
        default: return false;
    }
}

}  // namespace

void TL_DependencyRecalcEngine::EvaluateGroup(const std::shared_ptr<CellList>& group) {
    CellList members = *group;
    for (const TCellRefEx& m : members) {
        TCellData d;
        if (!HoldsFormula(m, &d)) continue;
        CWorkbook* wb = m.m_pWorksheet->GetWorkbook();
        TCellData updated = d;
        EvaluateCellFormula(*wb->GetFormulas().At(d.m_nFormula), m.m_pWorksheet, m.Cell(), updated.m_value);
        if (!SameValue(updated.m_value, d.m_value, *wb)) m.m_pWorksheet->SetCell(updated);
    }
}

void TL_DependencyRecalcEngine::Evaluate(const TCellRefEx& key, Node& node, bool keepFileValues) {
    if (node.group) {
        EvaluateGroup(node.group);
        return;
    }
    if (!node.hasFormula) return;
    if (keepFileValues && node.keepsFileValue) return;
    EvaluateOne(key);
}

std::set<TCellRefEx, TL_DependencyRecalcEngine::KeyLess> TL_DependencyRecalcEngine::CollectDependents(
    const std::vector<TCellRangeEx>& regions) {
    std::set<TCellRefEx, KeyLess> marked{KeyLess{this}};
    std::vector<TCellRefEx> work;
    auto mark = [&](const TCellRefEx& d) {
        const TCellRefEx& rep = Representative(d);
        if (marked.insert(rep).second) work.push_back(rep);
    };
    for (const TCellRangeEx& region : regions) {
        if (region.m_range.IsSingleCell() && region.m_pFirstSheet == region.m_pLastSheet) {
            auto n = m_nodes.find(TCellRefEx(region.m_range.m_tl.m_nRow, region.m_range.m_tl.m_nCol, region.m_pFirstSheet));
            if (n != m_nodes.end()) {
                CellList deps = n->second.group ? CellList() : n->second.dependents;
                if (n->second.group) {
                    // A member's own dependents were moved to its representative.
                    deps = Existing(n->second.group->front()).dependents;
                }
                for (const TCellRefEx& d : deps) mark(d);
            }
        } else {
            int32_t first = SheetPosition(region.m_pFirstSheet), last = SheetPosition(region.m_pLastSheet);
            if (first > last) std::swap(first, last);
            for (int32_t s = first; s >= 0 && s <= last; ++s) {
                ISpreadSheet* sheet = m_pWorkbook->GetSheet(s);
                auto n = m_nodes.lower_bound(TCellRefEx(region.m_range.m_tl.m_nRow, 0, sheet));
                for (; n != m_nodes.end() && n->first.m_pWorksheet == sheet &&
                       n->first.m_nRow <= region.m_range.m_br.m_nRow;
                     ++n) {
                    if (!region.m_range.Contains(n->first.Cell())) continue;
                    for (const TCellRefEx& d : n->second.dependents) mark(d);
                }
            }
        }
        for (auto& [area, list] : m_areas)
            if (Intersects(area, region))
                for (const TCellRefEx& d : list) mark(d);
    }
    while (!work.empty()) {
        TCellRefEx key = work.back();
        work.pop_back();
        CellList deps = Existing(key).dependents;
        for (const TCellRefEx& d : deps) mark(d);
    }
    return marked;
}

void TL_DependencyRecalcEngine::EvaluateByLevels(const std::set<TCellRefEx, KeyLess>& marked) {
    std::vector<std::pair<int32_t, TCellRefEx>> order;
    order.reserve(marked.size());
    for (const TCellRefEx& k : marked) {
        auto it = m_nodes.find(k);
        if (it == m_nodes.end() || !it->second.hasFormula) continue;
        if (it->second.group && it->second.group->front() != k) continue;
        order.emplace_back(it->second.level, k);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [level, key] : order) Evaluate(key, Existing(key), false);
}

// ---- operations ----------------------------------------------------------------

void TL_DependencyRecalcEngine::Build(CWorkbook& workbook) {
    m_pWorkbook = &workbook;
    m_nodes.clear();
    m_areas.clear();
    for (int s = 0; s < workbook.GetSheetCount(); ++s) {
        ISpreadSheet* sheet = workbook.GetSheet(s);
        std::vector<TCellRefEx> hosts;
        for (auto it = sheet->CellsBegin(); it != sheet->CellsEnd(); ++it)
            if (it->second.m_nFormula >= 0) hosts.emplace_back(it->second.Row(), it->second.Column(), sheet);
        for (const TCellRefEx& h : hosts) Register(h);
    }
    DetectCircles();
    SetUpGroups();
    AssignLevels();
}

void TL_DependencyRecalcEngine::RecalculateAll(CWorkbook&) {
    std::vector<std::pair<int32_t, TCellRefEx>> order;
    for (auto& [key, node] : m_nodes) {
        if (!node.hasFormula || node.level < 0) continue;
        if (node.group && node.group->front() != key) continue;
        order.emplace_back(node.level, key);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [level, key] : order) Evaluate(key, Existing(key), true);
}

void TL_DependencyRecalcEngine::RecalculateVolatile() {
    std::vector<std::pair<int32_t, TCellRefEx>> order;
    for (auto& [key, node] : m_nodes) {
        if (!node.hasFormula || node.level < 0 || (node.group && node.group->front() != key)) continue;
        // A cell that keeps the file's value is evaluated only when a precedent changes.
        if (node.keepsFileValue) continue;
        TCellData d;
        if (!HoldsFormula(key, &d)) continue;
        CWorkbook* wb = key.m_pWorksheet->GetWorkbook();
        const TCellFormula& f = *wb->GetFormulas().At(d.m_nFormula);
        FunctionFinder today(221), now(74);
        try {
            ReadFormulaTokens(f, today, wb->GetFunctionRegistry());
            if (!today.Found()) ReadFormulaTokens(f, now, wb->GetFunctionRegistry());
        } catch (const CsException&) {
            continue;
        }
        if (today.Found() || now.Found()) order.emplace_back(node.level, key);
    }
    if (order.empty()) return;
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    CellRangeCollection changed;
    for (auto& [level, key] : order) {
        EvaluateOne(key);
        changed.AddCell(key);
    }
    RangesChanged(*m_pWorkbook, changed);
}

bool TL_DependencyRecalcEngine::CellChanged(CWorkbook& workbook, const TCellRefEx& cell) {
    if (!m_pWorkbook) m_pWorkbook = &workbook;
    bool result = false;
    auto it = m_nodes.find(cell);
    if (it != m_nodes.end() && it->second.hasFormula) {
        if (it->second.group) EvaluateGroup(it->second.group);
        else EvaluateOne(cell);
        result = true;
    }
    std::set<TCellRefEx, KeyLess> marked =
        CollectDependents({TCellRangeEx(TCellRange(cell.m_nRow, cell.m_nCol, cell.m_nRow, cell.m_nCol),
                                        cell.m_pWorksheet, cell.m_pWorksheet)});
    if (marked.empty()) return result;
    EvaluateByLevels(marked);
    return true;
}

bool TL_DependencyRecalcEngine::RangesChanged(CWorkbook& workbook, CellRangeCollection& ranges) {
    if (!m_pWorkbook) m_pWorkbook = &workbook;
    std::vector<TCellRangeEx> regions;
    int64_t count = 0;
    for (uint32_t i = 0; i < ranges.GetCount(); ++i) {
        const TCellRangeEx& r = ranges.At(i);
        int32_t first = SheetPosition(r.m_pFirstSheet), last = SheetPosition(r.m_pLastSheet);
        if (first < 0 || last < 0) Broken();
        if (!r.m_range.IsValid()) continue;
        int64_t cells = static_cast<int64_t>(r.m_range.m_br.m_nRow - r.m_range.m_tl.m_nRow + 1) *
                        (r.m_range.m_br.m_nCol - r.m_range.m_tl.m_nCol + 1) * (std::abs(last - first) + 1);
        if (cells > 0) count += cells;
        regions.push_back(r);
    }
    if (count > static_cast<int64_t>(m_nodes.size())) {
        RecalculateAll(*m_pWorkbook);
        return true;
    }
    for (const TCellRangeEx& r : regions) {
        int32_t first = SheetPosition(r.m_pFirstSheet), last = SheetPosition(r.m_pLastSheet);
        if (first > last) std::swap(first, last);
        for (int32_t s = first; s <= last; ++s)
            for (int32_t row = r.m_range.m_tl.m_nRow; row <= r.m_range.m_br.m_nRow; ++row)
                for (int32_t col = r.m_range.m_tl.m_nCol; col <= r.m_range.m_br.m_nCol; ++col) {
                    TCellRefEx c(row, col, m_pWorkbook->GetSheet(s));
                    if (HoldsFormula(c)) EvaluateOne(c);
                }
    }
    std::set<TCellRefEx, KeyLess> marked = CollectDependents(regions);
    if (marked.empty()) return false;
    EvaluateByLevels(marked);
    return true;
}

namespace {
// Whether key reaches itself through dependents.
template <class Engine, class Map>
bool Reaches(Engine&, Map& nodes, const TCellRefEx& key) {
    std::vector<TCellRefEx> work;
    std::set<std::tuple<const ISpreadSheet*, int32_t, int32_t>> seen;
    auto it = nodes.find(key);
    if (it == nodes.end()) return false;
    for (const TCellRefEx& d : it->second.dependents) work.push_back(d);
    while (!work.empty()) {
        TCellRefEx k = work.back();
        work.pop_back();
        if (k == key) return true;
        if (!seen.insert({k.m_pWorksheet, k.m_nRow, k.m_nCol}).second) continue;
        auto n = nodes.find(k);
        if (n == nodes.end()) continue;
        for (const TCellRefEx& d : n->second.dependents) work.push_back(d);
    }
    return false;
}
}  // namespace

void TL_DependencyRecalcEngine::FormulaCellChanged(const TCellRefEx& cell) {
    if (!m_pWorkbook && cell.m_pWorksheet) m_pWorkbook = cell.m_pWorksheet->GetWorkbook();
    if (!m_pWorkbook) return;
    auto it = m_nodes.find(cell);
    // Circles change shape: the graph is built again.
    if (it != m_nodes.end() && it->second.group) {
        Build(*m_pWorkbook);
        return;
    }
    if (it != m_nodes.end() && it->second.hasFormula) {
        Unregister(cell);
        CellList former = it->second.dependents;
        for (const TCellRefEx& d : former) Relevel(d);
    }
    if (!HoldsFormula(cell)) return;
    Register(cell);
    Node& node = Existing(cell);
    // Areas that contain the cell now list their formulas as its dependents.
    for (auto& [area, list] : m_areas)
        if (Contains(area, cell, *this))
            for (const TCellRefEx& d : list) AddSorted(node.dependents, d);
    // Any formula the new one refers to that now lists it may close a circle.
    if (Reaches(*this, m_nodes, cell)) {
        Build(*m_pWorkbook);
        return;
    }
    node.level = -1;
    Relevel(cell);
}

void TL_DependencyRecalcEngine::CellsReplaced(CellRangeCollection& ranges) {
    CWorkbook* wb = m_pWorkbook;
    if (!wb && ranges.GetCount() > 0 && ranges.At(0).m_pFirstSheet) wb = ranges.At(0).m_pFirstSheet->GetWorkbook();
    if (!wb) return;
    m_pWorkbook = wb;
    std::vector<TCellRangeEx> regions;
    int64_t count = 0;
    for (uint32_t i = 0; i < ranges.GetCount(); ++i) {
        const TCellRangeEx& r = ranges.At(i);
        int32_t first = SheetPosition(r.m_pFirstSheet), last = SheetPosition(r.m_pLastSheet);
        if (first < 0 || last < 0 || !r.m_range.IsValid()) continue;
        int64_t cells = static_cast<int64_t>(r.m_range.m_br.m_nRow - r.m_range.m_tl.m_nRow + 1) *
                        (r.m_range.m_br.m_nCol - r.m_range.m_tl.m_nCol + 1) * (std::abs(last - first) + 1);
        if (cells > 0) count += cells;
        regions.push_back(r);
    }
    // Replacing more cells than the graph has nodes costs less as a rebuild.
    if (count > static_cast<int64_t>(m_nodes.size())) {
        Build(*wb);
        return;
    }
    auto inside = [&](const TCellRefEx& key) {
        for (const TCellRangeEx& r : regions)
            if (Contains(r, key, *this)) return true;
        return false;
    };
    // The formulas the regions held: circles through them change shape, so a
    // member of one means a rebuild, as for a single cell.
    std::vector<TCellRefEx> former;
    for (auto& [key, node] : m_nodes) {
        if (!node.hasFormula || !inside(key)) continue;
        if (node.group) {
            Build(*wb);
            return;
        }
        former.push_back(key);
    }
    std::set<TCellRefEx, KeyLess> formerDependents(KeyLess{this});
    for (const TCellRefEx& key : former) {
        Unregister(key);
        for (const TCellRefEx& d : Existing(key).dependents)
            if (!inside(d)) formerDependents.insert(d);
    }
    // The formulas the regions hold now.
    std::vector<TCellRefEx> current;
    for (const TCellRangeEx& r : regions) ForEachFormulaCell(r, [&](const TCellRefEx& c) { current.push_back(c); });
    for (const TCellRefEx& key : current) {
        Register(key);
        Node& node = Existing(key);
        for (auto& [area, list] : m_areas)
            if (Contains(area, key, *this))
                for (const TCellRefEx& d : list) AddSorted(node.dependents, d);
    }
    for (const TCellRefEx& key : current)
        if (Reaches(*this, m_nodes, key)) {
            Build(*wb);
            return;
        }
    for (const TCellRefEx& key : current) Existing(key).level = -1;
    for (const TCellRefEx& key : current) Relevel(key);
    for (const TCellRefEx& d : formerDependents) Relevel(d);
}

void TL_DependencyRecalcEngine::SheetRemoved(CWorkbook& workbook, int sheetPosition) {
    m_pWorkbook = &workbook;
    if (sheetPosition < 0 || sheetPosition >= workbook.GetSheetCount()) {
        Build(workbook);
        return;
    }
    ISpreadSheet* gone = workbook.GetSheet(sheetPosition);
    for (auto& [key, node] : m_nodes)
        if (node.group) DissolveGroup(node.group);
    std::vector<TCellRefEx> removed;
    for (auto& [key, node] : m_nodes) {
        CellList kept;
        for (const TCellRefEx& d : node.dependents)
            if (d.m_pWorksheet != gone) kept.push_back(d);
        node.dependents = std::move(kept);
        if (key.m_pWorksheet == gone) removed.push_back(key);
    }
    for (const TCellRefEx& k : removed) {
        for (const TCellRefEx& d : Existing(k).dependents) Existing(d).level = -1;
        m_nodes.erase(k);
    }
    for (auto it = m_areas.begin(); it != m_areas.end();) {
        CellList kept;
        for (const TCellRefEx& d : it->second)
            if (d.m_pWorksheet != gone) kept.push_back(d);
        it->second = std::move(kept);
        bool onGone = it->first.m_pFirstSheet == gone && it->first.m_pLastSheet == gone;
        if (onGone) {
            for (const TCellRefEx& d : it->second)
                if (m_nodes.count(d)) Existing(d).level = -1;
            it = m_areas.erase(it);
        } else {
            ++it;
        }
    }
}

void TL_DependencyRecalcEngine::ResolvePending(CWorkbook& workbook) {
    m_pWorkbook = &workbook;
    std::vector<TCellRefEx> pending;
    for (auto& [key, node] : m_nodes)
        if (node.hasFormula && node.level == -1 && !node.group) pending.push_back(key);
    DetectCircles();
    SetUpGroups();
    for (const TCellRefEx& k : pending) Relevel(k);
    AssignLevels();
    if (!workbook.IsAutoRecalc() || pending.empty()) return;
    std::vector<TCellRangeEx> regions;
    std::set<TCellRefEx, KeyLess> marked{KeyLess{this}};
    for (const TCellRefEx& k : pending) {
        regions.emplace_back(TCellRange(k.m_nRow, k.m_nCol, k.m_nRow, k.m_nCol), k.m_pWorksheet, k.m_pWorksheet);
        marked.insert(Representative(k));
    }
    for (const TCellRefEx& k : CollectDependents(regions)) marked.insert(k);
    EvaluateByLevels(marked);
}

void TL_DependencyRecalcEngine::ForEachDependent(CellRangeCollection& ranges, CellFunctor& functor) {
    for (uint32_t i = 0; i < ranges.GetCount(); ++i) {
        const TCellRangeEx& region = ranges.At(i);
        for (auto& [key, node] : m_nodes) {
            if (!Contains(region, key, *this)) continue;
            for (const TCellRefEx& d : node.dependents) functor(Representative(d));
        }
        for (auto& [area, list] : m_areas)
            if (Intersects(area, region))
                for (const TCellRefEx& d : list) functor(Representative(d));
    }
}

}  // namespace VRN::TL_Engine
