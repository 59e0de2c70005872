// SPDX-License-Identifier: MIT
// probo: the libprobo checks for Node and browsers, compiled to WebAssembly
// from the library's own C++ sources.  Each checker answers true or false;
// its `why` property answers null on acceptance or says why the text is
// rejected and where; where the value has parts, its `parse` property
// answers null on rejection or the parts of the accepted value, read by the
// library's rules in the same pass.
//
// Texts cross into the module as their UTF-8 bytes, NUL-terminated, in a
// buffer the module owns and reuses.  Most texts are ASCII: their code
// units are written straight into that buffer, and only other texts go
// through TextEncoder.  A text that cannot be such a C string (it holds
// U+0000, or a UTF-16 surrogate without its partner) never reaches the
// module and is rejected with its own reason.

// The module, as base64; the build puts it here.
const WASM_BASE64 = '@PROBO_WASM_BASE64@';

// Reason numbers of the C library that this layer gives itself.
const REASON_OUT_OF_MEMORY = 2;
const REASON_NUL_CHARACTER = 3;
const REASON_LONE_SURROGATE = 4;

// The reused buffer: a text of fewer code units than this, with its NUL,
// always fits when it is ASCII.  Longer texts get a block of their own for
// the one call, freed before the call returns.
const SCRATCH_SIZE = 16384;

function decodeBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i)
        bytes[i] = raw.charCodeAt(i);
    return bytes;
}

// Views of the module's whole memory, renewed when it grows.
let heap;   // bytes
let words;  // 32-bit words, used only on little-endian hosts (see copyShort)
let scratchView;  // the scratch buffer but its last byte, for TextEncoder

function renewViews() {
    const buffer = instance.exports.memory.buffer;
    heap = new Uint8Array(buffer);
    words = new Uint32Array(buffer);
    if (scratch !== 0)
        scratchView = heap.subarray(scratch, scratch + SCRATCH_SIZE - 1);
}

let scratch = 0;
const { instance } = await WebAssembly.instantiate(decodeBase64(WASM_BASE64), {
    env: { emscripten_notify_memory_growth: renewViews },
});
const c = instance.exports;
if (typeof c._initialize === 'function')
    c._initialize();

scratch = c.malloc(SCRATCH_SIZE);
const explanation = c.malloc(8);  // struct probo_explanation: offset, reason
if (scratch === 0 || explanation === 0 || scratch % 4 !== 0)
    throw new Error('probo: the WebAssembly module could not allocate its buffers');
renewViews();

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// ---- Staging a text ---------------------------------------------------------
// stage() writes a text into the module and answers one record of it:
//   address  where the text and its NUL lie in the module: the scratch
//            buffer, or a block of its own for this call; 0 when the text
//            could not go there;
//   length   the bytes of its UTF-8 form, without the NUL: other than the
//            text's length when it is not ASCII, and then byte offsets are
//            turned into code-unit indexes;
//   reason, at  when address is 0, why (a NUL, a lone surrogate, no memory)
//            and at which code unit.
// Whoever stages a text hands the record to release() once the module has
// read it, through answer() or verdict(): release() alone frees a block.

function staged(address, length) {
    return { address, length, reason: 0, at: 0 };
}

function refused(reason, at) {
    return { address: 0, length: 0, reason, at };
}

function release(s) {
    if (s.address !== scratch)
        c.free(s.address);
}

function notString(what) {
    return new TypeError(`probo: ${what} must be a string`);
}

function stage(text) {
    if (typeof text !== 'string')
        throw notString('the value');
    const n = text.length;
    if (n < ENCODE_FROM ? copyShort(text, n) : n < SCRATCH_SIZE && encodeLong(text, n))
        return staged(scratch, n);
    return stageSlow(text);
}

// Texts of fewer code units than this are copied by copyShort, longer ones
// by the encoder, which is the faster from about this length on.
const ENCODE_FROM = 32;

