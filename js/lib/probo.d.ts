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

/** The options of uriAuthority; any other key throws TypeError. */
export interface AuthorityOptions {
    /** The port is mandatory (default false). */
    requirePort?: boolean;
}

export interface AuthorityCheck {
    (text: string, options?: AuthorityOptions): boolean;
    why(text: string, options?: AuthorityOptions): Explanation | null;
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
}

/** A host name: dot-separated labels of letters, digits and '-', 1 to 63 bytes each, 255 in all. */
export const fqdn: TextCheck;
/** A decimal integer between min and max inclusive, optionally followed by one of the suffixes. */
export const intInRange: IntCheck;
/** A login user name: 1 to 32 bytes of a-z, 0-9, '_' and '-', starting with a letter or '_'. */
export const userName: TextCheck;

/** A dotted-quad IPv4 address ("192.0.2.1"), no leading zeros. */
export const ipv4: TextCheck;
/** An IPv4 address with a prefix length from /0 to /32. */
export const ipv4WithCidr: TextCheck;
/** An IPv4 address with or without a prefix length. */
export const ipv4AllowCidr: TextCheck;
/** An IPv6 address; a zone index ("%eth0") only after "fe80:". */
export const ipv6: TextCheck;
/** An IPv6 address with a prefix length from /0 to /128. */
export const ipv6WithCidr: TextCheck;
/** An IPv6 address with or without a prefix length. */
export const ipv6AllowCidr: TextCheck;

/** A URI authority, [user[:password]@]host[:port]; the empty text is accepted. */
export const uriAuthority: AuthorityCheck;
/** A URI path-abempty: path characters, '/' and %XX escapes; the empty text is accepted. */
export const uriPathAbempty: TextCheck;
/** The same check as uriPathAbempty. */
export const pathAbempty: TextCheck;
/** An authority followed by an optional path ("host:8080/a/b"); the empty text is rejected. */
export const authorityAndPath: TextCheck;
/** A proxy URL: http, https, socks4 or socks5, "://", an authority with a port; the empty text is accepted. */
export const proxy: TextCheck;
/** A comma-separated list of host names (one leading '.' allowed) and IP addresses or networks. */
export const noproxy: TextCheck;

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
