// SPDX-License-Identifier: MIT
// The demonstration page: one checker chosen from the list, run on every
// keystroke; a rejected value is shown with the offending character marked,
// an accepted one with its parts.
import * as probo from '../dist/probo.js';
import { partsLine } from './parts.js';

const KINDS = [
    ['ipv4', 'IPv4 address', '192.0.2.1'],
    ['ipv4WithCidr', 'IPv4 network (with prefix length)', '192.0.2.0/24'],
    ['ipv4AllowCidr', 'IPv4 address or network', '192.0.2.0/24'],
    ['ipv6', 'IPv6 address', '2001:db8::1'],
    ['ipv6WithCidr', 'IPv6 network (with prefix length)', '2001:db8::/32'],
    ['ipv6AllowCidr', 'IPv6 address or network', '2001:db8::/32'],
    ['fqdn', 'Host name', 'mail.example.org'],
    ['userName', 'User name', 'backup_1'],
    ['intInRange', 'Integer in a range', '8080'],
    ['uriAuthority', 'URI authority', 'user@example.org:8080'],
    ['authorityAndPath', 'Authority and path', 'example.org:8080/a/b'],
    ['uriPathAbempty', 'URI path', '/a/b%20c'],
    ['proxy', 'Proxy URL', 'http://proxy.example.org:3128'],
    ['noproxy', 'No-proxy list', '.example.org,10.0.0.0/8,::1'],
];

const $ = (id) => document.getElementById(id);
const kind = $('kind');
const value = $('value');

for (const [name, label] of KINDS) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = label;
    kind.append(option);
}

// The checker's arguments after the value, from the option fields.
function extraArguments(name) {
    if (name === 'intInRange') {
        const suffixes = $('suffixes').value.split(',').map((s) => s.trim()).filter((s) => s !== '');
        return [$('min').value.trim(), $('max').value.trim(), suffixes.length > 0 ? { suffixes } : undefined];
    }
    if (name === 'uriAuthority')
        return [{ requirePort: $('require-port').checked }];
    return [];
}

// The value as typed, with the character at `offset` marked (or a caret
// after the end when the value stops too early).
function showValue(text, offset) {
    const shown = $('shown');
    shown.replaceChildren();
    const mark = document.createElement('span');
    mark.className = 'fault';
    if (offset >= text.length) {
        mark.classList.add('at-end');
        mark.textContent = '\u2038';  // a caret: something is missing here
        mark.title = 'the value ends too early';
        shown.append(text, mark);
    } else {
        const point = text.codePointAt(offset);
        const width = point > 0xffff ? 2 : 1;
        mark.textContent = text.slice(offset, offset + width);
        shown.append(text.slice(0, offset), mark, text.slice(offset + width));
    }
}

function update() {
    const name = kind.value;
    $('int-options').hidden = name !== 'intInRange';
    $('authority-options').hidden = name !== 'uriAuthority';
    const verdict = $('verdict');
    const detail = $('detail');
    // Nothing typed yet (or all of it deleted): no verdict on the example.
    if (value.value === '') {
        verdict.className = 'verdict waiting';
        verdict.textContent = 'Type a value to check it.';
        $('shown').replaceChildren();
        detail.textContent = '';
        $('parts').textContent = '';
        return;
    }
    let why;
    try {
        why = probo[name].why(value.value, ...extraArguments(name));
    } catch (error) {
        verdict.className = 'verdict rejected';
        verdict.textContent = `Cannot check: ${error.message}`;
        $('shown').replaceChildren();
        detail.textContent = '';
        $('parts').textContent = '';
        return;
    }
    if (why === null) {
        verdict.className = 'verdict accepted';
        verdict.textContent = 'Accepted';
        $('shown').replaceChildren(value.value);
        detail.textContent = '';
        const parse = probo[name].parse;
        $('parts').textContent = typeof parse === 'function' ? partsLine(name, parse(value.value, ...extraArguments(name))) : '';
        return;
    }
    $('parts').textContent = '';
    verdict.className = 'verdict rejected';
    // People count characters, not UTF-16 code units.
    const character = [...value.value.slice(0, why.offset)].length + 1;
    verdict.textContent = `Rejected at character ${character}: ${why.message}`;
    showValue(value.value, why.offset);
    detail.replaceChildren('reason ', Object.assign(document.createElement('code'), { textContent: why.reason }),
        `, offset ${why.offset}`);
}

// The placeholder is an example, and says so.
const example = () => `e.g. ${KINDS.find(([name]) => name === kind.value)[2]}`;
kind.addEventListener('change', () => {
    value.placeholder = example();
    update();
});
for (const input of [value, $('min'), $('max'), $('suffixes'), $('require-port')])
    input.addEventListener('input', update);

value.placeholder = example();
update();
document.body.dataset.ready = 'true';
