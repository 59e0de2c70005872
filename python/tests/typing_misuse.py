# SPDX-License-Identifier: MIT
"""Calls that the package's types must refuse, each marked as expected.

check.sh runs mypy --strict on this file: --strict includes
--warn-unused-ignores, so were a stub to fall back to Any, an ignore below
would be unused and the check would fail.  Not a pytest module."""
from __future__ import annotations

import ipaddress

import probo

probo.fqdn(42)  # type: ignore[arg-type]
probo.int_in_range("5", 0.5, 10)  # type: ignore[arg-type]
probo.int_in_range("5", 0, 10, suffixes=[5])  # type: ignore[list-item]
probo.uri_authority("h:1", True)  # type: ignore[misc]
text: str = probo.validate_fqdn(b"host")  # type: ignore[assignment]
number: int = probo.ipv4("1.2.3.4")  # a bool is an int: allowed
reason: probo.Reason = probo.Reason.OCTET_TOO_LARGE
message: bytes = reason.message  # type: ignore[assignment]
offset: str = probo.Rejected(reason, 3, "ipv4").offset  # type: ignore[assignment]
network: ipaddress.IPv4Network = probo.parse_ipv4_with_cidr("10.0.0.0/8")  # type: ignore[assignment]
proxy = probo.parse_proxy_url("http://h:1")
port: int = proxy.port  # type: ignore[union-attr]
kind: int = probo.parse_no_proxy_list("a")[0].kind  # type: ignore[assignment]
value: str = probo.parse_int_in_range("5", 0, 9)[0]  # type: ignore[assignment]
host: str = probo.parse_authority_and_path("h/p")[0].address  # type: ignore[assignment]
