// The dependency recalculation engine: a graph from every referenced cell and
// area to the formula cells that refer to it, levels that order evaluation,
// circular references folded into groups, and re-evaluation of exactly the
// formula cells that depend on a change, lowest level first.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "sheet/formula/RecalcEngine.h"
#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine {

class CWorkbook;

class TL_DependencyRecalcEngine : public TL_RecalcEngine {
public:
    TL_DependencyRecalcEngine() = default;
    ~TL_DependencyRecalcEngine() override = default;

    void Build(CWorkbook& workbook) override;
    void RecalculateAll(CWorkbook& workbook) override;
    void RecalculateVolatile() override;
    bool CellChanged(CWorkbook& workbook, const TCellRefEx& cell) override;
    bool RangesChanged(CWorkbook& workbook, CellRangeCollection& ranges) override;
    void FormulaCellChanged(const TCellRefEx& cell) override;
    void CellsReplaced(CellRangeCollection& ranges) override;
    void SheetRemoved(CWorkbook& workbook, int sheetPosition) override;
    void ResolvePending(CWorkbook& workbook) override;
    void ForEachDependent(CellRangeCollection& ranges, CellFunctor& functor) override;

    // Orders keys by sheet position, then row, then column.
    struct KeyLess {
        const TL_DependencyRecalcEngine* engine;
        bool operator()(const TCellRefEx& a, const TCellRefEx& b) const;
    };
    struct AreaLess {
        const TL_DependencyRecalcEngine* engine;
        bool operator()(const TCellRangeEx& a, const TCellRangeEx& b) const;
    };
    using CellList = std::vector<TCellRefEx>;  // sorted by key, no duplicates

    struct Node {
        CellList dependents;
        std::unique_ptr<CellList> savedDependents;  // a group member's own dependents
        std::shared_ptr<CellList> group;            // shared by every member
        int32_t level = -1;
        bool hasFormula = false;
        bool dependsOnFormula = false;
        // The formula calls a function without an implementation, or is part of
        // an array formula: the value read from the file stays until a precedent
        // changes.
        bool keepsFileValue = false;
        // The regions its formula refers to, sheets filled in, as registered.
        std::vector<TCellRangeEx> refersTo;
    };

    // Inspection, for the workbook layer and tests.
    const Node* FindNode(const TCellRefEx& cell) const;
    size_t NodeCount() const { return m_nodes.size(); }
    size_t AreaCount() const { return m_areas.size(); }

    // What a formula refers to, in token order (null sheets stand for the host's).
    class ArgCollector : public FormulaEvaluation::IgnoringTokenVisitor {
    public:
        explicit ArgCollector(const TCellRefEx& host) : m_host(host) {}
        using IgnoringTokenVisitor::Visit;
        void Visit(const FormulaEvaluation::tRange& token) override;
        void Visit(const FormulaEvaluation::tName& token) override;
        void Visit(const FormulaEvaluation::tRef& token) override;
        void Visit(const FormulaEvaluation::tArea& token) override;
        void Visit(const FormulaEvaluation::tRef3d& token) override;
        void Visit(const FormulaEvaluation::tArea3d& token) override;
        void Visit(const FormulaEvaluation::tRefList& token) override;
        virtual void InspectRegion(const TCellRangeEx&) {}
        const std::vector<TCellRangeEx>& Regions() const { return m_regions; }

    protected:
        void Append(const TCellRangeEx& region);
        TCellRefEx m_host;
        std::vector<TCellRangeEx> m_regions;
    };

private:
    friend struct KeyLess;
    using NodeMap = std::map<TCellRefEx, Node, KeyLess>;
    using AreaMap = std::map<TCellRangeEx, CellList, AreaLess>;

    int32_t SheetPosition(const ISpreadSheet* sheet) const;
    Node& NodeAt(const TCellRefEx& key);
    Node& Existing(const TCellRefEx& key);
    void AddSorted(CellList& list, const TCellRefEx& key) const;
    bool RemoveSorted(CellList& list, const TCellRefEx& key) const;
    bool HoldsFormula(const TCellRefEx& cell, TCellData* data = nullptr) const;
    // Formula cells inside a region, sheet by sheet and row by row.
    template <class F>
    void ForEachFormulaCell(const TCellRangeEx& region, F f) const;
    std::vector<TCellRangeEx> Collect(const TCellRefEx& host) const;
    void Register(const TCellRefEx& host);
    void Unregister(const TCellRefEx& host);
    void DetectCircles();
    void SetUpGroups();
    void DissolveGroup(const std::shared_ptr<CellList>& group);
    void AssignLevels();
    void Raise(const TCellRefEx& from, int32_t level);
    int32_t MaxScore(const TCellRefEx& host);
    void Relevel(const TCellRefEx& cell);
    const TCellRefEx& Representative(const TCellRefEx& key);
    void Evaluate(const TCellRefEx& key, Node& node, bool keepFileValues);
    void EvaluateOne(const TCellRefEx& key);
    void EvaluateGroup(const std::shared_ptr<CellList>& group);
    // Marks dependents of the cells and areas touching the regions, then everything
    // reachable from them; returns the marked cells.
    std::set<TCellRefEx, KeyLess> CollectDependents(const std::vector<TCellRangeEx>& regions);
    void EvaluateByLevels(const std::set<TCellRefEx, KeyLess>& marked);
    static bool Contains(const TCellRangeEx& region, const TCellRefEx& cell, const TL_DependencyRecalcEngine& e);
    bool Intersects(const TCellRangeEx& a, const TCellRangeEx& b) const;

    CWorkbook* m_pWorkbook = nullptr;
    NodeMap m_nodes{KeyLess{this}};
    AreaMap m_areas{AreaLess{this}};
};

}  // namespace VRN::TL_Engine

// Whether a formula calls a built-in function (by BIFF index) anywhere.
class FunctionFinder : public VRN::TL_Engine::FormulaEvaluation::IgnoringTokenVisitor {
public:
    explicit FunctionFinder(int32_t wanted) : m_wanted(wanted) {}
    using IgnoringTokenVisitor::Visit;
    void Visit(const VRN::TL_Engine::FormulaEvaluation::tFunc& token) override;
    void Visit(const VRN::TL_Engine::FormulaEvaluation::tFuncVar& token) override;
    bool Found() const { return m_found; }

private:
    int32_t m_wanted;
    bool m_found = false;
};