// Wasm memory is little-endian whatever the host's byte order; a host of
// the same order writes four code units with one store.
const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// Writes a short ASCII text and its NUL into the scratch buffer, and
// answers whether it was ASCII without NUL (when it was not, what was
// written is left to the slow path to overwrite).  A code unit u is one of
// those when neither u nor u - 1 has a bit above the lowest seven: u - 1 is
// -1 for NUL.  Up to three bytes after the NUL are written too.
function copyShort(text, n) {
    let bad = 0;
    if (LITTLE_ENDIAN) {
        const w = words;
        let q = scratch >>> 2;
        let i = 0;
        for (; i + 4 <= n; i += 4, ++q) {
            const a = text.charCodeAt(i);
            const b = text.charCodeAt(i + 1);
            const d = text.charCodeAt(i + 2);
            const e = text.charCodeAt(i + 3);
            bad |= a | b | d | e | (a - 1) | (b - 1) | (d - 1) | (e - 1);
            w[q] = a | (b << 8) | (d << 16) | (e << 24);
        }
        let last = 0;
        for (let shift = 0; i < n; ++i, shift += 8) {
            const a = text.charCodeAt(i);
            bad |= a | (a - 1);
            last |= a << shift;
        }
        w[q] = last;
    } else {
        const h = heap;
        for (let i = 0; i < n; ++i) {
            const a = text.charCodeAt(i);
            bad |= a | (a - 1);
            h[scratch + i] = a;
        }
        h[scratch + n] = 0;
    }
    return (bad & ~0x7f) === 0;
}

// The same for a longer text, through the encoder: the text was ASCII when
// all of it went in at one byte a code unit.
function encodeLong(text, n) {
    const { read, written } = encoder.encodeInto(text, scratchView);
    if (read !== n || written !== n || text.includes('\0'))
        return false;
    heap[scratch + n] = 0;
    return true;
}

// What a text holds: -1 when it is ASCII without NUL, -2 when it is other
// well-formed text without NUL, else the index of its first NUL or lone
// surrogate (faultAt() says which).  A short text is read in one pass here,
// a long one by the string and regular-expression builtins.
function survey(text) {
    const n = text.length;
    if (n >= SURVEY_NATIVELY_FROM)
        return surveyLong(text);
    let kind = -1;
    for (let i = 0; i < n; ++i) {
        const u = text.charCodeAt(i);
        if (u < 0x80) {
            if (u === 0)
                return i;
            continue;
        }
        kind = -2;
        if (u >= 0xd800 && u <= 0xdfff) {
            if (u <= 0xdbff && i + 1 < n) {
                const next = text.charCodeAt(i + 1);
                if (next >= 0xdc00 && next <= 0xdfff) {
                    ++i;
                    continue;
                }
            }
            return i;
        }
    }
    return kind;
}

// The reason for the code unit survey() stopped at.
function faultAt(text, at) {
    return text.charCodeAt(at) === 0 ? REASON_NUL_CHARACTER : REASON_LONE_SURROGATE;
}

const SURVEY_NATIVELY_FROM = 256;
// With the u flag a surrogate range matches only a surrogate out of its pair.
const LONE_SURROGATE = /[\ud800-\udfff]/u;
const NOT_ASCII = /[^\0-\x7f]/;

function surveyLong(text) {
    const nul = text.indexOf('\0');
    const lone = text.search(LONE_SURROGATE);
    if (nul >= 0 && (lone < 0 || nul < lone))
        return nul;
    if (lone >= 0)
        return lone;
    return NOT_ASCII.test(text) ? -2 : -1;
}

// The most bytes a text of this kind and length takes with its NUL: UTF-8
// needs at most three bytes for one UTF-16 code unit.
function room(text, kind) {
    return (kind === -1 ? 1 : 3) * text.length + 1;
}

// Writes a surveyed text at p and answers the address after its NUL.
function put(text, kind, p, end) {
    if (kind === -1 && text.length < ENCODE_FROM) {
        const h = heap;
        const n = text.length;
        for (let i = 0; i < n; ++i)
            h[p + i] = text.charCodeAt(i);
        h[p + n] = 0;
        return p + n + 1;
    }
    const { written } = encoder.encodeInto(text, heap.subarray(p, end - 1));
    heap[p + written] = 0;
    return p + written + 1;
}

// A block of at least `size` bytes for this call: the scratch buffer, or a
// block of its own that release() frees.  Answers 0 when none can be had.
function reserve(size) {
    return size <= SCRATCH_SIZE ? scratch : c.malloc(size);
}

