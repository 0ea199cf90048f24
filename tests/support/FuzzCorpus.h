// Replays a fuzz target's seed corpus (fuzz/corpus/<name>/, with every minimised
// crash added to it) through the target's entry in the ordinary test run, so each
// seed runs under the sanitizers of the test build.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fuzzcorpus {

using Entry = int (*)(const uint8_t* data, size_t size);

// Runs every file of the corpus, in name order, through entry, which must answer
// 0 for each; answers how many seeds ran.
inline size_t Replay(const std::string& name, Entry entry) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus" / name;
    if (!fs::is_directory(dir)) {
        ADD_FAILURE() << "no seed corpus at " << dir;
        return 0;
    }
    std::vector<fs::path> seeds;
    for (const auto& item : fs::directory_iterator(dir))
        if (item.is_regular_file()) seeds.push_back(item.path());
    std::sort(seeds.begin(), seeds.end());
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(seed.filename().string());
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
    }
    return seeds.size();
}

}  // namespace fuzzcorpus
