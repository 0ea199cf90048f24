// The record factory against its own table: every listed number gives its class
// (or, for a class the model does not hold yet, a generic record), headers stay as
// read, and unlisted numbers, negative ones included, give generic records.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>

#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "XlSlotNamingVisitor.h"

namespace {
std::string ClassOf(const XlRecord& r) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(r).name(), nullptr, nullptr, &status);
    std::string out = status == 0 ? name : typeid(r).name();
    std::free(name);
    return out;
}

struct Entry {
    std::string stream;
    uint16_t number;
    std::string cls;
};

std::vector<Entry> Table() {
    std::ifstream in("../data/xls/record-numbers.txt");
    std::vector<Entry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        Entry e;
        std::string hex;
        f >> e.stream >> hex >> e.cls;
        e.number = uint16_t(std::stoul(hex, nullptr, 16));
        out.push_back(e);
    }
    return out;
}

// The classes the factory leaves generic until the model holds them, read from
// the generated file's own list.
std::set<std::string> NotYetHeld() {
    std::ifstream in("../RXF_Excel/src/XlObjectModel/XlRecordFactory.cpp");
    std::set<std::string> out;
    std::string line;
    bool inList = false;
    while (std::getline(in, line)) {
        if (line.find("Not yet held by the model") != std::string::npos) {
            inList = true;
            continue;
        }
        if (!inList) continue;
        if (line.rfind("//", 0) != 0) break;
        std::istringstream f(line.substr(2));
        std::string name;
        while (f >> name) out.insert(name);
    }
    return out;
}
}  // namespace

TEST(XlRecordFactory, EveryListedNumberGivesItsClassWithTheHeaderAsRead) {
    const auto table = Table();
    ASSERT_EQ(table.size(), 192u + 24u);
    const auto missing = NotYetHeld();
    std::set<std::string> workbookClasses;
    size_t held = 0;
    for (const Entry& e : table) {
        SCOPED_TRACE(e.cls);
        const XlHeader header(e.number, 1234, 8);
        std::unique_ptr<XlRecord> r(e.stream == "workbook" ? createRecordForHeader(header)
                                                           : createRecordForStream(header, kXlRevisionLogStream));
        ASSERT_NE(r, nullptr);
        if (e.stream == "workbook") workbookClasses.insert(e.cls);
        if (missing.count(e.cls)) {
            EXPECT_EQ(ClassOf(*r), "XlGenericRecord");
            continue;
        }
        ++held;
        EXPECT_EQ(ClassOf(*r), e.cls);
        // Accept reaches the visitor operation of the record's own class.
        XlSlotNamingVisitor v;
        r->Accept(v);
        if (e.cls != "XlPane") EXPECT_EQ(v.visited, e.cls);
        EXPECT_EQ(r->RecordNumber(), e.number);
        EXPECT_EQ(r->Length(), 1234);
        EXPECT_EQ(r->Version(), 8);
    }
    EXPECT_EQ(workbookClasses.size(), 180u);
    EXPECT_EQ(held, table.size());  // every class is held
}

TEST(XlRecordFactory, OldNumbersShareTheClassAndUnknownNumbersAreGeneric) {
    struct Case {
        uint16_t number;
        const char* cls;
    } cases[] = {
        {0x0208, "XlRow"},         {0x0004, "XlLabel"},     {0x0204, "XlLabel"},   {0x0006, "XlFormula"},
        {0x0406, "XlFormula"},     {0x0031, "XlFont"},      {0x0231, "XlFont"},    {0x00E0, "XlXf"},
        {0x0443, "XlXf"},          {0x0009, "XlBof"},       {0x0209, "XlBof"},     {0x0409, "XlBof"},
        {0x0809, "XlBof"},         {0x0025, "XlDefaultRowHeight"}, {0x0225, "XlDefaultRowHeight"},
        {0x00E5, "XlMerge"},       {0x0008, "XlGenericRecord"}, {0x0000, "XlGenericRecord"},
        {0x9000, "XlGenericRecord"}, {0xFFFF, "XlGenericRecord"}, {0x0139, "XlGenericRecord"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::unique_ptr<XlRecord> r(createRecordForHeader(XlHeader(c.number, 6, 9)));
        EXPECT_EQ(ClassOf(*r), c.cls);
        std::unique_ptr<XlRecord> same(createRecordForStream(XlHeader(c.number, 6, 9), 1));
        EXPECT_EQ(ClassOf(*same), c.cls);
    }
    std::unique_ptr<XlRecord> generic(createRecordForHeader(XlHeader(0x0008, 3, 9)));
    auto* g = dynamic_cast<XlGenericRecord*>(generic.get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->RecordNumber(), 0);
    EXPECT_EQ(g->FileRecordNumber(), 0x0008);
    // In the revision log 0x001C is a revision note, not a sheet note; the rest
    // of that stream is generic until the revision records are held.
    std::unique_ptr<XlRecord> sheetRow(createRecordForStream(XlHeader(0x0208, 16, 9), kXlRevisionLogStream));
    EXPECT_NE(ClassOf(*sheetRow), "XlRow");
}
