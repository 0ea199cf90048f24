// Document properties of the binary documents: the summary, the hyperlink base
// and list, and the user-defined properties, read from and written to a compound file's property sets.
#pragma once

#include <cstdint>
#include <vector>

#include "base/cfb/SsrwPropSetClasses.h"
#include "base/core/ChAutoPointable.h"
#include "base/core/ChCodePage.h"
#include "base/core/ChVector.h"
#include "base/core/CsString.h"
#include "base/oc/OcBinaryData.h"
#include "base/oc/OcText.h"

class SsrwOORootStorage;

class OcHyperlink : public ChAutoPointable {
public:
    int32_t hash = 0;
    int32_t application = 0;
    int32_t officeObject = 0;
    int32_t info = 0;
    CsString address;
    CsString subAddress;
};

class OcSummary : public ChAutoPointable {
public:
    OcSummary() : hyperlinks(10) {}
    OcSummary(const OcSummary&) = delete;
    OcSummary& operator=(const OcSummary&) = delete;
    ~OcSummary() override;

    OcText title, subject, author, keywords, comments, templateName, lastAuthor, revNum, appName;
    OcText hyperlinkBase;
    OcText category, presFormat, manager, company;
    ChFileTime editTime, lastPrinted, created, lastSaved;
    OcBinaryData thumbnail;  // clipboard format word, then the clipboard data
    bool scale = false;
    bool linksDirty = false;
    ChVector<OcHyperlink*> hyperlinks;  // owned
};

class OcCustomProperty : public ChAutoPointable {
public:
    OcCustomProperty() = default;
    OcCustomProperty(const OcCustomProperty&) = delete;
    OcCustomProperty& operator=(const OcCustomProperty&) = delete;
    ~OcCustomProperty() override;

    char* name = nullptr;  // owned (new[]), NUL-terminated 8-bit; null when none
    SsrwOOPropValue value;
};

class OcCustomPropertyList : public ChAutoPointable {
public:
    OcCustomPropertyList() = default;
    OcCustomPropertyList(const OcCustomPropertyList&) = delete;
    OcCustomPropertyList& operator=(const OcCustomPropertyList&) = delete;
    ~OcCustomPropertyList() override;

    uint16_t codePage = 0;
    ChVector<OcCustomProperty*> properties;  // owned
};

// What the record readers' ReadSummary and ReadCustomProperties do. The
// hyperlink list and the user-defined properties come from the child storage
// propertyStorage names when the root has one, otherwise from the root.
void OcReadSummary(SsrwOORootStorage& root, const char16_t* propertyStorage, OcSummary& summary);
void OcReadCustomProperties(SsrwOORootStorage& root, const char16_t* propertyStorage, OcCustomPropertyList& list);
// What the record writers' WriteSummary and WriteCustomProperties do, into the output root.
void OcWriteSummary(SsrwOORootStorage& root, const OcSummary& summary);
void OcWriteCustomProperties(SsrwOORootStorage& root, const OcCustomPropertyList& list);

// The hyperlink list's blob: reads as many whole hyperlinks as the bytes hold.
void OcParseHyperlinks(const uint8_t* bytes, uint32_t size, ChVector<OcHyperlink*>& out);
// The blob written for a hyperlink list, without the blob's own size word.
void OcLayOutHyperlinks(const ChVector<OcHyperlink*>& links, std::vector<uint8_t>& out);
