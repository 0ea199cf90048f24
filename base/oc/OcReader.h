// The format-neutral reading and writing interfaces that the filters call, and
// the mark a reader hands out to come back to a position later.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChVector.h"
#include "base/oc/OcEshServices.h"

class EshObject;
class OcSummary;
class OcCustomPropertyList;
class OcMsoEnvelope;
namespace OcMacros {
class OcStorage;
}

// A reading position; the Word, Excel and PowerPoint marks derive from it.
class OcMark : public ChAutoPointable {
public:
    OcEshMarkPayload esh;
};

class OcReader {
public:
    virtual ~OcReader() = default;
    virtual void Open(void* engineFile) = 0;
    virtual void Close() = 0;
    virtual void ReadSummary(OcSummary* summary) = 0;
    // A format-specific document record.
    virtual void ReadDocumentRecord(void* record) {}
    virtual void ReadCustomProperties(OcCustomPropertyList* properties) = 0;
    virtual void FormatHook(void* argument) = 0;
    virtual void ReadMacros(OcMacros::OcStorage** holder) = 0;
    virtual void ReadMsoEnvelope(OcMsoEnvelope* envelope) = 0;
    virtual OcMark* CreateMark() = 0;
    virtual void GetMark(OcMark* mark) = 0;
    virtual void SetMark(OcMark* mark) = 0;
    virtual void PositionAtChild(EshObject* record, int32_t index) = 0;
    virtual void ResetToChild(EshObject* record, int32_t index) = 0;
    virtual void ReadDrawingRoot(OcEshRoot* root) = 0;
    virtual void ReadDrawingObject(EshObject* object) = 0;
    virtual void* GetTarget() { return target; }
    virtual void SetTarget(void* t) { target = t; }

    // The object the reader fills.
    void* target = nullptr;
};

class OcWriter {
public:
    virtual void WriteSummary(OcSummary* summary) = 0;
    virtual void WriteDocumentRecord(void* record) = 0;
    virtual void WriteCustomProperties(OcCustomPropertyList* properties) = 0;
    virtual void WriteMacros(OcMacros::OcStorage* holder) = 0;
    virtual void FormatHook(void* argument) = 0;
    virtual void WriteMsoEnvelope(OcMsoEnvelope* envelope) = 0;
    virtual void WriteDrawingObject(EshObject* object) = 0;

protected:
    ~OcWriter() = default;
};
