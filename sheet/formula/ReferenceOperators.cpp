// Range and intersection dispatch on the pair of reference kinds (the left
// operand is examined first, so its error or value wins); union builds lists.
#include "sheet/formula/ReferenceOperators.h"

#include <algorithm>

#include "base/core/CsException.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/formula/FormulaReferences.h"

namespace VRN::TL_Engine::FormulaEvaluation {
namespace {

enum RefKind { kNotRef, kKindRef, kKindArea, kKindRef3d, kKindArea3d, kKindList };

// Learns an operand's kind; a value raises #VALUE!, an error its code.
class KindOf : public OperandVisitor {
public:
    explicit KindOf(bool raise) : m_raise(raise) {}
    void Value() {
        if (m_raise) throw CsException(SheetError::Value);
    }
    void Visit(const tMissArg&) override { Value(); }
    void Visit(const tStr&) override { Value(); }
    void Visit(const tErr& t) override {
        m_error = &t;
        if (m_raise) {
            int32_t code = ErrorValueToCode(t.m_value);
            throw CsException(code ? code : SheetError::Value);
        }
    }
    void Visit(const tBool&) override { Value(); }
    void Visit(const tInt&) override { Value(); }
    void Visit(const tNum&) override { Value(); }
    void Visit(const tArray&) override { Value(); }
    void Visit(const tRef& t) override { m_kind = kKindRef, m_ref = &t; }
    void Visit(const tArea& t) override { m_kind = kKindArea, m_area = &t; }
    void Visit(const tRef3d& t) override { m_kind = kKindRef3d, m_ref3d = &t; }
    void Visit(const tArea3d& t) override { m_kind = kKindArea3d, m_area3d = &t; }
    void Visit(const tRefList& t) override { m_kind = kKindList, m_list = &t; }
    bool m_raise;
    RefKind m_kind = kNotRef;
    const tErr* m_error = nullptr;
    const tRef* m_ref = nullptr;
    const tArea* m_area = nullptr;
    const tRef3d* m_ref3d = nullptr;
    const tArea3d* m_area3d = nullptr;
    const tRefList* m_list = nullptr;
};

struct Box {
    int32_t r1, c1, r2, c2;
};
Box BoxOf(const KindOf& k) {
    switch (k.m_kind) {
        case kKindRef: return {k.m_ref->Row(), k.m_ref->Column(), k.m_ref->Row(), k.m_ref->Column()};
        case kKindRef3d: return {k.m_ref3d->Row(), k.m_ref3d->Column(), k.m_ref3d->Row(), k.m_ref3d->Column()};
        case kKindArea:
            return {std::min(k.m_area->FirstRow(), k.m_area->LastRow()), std::min(k.m_area->FirstColumn(), k.m_area->LastColumn()),
                    std::max(k.m_area->FirstRow(), k.m_area->LastRow()), std::max(k.m_area->FirstColumn(), k.m_area->LastColumn())};
        default:
            return {std::min(k.m_area3d->FirstRow(), k.m_area3d->LastRow()),
                    std::min(k.m_area3d->FirstColumn(), k.m_area3d->LastColumn()),
                    std::max(k.m_area3d->FirstRow(), k.m_area3d->LastRow()),
                    std::max(k.m_area3d->FirstColumn(), k.m_area3d->LastColumn())};
    }
}
uint16_t Xti(const KindOf& k) { return k.m_kind == kKindRef3d ? k.m_ref3d->GetXti() : k.m_area3d->GetXti(); }

OperandToken* Range(const KindOf& l, const KindOf& r) {
    bool l2 = l.m_kind == kKindRef || l.m_kind == kKindArea, r2 = r.m_kind == kKindRef || r.m_kind == kKindArea;
    bool l3 = l.m_kind == kKindRef3d || l.m_kind == kKindArea3d, r3 = r.m_kind == kKindRef3d || r.m_kind == kKindArea3d;
    if (!((l2 && r2) || (l3 && r3))) return new tErr(kErrValue);
    if (l3 && Xti(l) != Xti(r)) return new tErr(kErrValue);
    Box a = BoxOf(l), b = BoxOf(r);
    auto r1 = static_cast<uint16_t>(std::min(a.r1, b.r1)), c1 = static_cast<uint16_t>(std::min(a.c1, b.c1));
    auto r2v = static_cast<uint16_t>(std::max(a.r2, b.r2)), c2 = static_cast<uint16_t>(std::max(a.c2, b.c2));
    if (l2) return new tArea(r1, c1, r2v, c2);
    return new tArea3d(Xti(l), r1, c1, r2v, c2);
}

OperandToken* Intersect(const KindOf& l, const KindOf& r) {
    if (l.m_kind == kKindRef && r.m_kind == kKindRef) {
        if (l.m_ref->Row() == r.m_ref->Row() && l.m_ref->Column() == r.m_ref->Column()) return l.m_ref->Clone();
        return new tErr(kErrNull);
    }
    if ((l.m_kind == kKindRef && r.m_kind == kKindArea) || (l.m_kind == kKindArea && r.m_kind == kKindRef)) {
        const tRef& ref = l.m_kind == kKindRef ? *l.m_ref : *r.m_ref;
        Box a = BoxOf(l.m_kind == kKindArea ? l : r);
        if (ref.Row() >= a.r1 && ref.Row() <= a.r2 && ref.Column() >= a.c1 && ref.Column() <= a.c2) return ref.Clone();
        return new tErr(kErrNull);
    }
    if (l.m_kind == kKindArea && r.m_kind == kKindArea) {
        Box a = BoxOf(l), b = BoxOf(r);
        if (a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2)
            return new tArea(static_cast<uint16_t>(std::max(a.r1, b.r1)), static_cast<uint16_t>(std::max(a.c1, b.c1)),
                             static_cast<uint16_t>(std::min(a.r2, b.r2)), static_cast<uint16_t>(std::min(a.c2, b.c2)));
        return new tErr(kErrNull);
    }
    // Sheet references intersect on their own sheet only; an area that shrinks
    // to a cell stays an area, and a cell operand comes back as itself.
    const bool l3 = l.m_kind == kKindRef3d || l.m_kind == kKindArea3d;
    const bool r3 = r.m_kind == kKindRef3d || r.m_kind == kKindArea3d;
    if (l3 && r3) {
        if (Xti(l) != Xti(r)) return new tErr(kErrValue);
        Box a = BoxOf(l), b = BoxOf(r);
        if (!(a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2)) return new tErr(kErrNull);
        if (l.m_kind == kKindRef3d) return l.m_ref3d->Clone();
        if (r.m_kind == kKindRef3d) return r.m_ref3d->Clone();
        return new tArea3d(Xti(l), static_cast<uint16_t>(std::max(a.r1, b.r1)), static_cast<uint16_t>(std::max(a.c1, b.c1)),
                           static_cast<uint16_t>(std::min(a.r2, b.r2)), static_cast<uint16_t>(std::min(a.c2, b.c2)));
    }
    return new tErr(kErrValue);
}

template <int Kind>
class ReferenceBinaryOp : public ReferenceBinaryOpFunctor {
public:
    OperandToken* Apply(const OperandToken& left, const OperandToken& right) override {
        KindOf l(true), r(true);
        left.AcceptOperand(l);
        right.AcceptOperand(r);
        return Kind == 0 ? Range(l, r) : Intersect(l, r);
    }
};

// A list for a reference operand (2-D references on the context's sheet).
tRefList* ListOf(const KindOf& k, EvaluationContext& context) {
    switch (k.m_kind) {
        case kKindRef: return MakeRefListFromRef(*k.m_ref, *context.sheet);
        case kKindArea: return MakeRefListFromArea(*k.m_area, *context.sheet);
        case kKindRef3d: return new tRefList(*k.m_ref3d);
        case kKindArea3d: return new tRefList(*k.m_area3d);
        case kKindList: return new tRefList(*k.m_list);
        default: return nullptr;
    }
}

class ListBinaryOp : public ReferenceBinaryOpFunctor {
public:
    explicit ListBinaryOp(EvaluationContext& c) : m_context(c) {}
    OperandToken* Apply(const OperandToken& left, const OperandToken& right) override {
        KindOf l(true);
        left.AcceptOperand(l);
        std::unique_ptr<tRefList> list(ListOf(l, m_context));
        return UnionIntoRefList(*list, right, m_context);
    }

private:
    EvaluationContext& m_context;
};

}  // namespace

OperandToken* UnionIntoRefList(const tRefList& list, const OperandToken& operand, EvaluationContext& context) {
    KindOf r(false);
    operand.AcceptOperand(r);
    if (r.m_error) return r.m_error->Clone();
    if (r.m_kind == kNotRef) return new tErr(kErrValue);
    std::unique_ptr<tRefList> right(ListOf(r, context));
    if (list.GetXti() != right->GetXti()) return new tErr(kErrValue);
    return new tRefList(list, *right);
}

ReferenceBinaryOpFunctor* CreateReferenceBinaryOp(int32_t kind, EvaluationContext& context) {
    switch (kind) {
        case 0: return new ReferenceBinaryOp<0>();
        case 1: return new ReferenceBinaryOp<1>();
        case 2: return new ListBinaryOp(context);
        default: return nullptr;
    }
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