function stageSlow(text) {
    const kind = survey(text);
    if (kind >= 0)
        return refused(faultAt(text, kind), kind);
    const size = room(text, kind);
    const p = reserve(size);
    if (p === 0)
        return refused(REASON_OUT_OF_MEMORY, 0);
    return staged(p, put(text, kind, p, p + size) - p - 1);
}

// ---- Explanations -------------------------------------------------------------

const reasons = new Map();  // reason number -> { name, message }

function cString(address) {
    let end = address;
    while (heap[end] !== 0)
        ++end;
    return decoder.decode(heap.subarray(address, end));
}

function describe(reason) {
    let entry = reasons.get(reason);
    if (entry === undefined) {
        const name = c.probo_reason_name(reason);
        const message = c.probo_reason_message(reason);
        if (name === 0 || message === 0)
            throw new Error(`probo: the module gave the unknown reason ${reason}`);
        entry = { name: cString(name), message: cString(message) };
        reasons.set(reason, entry);
    }
    return entry;
}

function explain(reason, offset) {
    const { name, message } = describe(reason);
    return { reason: name, message, offset };
}

function readWord(address) {
    // Wasm memory is little-endian whatever the host's byte order.
    const h = heap;
    return (h[address] | (h[address + 1] << 8) | (h[address + 2] << 16) | (h[address + 3] << 24)) >>> 0;
}

// The index of the code unit that holds the byte at `offset` of the text's
// UTF-8 form (the text's length for the offset just past its end).
function unitIndex(text, offset) {
    let bytes = 0;
    const n = text.length;
    for (let i = 0; i < n; ++i) {
        const u = text.charCodeAt(i);
        const size = u < 0x80 ? 1 : u < 0x800 ? 2 : u >= 0xd800 && u <= 0xdbff ? 4 : 3;
        if (bytes + size > offset)
            return i;
        bytes += size;
        if (size === 4)
            ++i;
    }
    return n;
}

// After a checker has run on a staged text: the text is released, and the
// predicate answers whether it was accepted ...
function answer(s, accepted) {
    release(s);
    return accepted !== 0;
}

// ... and `why` null, or what the twin found.
function verdict(s, accepted, text) {
    release(s);
    if (accepted !== 0)
        return null;
    const offset = readWord(explanation);
    const reason = readWord(explanation + 4);
    return explain(reason, s.length === text.length ? offset : unitIndex(text, offset));
}

// A text that could not be staged.
function unstaged(s) {
    return explain(s.reason, s.at);
}

// ---- The checkers -----------------------------------------------------------

// The predicate calls the plain checker when the module holds it, and
// otherwise the twin with no explanation to fill in.
function plainOf(name) {
    const plain = c[`probo_${name}`];
    if (typeof plain === 'function')
        return plain;
    const twin = c[`probo_explain_${name}`];
    switch (twin.length) {
    case 2: return (a) => twin(a, 0);
    case 3: return (a, b) => twin(a, b, 0);
    case 4: return (a, b, d) => twin(a, b, d, 0);
    default: return (a, b, d, e) => twin(a, b, d, e, 0);
    }
}

function named(fn, name) {
    Object.defineProperty(fn, 'name', { value: name });
    return fn;
}

function withWhy(check, why) {
    Object.defineProperty(check, 'why', { value: why, enumerable: true });
    return check;
}

function textChecker(jsName, cName) {
    const plain = plainOf(cName);
    const twin = c[`probo_explain_${cName}`];
    const check = named((text) => {
        const s = stage(text);
        return s.address !== 0 && answer(s, plain(s.address));
    }, jsName);
    const why = named((text) => {
        const s = stage(text);
        return s.address === 0 ? unstaged(s) : verdict(s, twin(s.address, explanation), text);
    }, `${jsName}.why`);
    return withWhy(check, why);
}

