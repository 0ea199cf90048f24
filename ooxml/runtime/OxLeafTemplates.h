// Leaf elements of the bindings: reader states for elements whose value is their
// text or their "val" attribute, the functors that hand the converted value to the
// parent's builder, and the writers of such elements.
#pragma once

#include <cstdint>
#include <utility>

#include "ooxml/runtime/OxParsingState.h"
#include "ooxml/runtime/OxValueConverters.h"
#include "ooxml/runtime/OxValueRecords.h"
#include "ooxml/runtime/OxWritingState.h"

namespace VRN::OfficeOpenXML {

constexpr uint32_t kValAttributeHash = 0x9CC34F99u;

template <class T>
class ST_FunctorBase {
public:
    virtual ~ST_FunctorBase() = default;
    virtual void operator()(const T& value) = 0;
};

// Calls a builder operation with the value and the alternate-content data.
template <class B, class T>
class PS_FunctorHelper : public ST_FunctorBase<T> {
public:
    using Operation = void (B::*)(const AlternateContentValue<T>&);
    PS_FunctorHelper(Operation op, B* target, AlternateContentData data)
        : operation(op), builder(target), alternateContent(std::move(data)) {}

    void operator()(const T& value) override {
        AlternateContentValue<T> record{value, alternateContent};
        (builder->*operation)(record);
    }

private:
    Operation operation;
    B* builder;  // the parent's builder, not owned
    AlternateContentData alternateContent;
};

// Collects the element's text and delivers it once, converted, at its end tag.
template <class C, class F>
class TextOnlyLeaf_State : public ParsingState {
public:
    TextOnlyLeaf_State(ParsingState* parent, F* f) : ParsingState(parent), functor(f) {}
    ~TextOnlyLeaf_State() override { delete functor; }

    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash&, const AttributeList&) override { PushSkipState(this); }
    void End(const QualifiedNameHash&) override {
        F* f = functor;
        try {
            (*f)(C::FromString(text));
        } catch (...) {
            delete this;
            throw;
        }
        delete this;
    }
    void Characters(const lmstring& chunk) override { text += chunk; }

private:
    lmstring text;
    F* functor;
};

// Delivers the first "val" attribute (any namespace), or the default when the
// state has one, at its start tag.
template <class C, class F>
class ValAttributedLeaf_State : public ParsingState {
public:
    ValAttributedLeaf_State(ParsingState* parent, F* f, bool withDefault = false, lmstring defaultValue = lmstring())
        : ParsingState(parent), functor(f), hasDefault(withDefault), defaultText(std::move(defaultValue)) {}
    ~ValAttributedLeaf_State() override { delete functor; }

    void Start(const QualifiedNameHash&, const AttributeList& attributes) override {
        for (const Attribute& a : attributes) {
            if (a.first.local == kValAttributeHash) {
                (*functor)(C::FromString(a.second));
                return;
            }
        }
        if (hasDefault) (*functor)(C::FromString(defaultText));
    }
    void OnChildElement(const QualifiedNameHash&, const AttributeList&) override { PushSkipState(this); }
    void End(const QualifiedNameHash&) override { delete this; }
    void Characters(const lmstring&) override {}

private:
    F* functor;
    bool hasDefault;
    lmstring defaultText;
};

// Writes the value as the element's text; the element is written even when empty.
template <class T, class C>
class TextOnlyLeaf_Writer : public WritingStateBase {
public:
    TextOnlyLeaf_Writer(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash, const T& v)
        : WritingStateBase(parent, parentPrefixHash, parentLocalHash), value(v) {}

    // Moves the writer under another parent (writing inside mc:Fallback).
    void SetParent(WritingStateBase* writer, uint32_t prefixHash, uint32_t localHash) {
        parent = writer;
        parentPrefixHash = prefixHash;
        parentLocalHash = localHash;
    }
    bool ForceWrite() override { return true; }
    const NamespaceDeclaration* NamespaceDeclarations() override { return nullptr; }
    void WriteElement(ExtendedSyOutputHandler& output, uint32_t p, uint32_t l) override {
        WriteText(output, p, l, C::ToString(value));
    }

private:
    const T& value;
};

// Writes the value as the attribute "val", under the schema's "val" prefix.
template <class T, class C>
class ValAttributedLeaf_Writer : public WritingStateBase {
public:
    ValAttributedLeaf_Writer(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash,
                             uint32_t valPrefix, const T& v)
        : WritingStateBase(parent, parentPrefixHash, parentLocalHash), valPrefixHash(valPrefix), value(v) {}

    void SetParent(WritingStateBase* writer, uint32_t prefixHash, uint32_t localHash) {
        parent = writer;
        parentPrefixHash = prefixHash;
        parentLocalHash = localHash;
    }
    bool ForceWrite() override { return true; }
    const NamespaceDeclaration* NamespaceDeclarations() override { return nullptr; }
    void WriteElement(ExtendedSyOutputHandler& output, uint32_t p, uint32_t l) override {
        WriteValAttribute(output, p, l, valPrefixHash, C::ToString(value));
    }

private:
    uint32_t valPrefixHash;
    const T& value;
};

}  // namespace VRN::OfficeOpenXML
