#!/usr/bin/env python3
"""Prints a .reg file that adds a PEM certificate to the local machine's trusted root store, as
Windows keeps it in the registry (a serialized certificate under its SHA-1 thumbprint).

    root_cert_reg.py CERT_PEM > root.reg
"""

import base64
import hashlib
import re
import struct
import sys

CERT_CERT_PROP_ID = 32


def main():
    pem = open(sys.argv[1]).read()
    body = re.search(r"-----BEGIN CERTIFICATE-----(.*?)-----END CERTIFICATE-----", pem, re.S).group(1)
    der = base64.b64decode("".join(body.split()))
    blob = struct.pack("<III", CERT_CERT_PROP_ID, 1, len(der)) + der
    print("Windows Registry Editor Version 5.00\n")
    print("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]"
          % hashlib.sha1(der).hexdigest().upper())
    print('"Blob"=hex:%s\n' % ",".join("%02x" % b for b in blob))


if __name__ == "__main__":
    main()
