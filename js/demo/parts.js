// SPDX-License-Identifier: MIT
// The demonstration page's line of parts: what `parse` found in an accepted
// value, in words.  No DOM here, so the browser test can say in Node what
// the page must show.  A password is named, never shown.

function address(a) {
    const what = a.prefixLength === null ? 'address' : 'network';
    return `IPv${a.family} ${what} ${a.canonical}${a.hostBitsSet ? ' (host bits set)' : ''}`;
}

function authority(a) {
    if (!a.present)
        return 'empty: no parts';
    const bits = [];
    if (a.user !== null)
        bits.push(`user ${a.user.text}`);
    if (a.password !== null)
        bits.push('a password');
    bits.push(a.address === null ? `host name ${a.host.text}` : `host ${address(a.address)}`);
    if (a.portNumber !== null)
        bits.push(`port ${a.portNumber}`);
    return bits.join(', ');
}

function entry(e) {
    if (e.address !== null)
        return address(e.address);
    return `${e.kind === 'domain' ? 'domain' : 'host name'} ${e.span.text}`;
}

// The line for the parts that probo[name].parse gave; '' for none.
export function partsLine(name, parts) {
    if (parts === null || parts === undefined)
        return '';
    switch (name) {
    case 'uriAuthority':
        return `Parts: ${authority(parts)}`;
    case 'authorityAndPath':
        return `Parts: ${authority(parts.authority)}, path ${parts.path.length > 0 ? parts.path.text : '(none)'}`;
    case 'proxy':
        return parts.present ? `Parts: ${parts.scheme} proxy, ${authority(parts.authority)}` : 'Parts: empty: no proxy';
    case 'noproxy':
        return parts.entries.length === 0 ? 'Parts: no entries'
            : `Parts: ${parts.entries.length} ${parts.entries.length === 1 ? 'entry' : 'entries'}: ${parts.entries.map(entry).join('; ')}`;
    case 'intInRange':
        return `Parts: the number ${parts.value}${parts.suffix.length > 0 ? `, suffix ${parts.suffix.text}` : ''}`;
    default:
        return `Parts: ${address(parts)}`;
    }
}
