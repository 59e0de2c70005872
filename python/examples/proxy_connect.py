#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Connects to the proxy that $https_proxy names, as a client would.

    proxy_connect.py

The setting is checked and read in one call, probo.parse_proxy_url: the host
and port connected to are the ones the check accepted, never those of a
second parser that may read the text otherwise.  A rejected setting is
reported with where and why, never with its value (it may hold a password).
Exits 0 when the proxy answers, 1 otherwise.
"""
from __future__ import annotations

import os
import socket
import sys

import probo


def connect_to_proxy(timeout: float = 10.0) -> socket.socket:
    """An open connection to the proxy of $https_proxy."""
    try:
        proxy = probo.parse_proxy_url(os.environ.get("https_proxy", ""))
    except probo.Rejected as error:
        raise SystemExit(f"$https_proxy: {error}")
    if proxy is None:
        raise SystemExit("$https_proxy is empty: no proxy to connect to")
    if proxy.scheme not in ("http", "https"):
        raise SystemExit(f"$https_proxy: a {proxy.scheme} proxy needs a SOCKS client")
    # An address connects as it is (with its zone for a link-local IPv6
    # address); a host name is resolved here, once.
    host = proxy.host if proxy.address is None else str(proxy.address)
    return socket.create_connection((host, proxy.port), timeout=timeout)


def main() -> int:
    try:
        with connect_to_proxy() as connection:
            peer = connection.getpeername()
    except OSError as error:
        print(f"$https_proxy: cannot connect: {error.strerror}", file=sys.stderr)
        return 1
    print(f"connected to the proxy at {peer[0]} port {peer[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