export const fqdn = textChecker('fqdn', 'fqdn');
export const userName = textChecker('userName', 'user_name');
export const ipv4 = textChecker('ipv4', 'ipv4');
export const ipv4WithCidr = textChecker('ipv4WithCidr', 'ipv4_with_cidr');
export const ipv4AllowCidr = textChecker('ipv4AllowCidr', 'ipv4_allow_cidr');
export const ipv6 = textChecker('ipv6', 'ipv6');
export const ipv6WithCidr = textChecker('ipv6WithCidr', 'ipv6_with_cidr');
export const ipv6AllowCidr = textChecker('ipv6AllowCidr', 'ipv6_allow_cidr');
export const uriPathAbempty = textChecker('uriPathAbempty', 'uri_path_abempty');
export const pathAbempty = textChecker('pathAbempty', 'path_abempty');
export const authorityAndPath = textChecker('authorityAndPath', 'authority_and_path');
export const proxy = textChecker('proxy', 'proxy');
export const noproxy = textChecker('noproxy', 'noproxy');

// ---- URI authority: one flag ------------------------------------------------

// An options object holds only the options its checker knows: a key of
// another spelling (`require_port`) would otherwise be ignored unseen.
function options(value, what, known) {
    if (value === undefined || value === null)
        return {};
    if (typeof value !== 'object')
        throw new TypeError(`probo: the options of ${what} must be an object`);
    for (const key in value)
        if (key !== known)
            throw new TypeError(`probo: ${what} has no option ${JSON.stringify(key)}; its option is ${known}`);
    return value;
}

const authorityPlain = plainOf('uri_authority');
const authorityTwin = c.probo_explain_uri_authority;

export const uriAuthority = withWhy(
    named((text, opts) => {
        const requirePort = options(opts, 'uriAuthority', 'requirePort').requirePort ? 1 : 0;
        const s = stage(text);
        return s.address !== 0 && answer(s, authorityPlain(s.address, requirePort));
    }, 'uriAuthority'),
    named((text, opts) => {
        const requirePort = options(opts, 'uriAuthority', 'requirePort').requirePort ? 1 : 0;
        const s = stage(text);
        return s.address === 0 ? unstaged(s) : verdict(s, authorityTwin(s.address, requirePort, explanation), text);
    }, 'uriAuthority.why'));

// ---- Integers: bounds and suffixes ------------------------------------------

// A bound as the decimal string the C library compares digit by digit.  A
// number is taken only where it is exact: beyond 2**53 - 1 a literal such as
// 9007199254740993 has already become another integer.
function boundText(bound, what) {
    if (typeof bound === 'string')
        return bound;
    if (typeof bound === 'bigint')
        return bound.toString();
    if (typeof bound === 'number') {
        if (!Number.isSafeInteger(bound))
            throw new RangeError(`probo: the ${what} bound, a number, must be a safe integer (at most 2**53 - 1 either side of 0); pass a string or a bigint for any other integer`);
        return String(bound);
    }
    throw new TypeError(`probo: the ${what} bound must be a string, a number or a bigint`);
}

function suffixList(opts) {
    const { suffixes } = options(opts, 'intInRange', 'suffixes');
    if (suffixes === undefined)
        return null;
    if (typeof suffixes !== 'object' || suffixes === null || typeof suffixes[Symbol.iterator] !== 'function')
        throw new TypeError('probo: suffixes must be an array of strings');
    const list = Array.from(suffixes);
    for (const suffix of list)
        if (typeof suffix !== 'string')
            throw notString('every suffix');
    return list;
}

// A bound or suffix that holds NUL or a lone surrogate has no C form.
function surveyArgument(text, what) {
    const kind = survey(text);
    if (kind >= 0)
        throw new RangeError(`probo: ${what} holds ${faultAt(text, kind) === REASON_NUL_CHARACTER ? 'a NUL character' : 'an unpaired surrogate'}`);
    return kind;
}

// Stages value, bounds and suffix list together: the texts one after the
// other, then the NULL-terminated array of suffix addresses.  Answers the
// record of the value, as stage() does, with the addresses of the rest
// (`suffixes` 0 when there is no list).

