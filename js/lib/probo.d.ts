// SPDX-License-Identifier: MIT
// probo @PROBO_VERSION@: the libprobo checks, compiled to WebAssembly.

/** The stable name of a reason a text is rejected, as the C library gives it. */
export type Reason =@PROBO_REASON_NAMES@;

/** Why a text is rejected. */
export interface Explanation {
    /** What is wrong, a stable name ("octet-too-large"). */
    readonly reason: Reason;
    /** A short English sentence; it never holds any part of the value. */
    readonly message: string;
    /**
     * Where the text stops being the beginning of any acceptable value, as
     * an index into the JavaScript string (UTF-16 code units), or its length
     * when it is a good beginning that ends too early.  A fault inside a
     * character of several code units points at its first one.
     */
    readonly offset: number;
}

/** A check of one text: true when the text is acceptable. */
export interface TextCheck {
    (text: string): boolean;
    /** null when the text is accepted, else why it is not. */
    why(text: string): Explanation | null;
}

/**
 * A part of an accepted value, where the library's rules read it: UTF-16
 * indexes into the string, as for String.prototype.slice.
 */
export interface Span {
    readonly offset: number;
    readonly length: number;
    /** The part as written: the string's slice at offset, of length code units. */
    readonly text: string;
}

/** An IPv4 or IPv6 address (or network) as the address rules read it. */
export interface Address {
    /**
     * The canonical text: a dotted quad, or IPv6 as RFC 5952 writes it (lower
     * case, the longest run of two or more zero groups as "::", the first on
     * a tie, an IPv4-mapped address as "::ffff:192.0.2.1"); then "%zone" and
     * "/prefix" where the address has them.
     */
    readonly canonical: string;
    readonly family: 4 | 6;
    /** The address in network order: 4 bytes for IPv4, 16 for IPv6. */
    readonly bytes: Uint8Array;
    /** The prefix length written after '/', or null. */
    readonly prefixLength: number | null;
    /** The zone index after '%' (IPv6 only), or null. */
    readonly zone: Span | null;
    /** A bit beyond the prefix is 1 ("10.0.0.5/8"); false without a prefix. */
    readonly hostBitsSet: boolean;
    /** The whole address as written, prefix and zone included. */
    readonly span: Span;
}

/** An address check that also gives the parts of what it accepts. */
export interface AddressCheck extends TextCheck {
    /** null when the text is rejected, else the address. */
    parse(text: string): Address | null;
}

export type HostKind = 'name' | 'ipv4' | 'ipv6';

/**
 * The parts of an accepted authority, [user[:password]@]host[:port].  An
 * accepted empty authority has none: present is false and every part null.
 */
export type Authority = {
    readonly present: true;
    readonly user: Span | null;
    /** The password after the user's ':' (the caller's own data: keep it out of logs). */
    readonly password: Span | null;
    /** The host as written; for IPv6 the text between the brackets. */
    readonly host: Span;
    /** The port's digits, or null. */
    readonly port: Span | null;
    readonly hostKind: HostKind;
    readonly portNumber: number | null;
    /** The host's address when it is one, else null. */
    readonly address: Address | null;
} | {
    readonly present: false;
    readonly user: null;
    readonly password: null;
    readonly host: null;
    readonly port: null;
    readonly hostKind: null;
    readonly portNumber: null;
    readonly address: null;
};

/** The parts of an accepted proxy URL; an accepted empty setting has none. */
export type ProxyParts = {
    readonly present: true;
    /** Lower case, whatever the case it is written in. */
    readonly scheme: 'http' | 'https' | 'socks4' | 'socks5';
    /** The scheme's letters as written, without "://". */
    readonly schemeSpan: Span;
    readonly authority: Authority;
} | {
    readonly present: false;
    readonly scheme: null;
    readonly schemeSpan: null;
    readonly authority: null;
};

export interface AuthorityAndPathParts {
    readonly authority: Authority;
    /** From the first '/' to the end; empty at the end of the text when there is none. */
    readonly path: Span;
}

export interface NoProxyEntry {
    readonly span: Span;
    /**
     * 'domain' is a host name written with its one leading '.' (in the span);
     * an entry such as "10.0.0.1", which is also a host name, is 'ipv4'.
     */
    readonly kind: 'name' | 'domain' | 'ipv4' | 'ipv6';
    /** The address or network of an 'ipv4' or 'ipv6' entry, else null. */
    readonly address: Address | null;
}

export interface NoProxyParts {
    /** In the order of the list; none for the empty list. */
    readonly entries: readonly NoProxyEntry[];
}

export interface IntParts {
    /** The value is written with a '-'. */
    readonly negative: boolean;
    /** The digits, without the sign. */
    readonly digits: Span;
    /** What follows the digits (empty when nothing does). */
    readonly suffix: Span;
    /** The index in options.suffixes of the suffix that matched; null without suffixes. */
    readonly suffixIndex: number | null;
    /** The number, of any size. */
    readonly value: bigint;
}

