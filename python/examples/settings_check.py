#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the settings of a service before it starts, as an installer would.

    settings_check.py [NAME=VALUE...]

Each setting is checked with the probo package; a rejected one is reported
with where and why, never with its value (a proxy URL may hold a password).
The proxy settings default to the environment's https_proxy and no_proxy.
Exits 0 when every setting is acceptable, 1 otherwise.
"""
from __future__ import annotations

import os
import sys
from typing import Callable, Dict, List, Mapping

import probo

Validator = Callable[[str], str]

SIZES = ("", "k", "M", "G")

VALIDATORS: Dict[str, Validator] = {
    "host": probo.validate_fqdn,
    "port": lambda text: probo.validate_int_in_range(text, 1, 65535),
    "user": probo.validate_user_name,
    "listen": probo.validate_ipv6_allow_cidr,
    "cache_size": lambda text: probo.validate_int_in_range(text, 1, 1024, suffixes=SIZES),
    "https_proxy": probo.validate_proxy_url,
    "no_proxy": probo.validate_no_proxy_list,
}


def problems(settings: Mapping[str, str]) -> List[str]:
    """One line for each setting that is unknown or rejected."""
    lines: List[str] = []
    for name, value in settings.items():
        validate = VALIDATORS.get(name)
        if validate is None:
            lines.append(f"{name}: unknown setting")
            continue
        try:
            validate(value)
        except probo.Rejected as error:
            # error.reason is a probo.Reason and also its name as a str.
            reason: probo.Reason = error.reason
            lines.append(f"{name}: {error} [{reason.value}, character {error.offset + 1}]")
    return lines


def main(arguments: List[str]) -> int:
    settings: Dict[str, str] = {}
    for name in ("https_proxy", "no_proxy"):
        if name in os.environ:
            settings[name] = os.environ[name]
    for argument in arguments:
        name, _, value = argument.partition("=")
        settings[name] = value
    found = problems(settings)
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
