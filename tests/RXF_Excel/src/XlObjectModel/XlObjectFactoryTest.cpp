// The object factory against its own table: every type gives its class (null for
// a class the model does not hold yet), the colour table and cell row come
// completed, and unknown types give null with one error entry in the log.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "base/core/ChLog.h"
#include "tests/base/cfb/CfbTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {
std::string ClassOf(const XlObject& o) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(o).name(), nullptr, nullptr, &status);
    std::string out = status == 0 ? name : typeid(o).name();
    std::free(name);
    return out;
}

std::string Whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(XlObjectFactory, EveryTypeGivesItsClass) {
    const std::string generated = Whole("../RXF_Excel/src/XlObjectModel/XlObjectFactory.cpp");
    const size_t listAt = generated.find("Not yet held by the model");
    // Once the model holds every class the list is gone.
    const std::string missing =
        listAt == std::string::npos ? std::string() : generated.substr(listAt, generated.find("XlObject*", listAt) - listAt);
    std::istringstream table(Whole("../data/xls/object-types.txt"));
    std::string line;
    XlObjectFactory factory;
    int held = 0, rows = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        uint32_t type;
        std::string cls;
        f >> type >> cls;
        ++rows;
        std::unique_ptr<XlObject> o(factory.CreateObject(type));
        if (missing.find(" " + cls) != std::string::npos &&
            (missing.find(" " + cls + " ") != std::string::npos || missing.find(" " + cls + "\n") != std::string::npos)) {
            EXPECT_EQ(o, nullptr) << cls;
            continue;
        }
        ASSERT_NE(o, nullptr) << cls;
        EXPECT_EQ(ClassOf(*o), cls);
        ++held;
    }
    EXPECT_EQ(rows, 57);
    EXPECT_GE(held, 40);
}

TEST(XlObjectFactory, CompletedObjects) {
    XlObjectFactory factory;
    std::unique_ptr<XlObject> colours(factory.CreateObject(XlObjectType::ColorTable));
    auto* table = dynamic_cast<XlColorTable*>(colours.get());
    ASSERT_NE(table, nullptr);
    const uint32_t expected[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(uint32_t(table->GetColor(i)), expected[i]) << i;
    std::unique_ptr<XlObject> row(factory.CreateObject(XlObjectType::CellRow));
    ASSERT_NE(dynamic_cast<XlCellRow*>(row.get()), nullptr);
    EXPECT_NE(static_cast<XlCellRow*>(row.get())->Properties(), nullptr);
}

TEST(XlObjectFactory, UnknownTypesGiveNullAndOneLogEntryEach) {
    cfbtest::InstallDefaultFileOps();
    TempFolder dir;
    const std::string path = dir / "engine.log";
    ASSERT_TRUE(ChLogOpen(path.c_str()));
    XlObjectFactory factory;
    EXPECT_EQ(factory.CreateObject(51), nullptr);
    EXPECT_EQ(factory.CreateObject(58), nullptr);
    ChLogClose();
    const std::string log = Whole(path);
    size_t entries = 0;
    for (size_t p = log.find("Unknown object type passed to XlObjectFactory"); p != std::string::npos;
         p = log.find("Unknown object type passed to XlObjectFactory", p + 1))
        ++entries;
    EXPECT_EQ(entries, 2u);
}