function stageInt(value, min, max, opts) {
    if (typeof value !== 'string')
        throw notString('the value');
    const minText = boundText(min, 'lower');
    const maxText = boundText(max, 'upper');
    const suffixes = suffixList(opts);

    const minKind = surveyArgument(minText, 'the lower bound');
    const maxKind = surveyArgument(maxText, 'the upper bound');
    const suffixKinds = suffixes === null ? [] : suffixes.map((s) => surveyArgument(s, 'a suffix'));
    const valueKind = survey(value);
    if (valueKind >= 0)
        return refused(faultAt(value, valueKind), valueKind);

    let size = room(value, valueKind) + room(minText, minKind) + room(maxText, maxKind);
    if (suffixes !== null) {
        suffixes.forEach((s, i) => { size += room(s, suffixKinds[i]); });
        size += 3 + 4 * (suffixes.length + 1);
    }
    const base = reserve(size);
    if (base === 0)
        return refused(REASON_OUT_OF_MEMORY, 0);
    const end = base + size;
    let p = put(value, valueKind, base, end);
    const length = p - base - 1;
    const minAt = p;
    p = put(minText, minKind, p, end);
    const maxAt = p;
    p = put(maxText, maxKind, p, end);
    let suffixesAt = 0;
    if (suffixes !== null) {
        const addresses = [];
        suffixes.forEach((s, i) => {
            addresses.push(p);
            p = put(s, suffixKinds[i], p, end);
        });
        addresses.push(0);
        p = (p + 3) & ~3;
        suffixesAt = p;
        const h = heap;
        for (const address of addresses) {
            h[p] = address & 0xff;
            h[p + 1] = (address >>> 8) & 0xff;
            h[p + 2] = (address >>> 16) & 0xff;
            h[p + 3] = (address >>> 24) & 0xff;
            p += 4;
        }
    }
    return { address: base, length, reason: 0, at: 0, min: minAt, max: maxAt, suffixes: suffixesAt };
}

const intPlain = plainOf('int');
const intWithSuffixPlain = plainOf('int_with_suffix');

export const intInRange = withWhy(
    named((value, min, max, opts) => {
        const s = stageInt(value, min, max, opts);
        if (s.address === 0)
            return false;
        return answer(s, s.suffixes === 0
            ? intPlain(s.address, s.min, s.max)
            : intWithSuffixPlain(s.address, s.min, s.max, s.suffixes));
    }, 'intInRange'),
    named((value, min, max, opts) => {
        const s = stageInt(value, min, max, opts);
        if (s.address === 0)
            return unstaged(s);
        return verdict(s, s.suffixes === 0
            ? c.probo_explain_int(s.address, s.min, s.max, explanation)
            : c.probo_explain_int_with_suffix(s.address, s.min, s.max, s.suffixes, explanation), value);
    }, 'intInRange.why'));

// ---- Parts of an accepted value ------------------------------------------------
// The parse functions fill structs of parts in the module; these are their
// layouts for wasm32 (size_t, enums and unsigned of 4 bytes, bool of 1),
// the same as include/probo-explain.h declares them.  Spans are byte
// positions there and UTF-16 indexes here.

const SPAN = 8;
const ADDRESS = { size: 92, family: 0, bytes: 4, hasPrefix: 20, hasZone: 21, hostBitsSet: 22, prefixLength: 24, span: 28, zone: 36 };
const AUTHORITY = { size: 168, present: 0, hasUser: 1, hasPassword: 2, hasPort: 3, user: 4, password: 12, host: 20, port: 28, hostKind: 36, portNumber: 40, address: 44 };
const PROXY = { size: 216, present: 0, scheme: 4, schemeSpan: 8, authority: 16 };
const WITH_PATH = { size: 208, authority: 0, path: 168 };
const ENTRY = { size: 136, span: 0, kind: 8, address: 12 };
const INTEGER = { size: 56, negative: 0, digits: 4, suffix: 12, suffixIndex: 20 };
const NO_SUFFIX = 0xffffffff;  // PROBO_NO_SUFFIX, (size_t)-1
const FORMATTED = 80;  // the longest canonical text, its zone, prefix and NUL fit

const HOST_KINDS = [null, 'name', 'ipv4', 'ipv6'];
const SCHEMES = [null, 'http', 'https', 'socks4', 'socks5'];
const ENTRY_KINDS = [null, 'name', 'domain', 'ipv4', 'ipv6'];

// Lists of up to this many entries are read in one pass; a longer one is
// read again into a block that holds it all.
const ENTRIES_ON_HAND = 64;

const parts = c.malloc(Math.max(PROXY.size, WITH_PATH.size, AUTHORITY.size, INTEGER.size, ADDRESS.size));
const entries = c.malloc(ENTRIES_ON_HAND * ENTRY.size);
const entryCount = c.malloc(4);
const formatted = c.malloc(FORMATTED);
if (parts === 0 || entries === 0 || entryCount === 0 || formatted === 0)
    throw new Error('probo: the WebAssembly module could not allocate its buffers');

