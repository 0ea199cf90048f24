#!/usr/bin/python3
# Expected digests of the decrypted streams of the RC4-protected fixtures, made
# with msoffcrypto-tool (Debian's python3-msoffcrypto-tool) and olefile; the
# decrypting-read tests compare their own output with decrypt_peer.txt.
# Usage: /usr/bin/python3 decrypt_peer.py > decrypt_peer.txt (run from tests/).
import hashlib
import io
import sys

import msoffcrypto
import olefile

FILES = [
    ("enc_word_tables.doc", "Lumora1"),
    ("enc_word_tables.dot", "Lumora1"),
    ("enc_word_tables_15char.doc", "Fifteen-chars15"),
    ("enc_capi_word_tables.doc", "Lumora1"),
    ("enc_capi_word_styles.doc", "pässwörd€"),
    ("enc_sheet_formulas.xls", "Lumora1"),
    ("enc_sheet_formulas_unicodepw.xls", "pässwörd€"),
    ("enc_capi_sheet_formulas.xls", "Lumora1"),
]

print("# file;stream;first byte compared;sha1 of the decrypted bytes from there to the end")
for name, password in FILES:
    with open("fixtures/encrypted/" + name, "rb") as f:
        office = msoffcrypto.OfficeFile(f)
        office.load_key(password=password)
        out = io.BytesIO()
        office.decrypt(out)
    out.seek(0)
    ole = olefile.OleFileIO(out)
    if name.endswith(".xls"):
        parts = [("Workbook", 0)]
    else:
        parts = [("WordDocument", 68), ("1Table", 0)]
    for stream, first in parts:
        data = ole.openstream(stream).read()
        print("%s;%s;%d;%s" % (name, stream, first, hashlib.sha1(data[first:]).hexdigest()))