export interface ProxyCheck extends TextCheck {
    parse(text: string): ProxyParts | null;
}

export interface AuthorityAndPathCheck extends TextCheck {
    parse(text: string): AuthorityAndPathParts | null;
}

export interface NoProxyCheck extends TextCheck {
    parse(text: string): NoProxyParts | null;
}

/** The options of uriAuthority; any other key throws TypeError. */
export interface AuthorityOptions {
    /** The port is mandatory (default false). */
    requirePort?: boolean;
}

export interface AuthorityCheck {
    (text: string, options?: AuthorityOptions): boolean;
    why(text: string, options?: AuthorityOptions): Explanation | null;
    /** null when the text is rejected, else its parts. */
    parse(text: string, options?: AuthorityOptions): Authority | null;
}

/**
 * A bound: a decimal string of any length, a bigint, or a number that is a
 * safe integer (Number.isSafeInteger); any other number throws RangeError.
 */
export type Bound = string | number | bigint;

/** The options of intInRange; any other key throws TypeError. */
export interface IntOptions {
    /**
     * The texts that may follow the number ("" allows a bare number).
     * Without this option the number must end the text.
     */
    suffixes?: readonly string[];
}

export interface IntCheck {
    (text: string, min: Bound, max: Bound, options?: IntOptions): boolean;
    why(text: string, min: Bound, max: Bound, options?: IntOptions): Explanation | null;
    /** null when the text is rejected, else its parts. */
    parse(text: string, min: Bound, max: Bound, options?: IntOptions): IntParts | null;
}

/** A host name: dot-separated labels of letters, digits and '-', 1 to 63 bytes each, 255 in all. */
export const fqdn: TextCheck;
/** A decimal integer between min and max inclusive, optionally followed by one of the suffixes. */
export const intInRange: IntCheck;
/** A login user name: 1 to 32 bytes of a-z, 0-9, '_' and '-', starting with a letter or '_'. */
export const userName: TextCheck;

/** A dotted-quad IPv4 address ("192.0.2.1"), no leading zeros. */
export const ipv4: AddressCheck;
/** An IPv4 address with a prefix length from /0 to /32. */
export const ipv4WithCidr: AddressCheck;
/** An IPv4 address with or without a prefix length. */
export const ipv4AllowCidr: AddressCheck;
/** An IPv6 address; a zone index ("%eth0") only after "fe80:". */
export const ipv6: AddressCheck;
/** An IPv6 address with a prefix length from /0 to /128. */
export const ipv6WithCidr: AddressCheck;
/** An IPv6 address with or without a prefix length. */
export const ipv6AllowCidr: AddressCheck;

/** A URI authority, [user[:password]@]host[:port]; the empty text is accepted. */
export const uriAuthority: AuthorityCheck;
/** A URI path-abempty: path characters, '/' and %XX escapes; the empty text is accepted. */
export const uriPathAbempty: TextCheck;
/** The same check as uriPathAbempty. */
export const pathAbempty: TextCheck;
/** An authority followed by an optional path ("host:8080/a/b"); the empty text is rejected. */
export const authorityAndPath: AuthorityAndPathCheck;
/** A proxy URL: http, https, socks4 or socks5, "://", an authority with a port; the empty text is accepted. */
export const proxy: ProxyCheck;
/** A comma-separated list of host names (one leading '.' allowed) and IP addresses or networks. */
export const noproxy: NoProxyCheck;

/** The version of the library the module was built from. */
export const version: string;

/**
 * The size of the module's memory in bytes.  It grows only to hold a text
 * longer than any before it, never with the number of calls.
 */
export function memoryBytes(): number;

/** Everything above as one object, for `import probo from 'probo'`. */
declare const probo: {
    readonly fqdn: typeof fqdn;
    readonly intInRange: typeof intInRange;
    readonly userName: typeof userName;
    readonly ipv4: typeof ipv4;
    readonly ipv4WithCidr: typeof ipv4WithCidr;
    readonly ipv4AllowCidr: typeof ipv4AllowCidr;
    readonly ipv6: typeof ipv6;
    readonly ipv6WithCidr: typeof ipv6WithCidr;
    readonly ipv6AllowCidr: typeof ipv6AllowCidr;
    readonly uriAuthority: typeof uriAuthority;
    readonly uriPathAbempty: typeof uriPathAbempty;
    readonly pathAbempty: typeof pathAbempty;
    readonly authorityAndPath: typeof authorityAndPath;
    readonly proxy: typeof proxy;
    readonly noproxy: typeof noproxy;
    readonly version: typeof version;
    readonly memoryBytes: typeof memoryBytes;
};
export default probo;