// Reads the parts of one staged text: spans as slices of the text, turned
// into UTF-16 indexes through a table made once when the text is not ASCII.
class Reader {
    constructor(text, s) {
        this.text = text;
        this.units = s.length === text.length ? null : unitTable(text, s.length);
    }

    index(offset) {
        return this.units === null ? offset : this.units[offset];
    }

    span(at) {
        const offset = readWord(at);
        const start = this.index(offset);
        const end = this.index(offset + readWord(at + 4));
        return { offset: start, length: end - start, text: this.text.slice(start, end) };
    }

    address(at) {
        const family = readWord(at + ADDRESS.family);
        const h = heap;
        const length = c.probo_format_address(at, formatted, FORMATTED);
        return {
            canonical: length < 0 ? '' : cString(formatted),
            family,
            bytes: h.slice(at + ADDRESS.bytes, at + ADDRESS.bytes + (family === 4 ? 4 : 16)),
            prefixLength: h[at + ADDRESS.hasPrefix] !== 0 ? readWord(at + ADDRESS.prefixLength) : null,
            zone: h[at + ADDRESS.hasZone] !== 0 ? this.span(at + ADDRESS.zone) : null,
            hostBitsSet: h[at + ADDRESS.hostBitsSet] !== 0,
            span: this.span(at + ADDRESS.span),
        };
    }

    authority(at) {
        const h = heap;
        if (h[at + AUTHORITY.present] === 0)
            return { present: false, user: null, password: null, host: null, port: null, hostKind: null, portNumber: null, address: null };
        const hostKind = HOST_KINDS[readWord(at + AUTHORITY.hostKind)] ?? null;
        const hasPort = h[at + AUTHORITY.hasPort] !== 0;
        return {
            present: true,
            user: h[at + AUTHORITY.hasUser] !== 0 ? this.span(at + AUTHORITY.user) : null,
            password: h[at + AUTHORITY.hasPassword] !== 0 ? this.span(at + AUTHORITY.password) : null,
            host: this.span(at + AUTHORITY.host),
            port: hasPort ? this.span(at + AUTHORITY.port) : null,
            hostKind,
            portNumber: hasPort ? readWord(at + AUTHORITY.portNumber) : null,
            address: hostKind === 'ipv4' || hostKind === 'ipv6' ? this.address(at + AUTHORITY.address) : null,
        };
    }
}

// For a text of `bytes` UTF-8 bytes: the UTF-16 index of the character
// that holds each byte, and the text's length for the byte past the end.
function unitTable(text, bytes) {
    const table = new Uint32Array(bytes + 1);
    let b = 0;
    const n = text.length;
    for (let i = 0; i < n; ++i) {
        const u = text.charCodeAt(i);
        const size = u < 0x80 ? 1 : u < 0x800 ? 2 : u >= 0xd800 && u <= 0xdbff ? 4 : 3;
        table.fill(i, b, b + size);
        b += size;
        if (size === 4)
            ++i;
    }
    table[b] = n;
    return table;
}

// After a parse function has run on a staged text: null, or the parts that
// read(reader) makes of the struct; then the text is released.
function partsOf(s, accepted, text, read) {
    const result = accepted !== 0 ? read(new Reader(text, s)) : null;
    release(s);
    return result;
}

function withParse(check, parse) {
    Object.defineProperty(check, 'parse', { value: parse, enumerable: true });
    return check;
}

function addressParse(check, cName) {
    const parse = c[`probo_parse_${cName}`];
    withParse(check, named((text) => {
        const s = stage(text);
        return s.address === 0 ? null : partsOf(s, parse(s.address, parts, 0), text, (r) => r.address(parts));
    }, `${check.name}.parse`));
}

addressParse(ipv4, 'ipv4');
addressParse(ipv4WithCidr, 'ipv4_with_cidr');
addressParse(ipv4AllowCidr, 'ipv4_allow_cidr');
addressParse(ipv6, 'ipv6');
addressParse(ipv6WithCidr, 'ipv6_with_cidr');
addressParse(ipv6AllowCidr, 'ipv6_allow_cidr');

