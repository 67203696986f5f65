#!/usr/bin/env python3
"""Derives the age test vectors of age_format_test.cpp straight from the
format's definition (age-encryption.org/v1, scrypt stanza), with the
primitives of python3-cryptography: run it to see where the numbers come from."""
import base64
import hashlib

from cryptography.hazmat.primitives import hashes, hmac
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.kdf.scrypt import Scrypt

PASSPHRASE = b"correct horse"
SALT = bytes(range(0x00, 0x10))
FILE_KEY = bytes(range(0x10, 0x20))
NONCE = bytes(range(0x20, 0x30))
WORK_FACTOR = 10
CHUNK = 64 * 1024


def b64(data):
    return base64.b64encode(data).decode().rstrip("=")


def hkdf(ikm, salt, info):
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=salt, info=info).derive(ikm)


def encrypt(plain):
    wrap_key = Scrypt(salt=b"age-encryption.org/v1/scrypt" + SALT, length=32,
                      n=2**WORK_FACTOR, r=8, p=1).derive(PASSPHRASE)
    body = ChaCha20Poly1305(wrap_key).encrypt(bytes(12), FILE_KEY, None)
    header = ("age-encryption.org/v1\n-> scrypt %s %d\n%s\n---" %
              (b64(SALT), WORK_FACTOR, b64(body))).encode()
    mac = hmac.HMAC(hkdf(FILE_KEY, b"", b"header"), hashes.SHA256())
    mac.update(header)
    header += b" " + b64(mac.finalize()).encode() + b"\n"
    payload = ChaCha20Poly1305(hkdf(FILE_KEY, NONCE, b"payload"))
    chunks = [plain[i:i + CHUNK] for i in range(0, len(plain), CHUNK)] or [b""]
    out = header + NONCE
    for counter, chunk in enumerate(chunks):
        last = counter == len(chunks) - 1
        nonce = counter.to_bytes(11, "big") + (b"\x01" if last else b"\x00")
        out += payload.encrypt(nonce, chunk, None)
    return header, out


def plain_of(size):
    return bytes((i * 7 + i // 251) & 0xFF for i in range(size))


if __name__ == "__main__":
    header, _ = encrypt(b"")
    print("header:", repr(header.decode()))
    for size in (0, 100, CHUNK, CHUNK + 1, 2 * CHUNK + 5):
        _, whole = encrypt(plain_of(size))
        print(size, len(whole), hashlib.sha256(whole).hexdigest())
