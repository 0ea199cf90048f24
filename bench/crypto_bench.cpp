// The write-protection hash (50000 salted SHA-1 rounds, once per password
// attempt) against OpenSSL's SHA-1 running the same rounds, plus the RC4 block
// work of a 512-byte block.
#include <benchmark/benchmark.h>
#include <openssl/sha.h>

#include <cstring>
#include <string>

#include "base/core/ChByteOrder.h"
#include "base/crypto/PasswordVerifier.h"
#include "base/crypto/Rc4.h"

namespace {

const std::u16string kPassword = u"Lumora1";
const std::u16string kSaltText = u"ZmVkY2JhOTg3NjU0MzIxMA==";

void BM_WriteProtectionHash(benchmark::State& state) {
    char16_t hash[kWriteProtectionHashChars];
    for (auto _ : state) {
        ComputeWriteProtectionHash(kPassword.data(), kPassword.size(), kSaltText.data(), kSaltText.size(), hash);
        benchmark::DoNotOptimize(hash);
    }
}
BENCHMARK(BM_WriteProtectionHash)->Unit(benchmark::kMillisecond);

// The same 50000 rounds over OpenSSL's one-shot SHA-1 (salt decoding and the
// Base64 of the result are negligible and left out).
void BM_OpenSslSha1Rounds(benchmark::State& state) {
    uint8_t message[SHA_DIGEST_LENGTH + 4];
    for (auto _ : state) {
        uint8_t seed[16 + 14] = "fedcba9876543210";
        for (size_t k = 0; k < kPassword.size(); ++k)
            ChWriteUInt16LE(static_cast<uint16_t>(kPassword[k]), seed + 16 + 2 * k);
        SHA1(seed, sizeof seed, message);
        for (uint32_t i = 0; i < 50000; ++i) {
            ChWriteUInt32LE(i, message + SHA_DIGEST_LENGTH);
            SHA1(message, sizeof message, message);
        }
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_OpenSslSha1Rounds)->Unit(benchmark::kMillisecond);

// One block of a decrypting stream read: block key, RC4 set-up, 512 key-stream bytes.
void BM_Rc4Block(benchmark::State& state) {
    const uint32_t variant = static_cast<uint32_t>(state.range(0));
    uint8_t material[kRc4KeyMaterialSize] = {1, 2, 3, 4, 5};
    uint8_t block[512];
    uint32_t number = 0;
    for (auto _ : state) {
        uint8_t key[kRc4BlockKeySize];
        Rc4BlockKey(material, number++, variant, key);
        Rc4State rc4;
        Rc4Init(&rc4, key, sizeof key);
        std::memset(block, 0, sizeof block);
        Rc4Crypt(&rc4, block, sizeof block);
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * sizeof block);
}
BENCHMARK(BM_Rc4Block)->Arg(0)->Arg(kRc4VariantSha1);

}  // namespace
