// MD5 finishes of the password routines over the shared MD5 context.
#include "base/crypto/Md5Digest.h"

#include "base/core/ChByteOrder.h"
#include "base/crypto/CryptoWipe.h"

Md5Digest Md5Final(Md5Context* context, const uint8_t* bytes, size_t n) {
    if (bytes && n) Md5Update(context, bytes, n);
    Md5Digest digest;
    Md5Final(digest.data(), context);
    Md5Init(context);
    return digest;
}

Md5Digest Md5FinishPadded(Md5Context* context, const uint8_t* bytes, size_t n) {
    if (bytes && n) Md5Update(context, bytes, n);
    Md5Digest digest;
    for (int i = 0; i < 4; ++i) ChWriteUInt32LE(context->state[i], digest.data() + 4 * i);
    CryptoWipe(context, sizeof *context);
    Md5Init(context);
    return digest;
}
