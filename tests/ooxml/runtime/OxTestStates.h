// Reader states for the runtime's tests: a state that records every event it
// receives as text and reads (or skips) its children, and helpers to parse text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ooxml/runtime/OxNameHash.h"
#include "ooxml/runtime/OxParsingState.h"
#include "ooxml/runtime/OxXmlBaseParser.h"

namespace oxtest {

using namespace VRN::OfficeOpenXML;

inline std::string Narrow(const lmstring& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

inline std::string NameText(const QualifiedNameHash& q) {
    std::string local = Narrow(NameForHash(q.local));
    std::string prefix = q.prefix == kEmptyNameHash ? "" : Narrow(NameForHash(q.prefix)) + ":";
    return prefix + local;
}

// Shared log of a parse; records are "start name a=v ...", "text ...", "end name",
// "delete name".
struct Log {
    std::vector<std::string> events;
};

// Reads every child with a RecordingState of its own, except children whose local
// name is `skip`, which get a SkipState.
class RecordingState : public ParsingState {
public:
    RecordingState(ParsingState* parent, Log* log, std::string skip = "skip")
        : ParsingState(parent), log(log), skip(std::move(skip)) {}
    ~RecordingState() override { log->events.push_back("delete " + name); }

    void Start(const QualifiedNameHash& n, const AttributeList& attributes) override {
        name = NameText(n);
        std::string line = "start " + name;
        for (const Attribute& a : attributes) line += " " + NameText(a.first) + "=" + Narrow(a.second);
        log->events.push_back(line);
    }
    void OnChildElement(const QualifiedNameHash& n, const AttributeList& attributes) override {
        if (Narrow(NameForHash(n.local)) == skip) {
            PushSkipState(this);
            return;
        }
        auto* child = new RecordingState(this, log, skip);
        child->Start(n, attributes);
    }
    void End(const QualifiedNameHash&) override {
        log->events.push_back("end " + name);
        delete this;
    }
    void Characters(const lmstring& text) override { log->events.push_back("text " + Narrow(text)); }

    std::string name = "#root";

private:
    Log* log;
    std::string skip;
};

// A root that skips whatever it is given: the cheapest full parse.
class SkipRoot : public ParsingState {
public:
    SkipRoot() : ParsingState(nullptr) {}
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash&, const AttributeList&) override { PushSkipState(this); }
    void End(const QualifiedNameHash&) override { delete this; }
    void Characters(const lmstring&) override {}
};

}  // namespace oxtest
