// Visitor interfaces of the OfficeArt objects and their two-level double dispatch:
// an object's Accept builds a dispatcher for its own class and hands it to the
// visitor, whose class picks the dispatcher entry; the entry calls the visit that
// fits both. Unhandled visits fall back: record visit -> VisitAtom -> VisitObject.
#pragma once

#include <type_traits>

#include "base/core/ChAutoPointable.h"

class EshObject;
class EshAtom;
class EshContainer;
class EshAlignRule;
class EshArcRule;
class EshBitmapBlip;
class EshDibBlip;
class EshMetafileBlip;
class EshBSE;
class EshCalloutRule;
class EshColorMRU;
class EshConnectorRule;
class EshDeletedPspl;
class EshDg;
class EshDgg;
class EshOpt;
class EshRectAtom;
class EshRegroupItems;
class EshSelection;
class EshSp;
class EshSplitMenuColors;
class EshRawAtom;
class EshQuickTimeData;
class EshBackground;
class EshGroup;
class EshPatriarch;
class EshShape;
class EshShapeDefaults;

class EshVisitor;
class EshDataModelVisitor;
class EshSemanticVisitor;
class EshClientDataModelVisitor;

// The second half of the dispatch: one entry per visitor family.
class EshVisitorVisitor : public ChAutoPointable {
public:
    ~EshVisitorVisitor() override = default;
    virtual bool VisitVisitor(EshVisitor& v) = 0;
    virtual bool VisitVisitor(EshDataModelVisitor& v);
    virtual bool VisitVisitor(EshSemanticVisitor& v);
    virtual bool VisitVisitor(EshClientDataModelVisitor& v);
};

class EshVisitor : public ChAutoPointable {
public:
    ~EshVisitor() override = default;
    virtual bool VisitAtom(EshAtom& atom);
    virtual bool VisitContainer(EshContainer& container);
    virtual bool VisitObject(EshObject& object) { return true; }
    virtual bool AcceptVisitorVisitor(EshVisitorVisitor& dispatcher) { return dispatcher.VisitVisitor(*this); }
};

class EshDataModelVisitor : public EshVisitor {
public:
    ~EshDataModelVisitor() override = default;
    bool AcceptVisitorVisitor(EshVisitorVisitor& dispatcher) override { return dispatcher.VisitVisitor(*this); }
    virtual bool Visit(EshAlignRule& r);
    virtual bool Visit(EshArcRule& r);
    virtual bool Visit(EshBitmapBlip& r);
    virtual bool Visit(EshDibBlip& r);
    virtual bool Visit(EshMetafileBlip& r);
    virtual bool Visit(EshBSE& r);
    virtual bool Visit(EshCalloutRule& r);
    virtual bool Visit(EshColorMRU& r);
    virtual bool Visit(EshConnectorRule& r);
    virtual bool Visit(EshDeletedPspl& r);
    virtual bool Visit(EshDg& r);
    virtual bool Visit(EshDgg& r);
    virtual bool Visit(EshOpt& r);
    virtual bool Visit(EshRectAtom& r);
    virtual bool Visit(EshRegroupItems& r);
    virtual bool Visit(EshSelection& r);
    virtual bool Visit(EshSp& r);
    virtual bool Visit(EshSplitMenuColors& r);
    virtual bool Visit(EshRawAtom& r);
    virtual bool Visit(EshQuickTimeData& r);
};

// Sees the background, groups, the patriarch, shapes and the shape defaults as
// themselves; every other visitor sees them only through VisitObject.
class EshSemanticVisitor : public EshDataModelVisitor {
public:
    ~EshSemanticVisitor() override = default;
    bool AcceptVisitorVisitor(EshVisitorVisitor& dispatcher) override { return dispatcher.VisitVisitor(*this); }
    virtual bool VisitBackground(EshBackground& o);
    virtual bool VisitGroup(EshGroup& o);
    virtual bool VisitPatriarch(EshPatriarch& o);
    virtual bool VisitShape(EshShape& o);
    virtual bool VisitShapeDefaults(EshShapeDefaults& o);
};

// Base of the format-specific visitors, which append visits of their own records.
class EshClientDataModelVisitor : public EshDataModelVisitor {
public:
    ~EshClientDataModelVisitor() override = default;
    bool AcceptVisitorVisitor(EshVisitorVisitor& dispatcher) override { return dispatcher.VisitVisitor(*this); }
};

