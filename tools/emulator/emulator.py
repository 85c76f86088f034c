#!/usr/bin/python3
"""Stands in for the Facebook and Twitter web services on loopback, for tests and the demo."""

import argparse
import ipaddress
import os
import shutil
import signal
import sys
import tempfile

import certificate
from server import Emulator

LOOPBACK = ipaddress.ip_network("127.0.0.0/8")


def _addresses(text):
    addresses = [a.strip() for a in text.split(",") if a.strip()]
    if not addresses:
        raise argparse.ArgumentTypeError("no addresses given")
    for address in addresses:
        try:
            ip = ipaddress.ip_address(address)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{address} is not an IP address") from None
        if ip.version != 4 or ip not in LOOPBACK:
            raise argparse.ArgumentTypeError(f"{address} is not a loopback address (127.0.0.0/8)")
    return list(dict.fromkeys(addresses))


def _port(text):
    port = int(text)
    if not 0 <= port <= 65535:
        raise argparse.ArgumentTypeError(f"{port} is not a port number")
    return port


def _parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=_port, default=0, help="port to listen on; 0 picks a free one")
    parser.add_argument(
        "--addresses", type=_addresses, default=["127.0.0.1", "127.0.0.2"],
        help="comma-separated loopback addresses, all served on the same port",
    )
    parser.add_argument("--state-dir", help="where cert.pem and key.pem live (default: a temp dir)")
    parser.add_argument("--port-file", help="file to write the chosen port to once listening")
    parser.add_argument("--quiet", action="store_true", help="log nothing but the ready line")
    return parser.parse_args(argv)


def _write_atomically(path, text):
    temp = f"{path}.tmp{os.getpid()}"
    with open(temp, "w") as f:
        f.write(text)
    os.replace(temp, path)


def main(argv=None):
    args = _parse_args(argv)
    own_state_dir = args.state_dir is None
    state_dir = tempfile.mkdtemp(prefix="parlevo-emulator-") if own_state_dir else args.state_dir
    try:
        os.makedirs(state_dir, exist_ok=True)
        cert_path, key_path = certificate.ensure(state_dir)
        emulator = Emulator(args.addresses, args.port, cert_path, key_path, args.quiet)
    except (OSError, RuntimeError) as e:
        sys.stderr.write(f"emulator: {e}\n")
        if own_state_dir:
            shutil.rmtree(state_dir, ignore_errors=True)
        return 1

    # Blocked before any thread starts so every thread inherits the mask and only
    # sigwait below sees the signal.
    stop_signals = {signal.SIGTERM, signal.SIGINT}
    signal.pthread_sigmask(signal.SIG_BLOCK, stop_signals)
    emulator.start()
    if args.port_file:
        _write_atomically(args.port_file, f"{emulator.port}\n")
    if not args.quiet:
        sys.stderr.write(f"emulator: certificate {cert_path}\n")
    print(f"emulator listening on {emulator.port}", flush=True)

    signal.sigwait(stop_signals)
    emulator.stop()
    if own_state_dir:
        shutil.rmtree(state_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