withParse(uriAuthority, named((text, opts) => {
    const requirePort = options(opts, 'uriAuthority', 'requirePort').requirePort ? 1 : 0;
    const s = stage(text);
    if (s.address === 0)
        return null;
    return partsOf(s, c.probo_parse_uri_authority(s.address, requirePort, parts, 0), text, (r) => r.authority(parts));
}, 'uriAuthority.parse'));

withParse(authorityAndPath, named((text) => {
    const s = stage(text);
    if (s.address === 0)
        return null;
    return partsOf(s, c.probo_parse_authority_and_path(s.address, parts, 0), text, (r) => ({
        authority: r.authority(parts + WITH_PATH.authority),
        path: r.span(parts + WITH_PATH.path),
    }));
}, 'authorityAndPath.parse'));

withParse(proxy, named((text) => {
    const s = stage(text);
    if (s.address === 0)
        return null;
    return partsOf(s, c.probo_parse_proxy(s.address, parts, 0), text, (r) => {
        if (heap[parts + PROXY.present] === 0)
            return { present: false, scheme: null, schemeSpan: null, authority: null };
        return {
            present: true,
            scheme: SCHEMES[readWord(parts + PROXY.scheme)] ?? null,
            schemeSpan: r.span(parts + PROXY.schemeSpan),
            authority: r.authority(parts + PROXY.authority),
        };
    });
}, 'proxy.parse'));

function readEntries(r, block, count) {
    const list = [];
    for (let i = 0; i < count; ++i) {
        const at = block + i * ENTRY.size;
        const kind = ENTRY_KINDS[readWord(at + ENTRY.kind)] ?? null;
        list.push({
            span: r.span(at + ENTRY.span),
            kind,
            address: kind === 'ipv4' || kind === 'ipv6' ? r.address(at + ENTRY.address) : null,
        });
    }
    return { entries: list };
}

withParse(noproxy, named((text) => {
    const s = stage(text);
    if (s.address === 0)
        return null;
    let accepted = c.probo_parse_noproxy(s.address, entries, ENTRIES_ON_HAND, entryCount, 0);
    const count = accepted !== 0 ? readWord(entryCount) : 0;
    if (count <= ENTRIES_ON_HAND)
        return partsOf(s, accepted, text, (r) => readEntries(r, entries, count));
    const block = c.malloc(count * ENTRY.size);
    if (block === 0) {
        release(s);
        throw new RangeError('probo: the WebAssembly module has no memory for the list\'s entries');
    }
    accepted = c.probo_parse_noproxy(s.address, block, count, entryCount, 0);
    const result = partsOf(s, accepted, text, (r) => readEntries(r, block, count));
    c.free(block);
    return result;
}, 'noproxy.parse'));

withParse(intInRange, named((value, min, max, opts) => {
    const s = stageInt(value, min, max, opts);
    if (s.address === 0)
        return null;
    const accepted = s.suffixes === 0
        ? c.probo_parse_int(s.address, s.min, s.max, parts, 0)
        : c.probo_parse_int_with_suffix(s.address, s.min, s.max, s.suffixes, parts, 0);
    return partsOf(s, accepted, value, (r) => {
        const negative = heap[parts + INTEGER.negative] !== 0;
        const digits = r.span(parts + INTEGER.digits);
        const index = readWord(parts + INTEGER.suffixIndex);
        return {
            negative,
            digits,
            suffix: r.span(parts + INTEGER.suffix),
            suffixIndex: index === NO_SUFFIX ? null : index,
            value: negative ? -BigInt(digits.text) : BigInt(digits.text),
        };
    });
}, 'intInRange.parse'));

// The library version the module was built from.
export const version = '@PROBO_VERSION@';

// The size of the module's memory in bytes.  It grows only to hold a text
// longer than any before it; it never grows with the number of calls.
export function memoryBytes() {
    return c.memory.buffer.byteLength;
}

// Everything above as one object, for `import probo from 'probo'`.
export default Object.freeze({
    fqdn, intInRange, userName, ipv4, ipv4WithCidr,
    ipv4AllowCidr, ipv6, ipv6WithCidr, ipv6AllowCidr, uriAuthority,
    uriPathAbempty, pathAbempty, authorityAndPath, proxy, noproxy,
    version, memoryBytes,
});
