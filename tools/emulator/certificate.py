"""The emulator's self-signed certificate, which clients also load as their trust anchor."""

import fcntl
import os
import subprocess

CERT_NAME = "cert.pem"
KEY_NAME = "key.pem"

# CA:TRUE lets the one certificate be both the server's and the client's CA file;
# the key usages cover both roles so GnuTLS and OpenSSL accept it either way.
_EXTENSIONS = (
    "subjectAltName=IP:127.0.0.1,IP:127.0.0.2,DNS:localhost",
    "basicConstraints=critical,CA:TRUE",
    "keyUsage=critical,digitalSignature,keyCertSign",
    "extendedKeyUsage=serverAuth",
    "subjectKeyIdentifier=hash",
)

# A certificate this close to expiry is replaced so a long test run cannot outlive it.
_MIN_REMAINING_SECONDS = 24 * 3600


def _openssl(*args):
    try:
        return subprocess.run(
            ["openssl", *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True
        )
    except FileNotFoundError:
        raise RuntimeError("the openssl command is needed to make the certificate") from None


def _still_valid(cert_path):
    check = _openssl("x509", "-noout", "-checkend", str(_MIN_REMAINING_SECONDS), "-in", cert_path)
    return check.returncode == 0


def ensure(state_dir):
    """Returns (cert_path, key_path), generating them unless a usable pair is there."""
    cert_path = os.path.join(state_dir, CERT_NAME)
    key_path = os.path.join(state_dir, KEY_NAME)
    # Emulators started together on one state dir must not write the pair at the same
    # time; locking the directory itself leaves no lock file behind.
    dir_fd = os.open(state_dir, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(dir_fd, fcntl.LOCK_EX)
        if not (os.path.exists(cert_path) and os.path.exists(key_path) and _still_valid(cert_path)):
            _generate(cert_path, key_path)
    finally:
        os.close(dir_fd)
    return cert_path, key_path


def _generate(cert_path, key_path):
    args = [
        "req", "-x509", "-config", os.devnull, "-nodes",
        "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
        "-days", "30", "-subj", "/CN=Parlevo emulator",
        "-keyout", key_path, "-out", cert_path,
    ]
    for extension in _EXTENSIONS:
        args += ["-addext", extension]
    result = _openssl(*args)
    if result.returncode != 0:
        raise RuntimeError(f"openssl could not make the certificate: {result.stderr.strip()}")