namespace esh_dispatch {

// The plain visitor's view: atoms, containers, everything else.
inline bool Plain(EshVisitor& v, EshAtom& o) { return v.VisitAtom(o); }
inline bool Plain(EshVisitor& v, EshContainer& o) { return v.VisitContainer(o); }
inline bool Plain(EshVisitor& v, EshObject& o) { return v.VisitObject(o); }

inline bool Semantic(EshSemanticVisitor& v, EshBackground& o) { return v.VisitBackground(o); }
inline bool Semantic(EshSemanticVisitor& v, EshGroup& o) { return v.VisitGroup(o); }
inline bool Semantic(EshSemanticVisitor& v, EshPatriarch& o) { return v.VisitPatriarch(o); }
inline bool Semantic(EshSemanticVisitor& v, EshShape& o) { return v.VisitShape(o); }
inline bool Semantic(EshSemanticVisitor& v, EshShapeDefaults& o) { return v.VisitShapeDefaults(o); }

// A record class of the shared list gets its own visit; anything else the plain view.
template <class T>
bool DataModel(EshDataModelVisitor& v, T& o) {
    if constexpr (requires { v.Visit(o); }) {
        return v.Visit(o);
    } else {
        return Plain(v, o);
    }
}

template <class T>
bool SemanticEntry(EshSemanticVisitor& v, T& o) {
    if constexpr (requires { Semantic(v, o); }) {
        return Semantic(v, o);
    } else if constexpr (requires { v.Visit(o); }) {
        return v.Visit(o);
    } else {
        // Semantic objects are not records: a data-model visitor sees them as objects.
        return Plain(v, o);
    }
}

template <class T>
bool DataModelEntry(EshDataModelVisitor& v, T& o) {
    if constexpr (requires(EshSemanticVisitor& s) { Semantic(s, o); }) {
        return Plain(v, o);
    } else {
        return DataModel(v, o);
    }
}

}  // namespace esh_dispatch

// The Accept of a shared class T: `return visitObject<T>(*this, visitor);`.
template <class T>
class visitObject {
public:
    class VisitorVisitor : public EshVisitorVisitor {
    public:
        explicit VisitorVisitor(T& object) : m_object(object) {}
        bool VisitVisitor(EshVisitor& v) override { return esh_dispatch::Plain(v, m_object); }
        bool VisitVisitor(EshDataModelVisitor& v) override { return esh_dispatch::DataModelEntry(v, m_object); }
        bool VisitVisitor(EshSemanticVisitor& v) override { return esh_dispatch::SemanticEntry(v, m_object); }
        bool VisitVisitor(EshClientDataModelVisitor& v) override {
            return esh_dispatch::DataModelEntry(static_cast<EshDataModelVisitor&>(v), m_object);
        }

    private:
        T& m_object;
    };

    visitObject(T& object, EshVisitor& visitor) {
        VisitorVisitor dispatcher(object);
        m_result = visitor.AcceptVisitorVisitor(dispatcher);
    }
    operator bool() const { return m_result; }

private:
    bool m_result;
};

// The Accept of a client record class T of one format whose data-model visitor is
// V: a client visitor is taken to be a V (one format's client visitors are only
// applied to that format's records) and its Visit(T&) runs; others see an atom.
template <class V>
struct MaybeClientSpecificVisitor {
    template <class T>
    class visitObject {
    public:
        class VisitorVisitor : public EshVisitorVisitor {
        public:
            explicit VisitorVisitor(T& object) : m_object(object) {}
            bool VisitVisitor(EshVisitor& v) override { return esh_dispatch::Plain(v, m_object); }
            bool VisitVisitor(EshDataModelVisitor& v) override { return esh_dispatch::Plain(v, m_object); }
            bool VisitVisitor(EshSemanticVisitor& v) override { return esh_dispatch::Plain(v, m_object); }
            bool VisitVisitor(EshClientDataModelVisitor& v) override {
                return static_cast<V&>(v).Visit(m_object);
            }

        private:
            T& m_object;
        };

        visitObject(T& object, EshVisitor& visitor) {
            VisitorVisitor dispatcher(object);
            m_result = visitor.AcceptVisitorVisitor(dispatcher);
        }
        operator bool() const { return m_result; }

    private:
        bool m_result;
    };
};
