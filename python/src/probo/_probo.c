// SPDX-License-Identifier: MIT
/*
 * probo._probo: the C half of the probo package.
 *
 * Converts arguments at the boundary (str as its UTF-8 bytes, bytes as they
 * are, bounds and suffix lists), calls libprobo for the yes/no answers and
 * libprobo-explain for the reasons, and turns a rejection into a
 * probo.Rejected.  Every answer and every reason comes from the libraries;
 * nothing here knows a rule.
 *
 * Built against the limited API of CPython 3.9, so one module (abi3) serves
 * every later CPython.  The checks take a few nanoseconds, so the GIL is
 * kept across them: releasing it would cost more than the check.
 */
#define PY_SSIZE_T_CLEAN
#ifndef Py_LIMITED_API
#define Py_LIMITED_API 0x03090000
#endif
#include <Python.h>

#include <stdint.h>
#include <string.h>

#include <probo-explain.h>
#include <probo.h>

/* ---- Module state ---------------------------------------------------------- */

typedef struct {
    PyObject *rejected; /* probo.Rejected, once the package has bound it */
    PyObject *reasons;  /* list: reason number -> probo.Reason member or None */
} module_state;

static module_state *state_of(PyObject *module)
{
    return (module_state *)PyModule_GetState(module);
}

/* Reason numbers are looked up below this; the library's are far fewer. */
enum { reason_limit = 1024 };

/* ---- Texts ------------------------------------------------------------------ */

/* A text as the libraries see it: NUL-terminated bytes.  For a str these are
 * its UTF-8 encoding.  A text the libraries cannot be given whole (it holds a
 * NUL, or a str holds a lone surrogate, which has no UTF-8 form) keeps the
 * part before that point, and stop says where it is. */
struct text {
    const char *bytes;
    Py_ssize_t size;     /* bytes before the terminating NUL */
    PyObject *owner;     /* new reference holding bytes, or NULL when borrowed */
    int is_str;
    Py_ssize_t stop;     /* byte position of the first NUL or lone surrogate, or -1 */
    enum probo_reason stop_reason;
};

static void text_release(struct text *t)
{
    Py_XDECREF(t->owner);
    t->owner = NULL;
}

/* The name of an object's type, for error messages that must not show the
 * object itself (a value may be a password). */
static PyObject *type_name(PyObject *obj)
{
    return PyObject_GetAttrString((PyObject *)Py_TYPE(obj), "__name__");
}

static void raise_type_error(const char *what, const char *expected, PyObject *obj)
{
    PyObject *name = type_name(obj);
    if (name != NULL) {
        PyErr_Format(PyExc_TypeError, "%s must be %s, not %U", what, expected, name);
        Py_DECREF(name);
    }
}

/* Marks the first NUL of bytes[0..size) as the stop, if there is one. */
static void find_nul(struct text *t)
{
    Py_ssize_t length = (Py_ssize_t)strlen(t->bytes);
    if (length < t->size) {
        t->stop = length;
        t->stop_reason = PROBO_REASON_NUL_CHARACTER;
    }
}

/* Encodes a str that holds a lone surrogate: its part before the first one. */
static int text_before_surrogate(PyObject *arg, struct text *t)
{
    PyObject *type, *value, *traceback;
    Py_ssize_t start;

    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value == NULL || PyUnicodeEncodeError_GetStart(value, &start) < 0) {
        if (!PyErr_Occurred())
            PyErr_Restore(type, value, traceback);
        else {
            Py_XDECREF(type);
            Py_XDECREF(value);
            Py_XDECREF(traceback);
        }
        return -1;
    }
    Py_DECREF(type);
    Py_DECREF(value);
    Py_XDECREF(traceback);

    PyObject *head = PyUnicode_Substring(arg, 0, start);
    if (head == NULL)
        return -1;
    t->owner = PyUnicode_AsUTF8String(head);
    Py_DECREF(head);
    if (t->owner == NULL)
        return -1;
    char *bytes;
    if (PyBytes_AsStringAndSize(t->owner, &bytes, &t->size) < 0) {
        text_release(t);
        return -1;
    }
    t->bytes = bytes;
    t->stop = t->size;
    t->stop_reason = PROBO_REASON_LONE_SURROGATE;
    find_nul(t); /* a NUL before the surrogate comes first */
    return 0;
}

/* Fills *t from a str or bytes argument; raises TypeError for anything else.
 * what names the argument in the message. */
static int text_from(PyObject *arg, struct text *t, const char *what)
{
    char *bytes;

    t->owner = NULL;
    t->stop = -1;
    t->stop_reason = PROBO_REASON_NONE;
    if (PyBytes_Check(arg)) {
        t->is_str = 0;
        if (PyBytes_AsStringAndSize(arg, &bytes, &t->size) < 0)
            return -1;
    } else if (PyUnicode_Check(arg)) {
        t->is_str = 1;
        t->owner = PyUnicode_AsUTF8String(arg);
        if (t->owner == NULL) {
            if (PyErr_ExceptionMatches(PyExc_UnicodeEncodeError))
                return text_before_surrogate(arg, t);
            return -1;
        }
        if (PyBytes_AsStringAndSize(t->owner, &bytes, &t->size) < 0) {
            text_release(t);
            return -1;
        }
    } else {
        raise_type_error(what, "str or bytes", arg);
        return -1;
    }
    t->bytes = bytes;
    find_nul(t);
    return 0;
}

/* A byte position in t as the caller counts: for bytes the position itself,
 * for a str the index of the character that holds that byte (the text's
 * length when the position is its end). */
static Py_ssize_t caller_offset(const struct text *t, size_t offset)
{
    if (!t->is_str)
        return (Py_ssize_t)offset;
    const unsigned char *bytes = (const unsigned char *)t->bytes;
    Py_ssize_t index = 0;
    for (size_t i = 0; i < offset; i++)
        if ((bytes[i] & 0xC0) != 0x80)
            index++;
    /* Inside a character: that character's index. */
    if ((Py_ssize_t)offset < t->size && (bytes[offset] & 0xC0) == 0x80)
        index--;
    return index;
}

/* ---- Answers and rejections ---------------------------------------------------- */

static PyObject *answer(int accepted)
{
    if (accepted)
        Py_RETURN_TRUE;
    Py_RETURN_FALSE;
}

/* Raises probo.Rejected for a refusal of t by the checker named kind. */
static PyObject *reject(PyObject *module, const struct text *t, const char *kind,
                        struct probo_explanation why)
{
    module_state *state = state_of(module);

    /* The first fault counts: the library saw the text only up to the stop. */
    if (t->stop >= 0 && (why.reason == PROBO_REASON_NONE || why.offset >= (size_t)t->stop)) {
        why.reason = t->stop_reason;
        why.offset = (size_t)t->stop;
    }
    if (why.reason == PROBO_REASON_OUT_OF_MEMORY)
        return PyErr_NoMemory();
    if (state->rejected == NULL || state->reasons == NULL) {
        PyErr_SetString(PyExc_RuntimeError, "probo._probo is used without the probo package");
        return NULL;
    }
    PyObject *reason = NULL;
    if ((int)why.reason >= 0 && (Py_ssize_t)why.reason < PyList_Size(state->reasons))
        reason = PyList_GetItem(state->reasons, (Py_ssize_t)why.reason);
    if (reason == NULL || reason == Py_None) {
        PyErr_Format(PyExc_SystemError, "libprobo-explain gave the unknown reason %d",
                     (int)why.reason);
        return NULL;
    }
    PyObject *error = PyObject_CallFunction(state->rejected, "Ons", reason,
                                            caller_offset(t, why.offset), kind);
    if (error != NULL) {
        PyErr_SetObject(state->rejected, error);
        Py_DECREF(error);
    }
    return NULL;
}

typedef int (*text_check)(const char *text);
typedef int (*text_explain)(const char *text, struct probo_explanation *why);

static PyObject *predicate(PyObject *arg, text_check check)
{
    char *bytes;
    Py_ssize_t size;

    if (PyBytes_Check(arg)) {
        if (PyBytes_AsStringAndSize(arg, &bytes, &size) < 0)
            return NULL;
        return answer((Py_ssize_t)strlen(bytes) == size && check(bytes));
    }
    if (PyUnicode_Check(arg)) {
        PyObject *utf8 = PyUnicode_AsUTF8String(arg);
        if (utf8 == NULL) {
            if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError))
                return NULL;
            PyErr_Clear(); /* a lone surrogate: no UTF-8 text, so no value */
            Py_RETURN_FALSE;
        }
        int accepted = PyBytes_AsStringAndSize(utf8, &bytes, &size) == 0 &&
                       (Py_ssize_t)strlen(bytes) == size && check(bytes);
        Py_DECREF(utf8);
        return answer(accepted);
    }
    raise_type_error("text", "str or bytes", arg);
    return NULL;
}

static PyObject *validate(PyObject *module, PyObject *arg, const char *kind,
                          text_explain explain)
{
    struct text t;
    struct probo_explanation why = {0, PROBO_REASON_NONE};

    if (text_from(arg, &t, "text") < 0)
        return NULL;
    if (explain(t.bytes, &why) && t.stop < 0) {
        text_release(&t);
        Py_INCREF(arg);
        return arg;
    }
    reject(module, &t, kind, why);
    text_release(&t);
    return NULL;
}

/* ---- The checkers of one text --------------------------------------------------- */

/* The path checks answer bool; the table wants int. */
static int uri_path_abempty(const char *text) { return probo_uri_path_abempty(text); }
static int path_abempty(const char *text) { return probo_path_abempty(text); }
static int explain_uri_path_abempty(const char *text, struct probo_explanation *why)
{
    return probo_explain_uri_path_abempty(text, why);
}
static int explain_path_abempty(const char *text, struct probo_explanation *why)
{
    return probo_explain_path_abempty(text, why);
}

/* X(python name, checker, explaining twin, what it accepts) */
#define PROBO_TEXT_CHECKERS(X)                                                                 \
    X(fqdn, probo_fqdn, probo_explain_fqdn,                                                     \
      "a host name: labels of letters, digits and '-' joined by dots, each label\n"            \
      "1 to 63 bytes long and not ending with '-', no two '-' in a row, 255 bytes\n"           \
      "in all, no final dot.")                                                                 \
    X(user_name, probo_user_name, probo_explain_user_name,                                      \
      "a login user name: 1 to 32 bytes of lower-case letters, digits, '_' and\n"              \
      "'-', starting with a lower-case letter or '_'.")                                       \
    X(ipv4, probo_ipv4, probo_explain_ipv4,                                                     \
      "a dotted-quad IPv4 address such as '192.0.2.1': four numbers 0 to 255,\n"              \
      "no leading zeros, no prefix length.")                                                    \
    X(ipv4_with_cidr, probo_ipv4_with_cidr, probo_explain_ipv4_with_cidr,                       \
      "an IPv4 address followed by a prefix length /0 to /32, such as '10.0.0.0/8'.")         \
    X(ipv4_allow_cidr, probo_ipv4_allow_cidr, probo_explain_ipv4_allow_cidr,                    \
      "an IPv4 address with or without a prefix length /0 to /32.")                           \
    X(ipv6, probo_ipv6, probo_explain_ipv6,                                                     \
      "an IPv6 address such as '2001:db8::1' or '::ffff:192.0.2.1', with a zone\n"            \
      "index ('%eth0') allowed after an address that starts with 'fe80:'; no\n"              \
      "prefix length.")                                                                        \
    X(ipv6_with_cidr, probo_ipv6_with_cidr, probo_explain_ipv6_with_cidr,                       \
      "an IPv6 address followed by a prefix length /0 to /128, such as\n"                     \
      "'2001:db8::/32'.")                                                                      \
    X(ipv6_allow_cidr, probo_ipv6_allow_cidr, probo_explain_ipv6_allow_cidr,                    \
      "an IPv6 address with or without a prefix length /0 to /128.")                          \
    X(uri_path_abempty, uri_path_abempty, explain_uri_path_abempty,                             \
      "a URI path-abempty: path characters (letters, digits and\n"                            \
      "-._~!$&'()*+,;=:@), '/' and %XX escapes, in any order.  The empty text\n"             \
      "is accepted.")                                                                          \
    X(path_abempty, path_abempty, explain_path_abempty,                                         \
      "the same as uri_path_abempty().")                                                       \
    X(authority_and_path, probo_authority_and_path, probo_explain_authority_and_path,          \
      "a URI authority followed by an optional path, such as 'host:8080/a/b'.\n"              \
      "The empty text is rejected.")                                                           \
    X(proxy_url, probo_proxy, probo_explain_proxy,                                              \
      "a proxy URL: 'http://', 'https://', 'socks4://' or 'socks5://' (any\n"                 \
      "case), then a URI authority with a port, such as\n"                                    \
      "'http://user:secret@proxy.example:3128'.  The empty text is accepted (no\n"           \
      "proxy).")                                                                               \
    X(no_proxy_list, probo_noproxy, probo_explain_noproxy,                                      \
      "a no-proxy list: host names (one leading '.' allowed), IPv4 and IPv6\n"               \
      "addresses and networks, separated by commas, at most 4096 bytes.  The\n"              \
      "empty list is accepted.")

#define PROBO_DEFINE(name, check, explain, accepts)                                      \
    static PyObject *py_##name(PyObject *module, PyObject *arg)                            \
    {                                                                                      \
        (void)module;                                                                      \
        return predicate(arg, check);                                                      \
    }                                                                                      \
    static PyObject *py_validate_##name(PyObject *module, PyObject *arg)                   \
    {                                                                                      \
        return validate(module, arg, #name, explain);                                      \
    }
PROBO_TEXT_CHECKERS(PROBO_DEFINE)
#undef PROBO_DEFINE

#define TEXT_TAIL                                                                          \
    "\n\nA str is checked as its UTF-8 bytes, bytes as they are; a text holding a\n"      \
    "NUL character (or a str holding a lone surrogate) is rejected.  Letters and\n"       \
    "digits follow the process's LC_CTYPE locale.  Raises TypeError for any\n"           \
    "other type."

#define PREDICATE_DOC(name, accepts)                                                       \
    #name "($module, text, /)\n--\n\n"                                                     \
    "Return True if text is " accepts TEXT_TAIL
#define VALIDATE_DOC(name)                                                                 \
    "validate_" #name "($module, text, /)\n--\n\n"                                         \
    "Return text unchanged if " #name "(text) is True; otherwise raise\n"                 \
    "probo.Rejected saying where and why (never quoting the text).  For a str\n"         \
    "the offset is an index into the str."

/* ---- Integers ------------------------------------------------------------------- */

/* The decimal digits of a non-negative number given in hexadecimal, for ints
 * whose decimal form Python refuses to make (sys.set_int_max_str_digits). */
static PyObject *decimal_from_hex(const char *hex, Py_ssize_t digits, int negative)
{
    /* 32-bit limbs, most significant first. */
    Py_ssize_t limbs = (digits + 7) / 8;
    uint32_t *limb = PyMem_Malloc((size_t)limbs * sizeof *limb);
    /* A hex digit is at most log10(16) < 1.21 decimal digits; the digits
     * come out nine at a time (up to eight leading zeros), then the sign. */
    Py_ssize_t room = digits * 2 + 18;
    char *out = PyMem_Malloc((size_t)room);
    PyObject *result = NULL;

    if (limb == NULL || out == NULL) {
        PyErr_NoMemory();
        goto done;
    }
    Py_ssize_t first = digits - (limbs - 1) * 8, at = 0;
    for (Py_ssize_t i = 0; i < limbs; i++) {
        uint32_t value = 0;
        for (Py_ssize_t n = i == 0 ? first : 8; n > 0; n--) {
            char c = hex[at++];
            uint32_t d = c >= '0' && c <= '9' ? (uint32_t)(c - '0') : (uint32_t)((c | 0x20) - 'a' + 10);
            value = value << 4 | d;
        }
        limb[i] = value;
    }
    Py_ssize_t end = room, top = 0;
    while (top < limbs && limb[top] == 0)
        top++;
    while (top < limbs) {
        uint64_t rest = 0;
        for (Py_ssize_t i = top; i < limbs; i++) {
            uint64_t current = rest << 32 | limb[i];
            limb[i] = (uint32_t)(current / 1000000000u);
            rest = current % 1000000000u;
        }
        while (top < limbs && limb[top] == 0)
            top++;
        for (int n = 0; n < 9; n++) {
            out[--end] = (char)('0' + rest % 10);
            rest /= 10;
        }
    }
    while (end < room - 1 && out[end] == '0')
        end++;
    if (end == room)
        out[--end] = '0';
    if (negative)
        out[--end] = '-';
    result = PyBytes_FromStringAndSize(out + end, room - end);
done:
    PyMem_Free(limb);
    PyMem_Free(out);
    return result;
}

static PyObject *decimal_of_int(PyObject *number)
{
    PyObject *decimal = PyNumber_ToBase(number, 10);
    if (decimal != NULL) {
        PyObject *bytes = PyUnicode_AsUTF8String(decimal);
        Py_DECREF(decimal);
        return bytes;
    }
    if (!PyErr_ExceptionMatches(PyExc_ValueError))
        return NULL;
    /* Too many digits for Python's own conversion: go by way of hex, which
     * has no such limit. */
    PyErr_Clear();
    PyObject *hex = PyNumber_ToBase(number, 16);
    if (hex == NULL)
        return NULL;
    PyObject *ascii = PyUnicode_AsUTF8String(hex);
    Py_DECREF(hex);
    if (ascii == NULL)
        return NULL;
    char *text;
    Py_ssize_t size;
    PyObject *result = NULL;
    if (PyBytes_AsStringAndSize(ascii, &text, &size) == 0) {
        int negative = text[0] == '-';
        Py_ssize_t skip = negative ? 3 : 2; /* "-0x" or "0x" */
        result = decimal_from_hex(text + skip, size - skip, negative);
    }
    Py_DECREF(ascii);
    return result;
}

/* A bound as the library takes it: an int in decimal, a str as its UTF-8
 * bytes (taken as written). */
static PyObject *bound_bytes(PyObject *bound, const char *what)
{
    PyObject *bytes;

    if (PyLong_Check(bound))
        return decimal_of_int(bound);
    if (!PyUnicode_Check(bound)) {
        raise_type_error(what, "an int or a str", bound);
        return NULL;
    }
    bytes = PyUnicode_AsUTF8String(bound);
    if (bytes != NULL && (Py_ssize_t)strlen(PyBytes_AsString(bytes)) != PyBytes_Size(bytes)) {
        PyErr_Format(PyExc_ValueError, "%s holds a NUL character", what);
        Py_CLEAR(bytes);
    }
    return bytes;
}

/* The suffix list: a NULL-terminated array over the bytes objects kept in
 * *owners.  Returns NULL with an exception set on failure. */
static const char **suffix_list(PyObject *suffixes, PyObject **owners)
{
    *owners = NULL;
    if (PyUnicode_Check(suffixes) || PyBytes_Check(suffixes)) {
        raise_type_error("suffixes", "an iterable of str or bytes", suffixes);
        return NULL;
    }
    PyObject *iterator = PyObject_GetIter(suffixes);
    if (iterator == NULL) {
        if (PyErr_ExceptionMatches(PyExc_TypeError)) {
            PyErr_Clear();
            raise_type_error("suffixes", "an iterable of str or bytes", suffixes);
        }
        return NULL;
    }
    PyObject *list = PyList_New(0), *item;
    if (list == NULL) {
        Py_DECREF(iterator);
        return NULL;
    }
    while ((item = PyIter_Next(iterator)) != NULL) {
        PyObject *bytes = NULL;
        if (PyBytes_Check(item)) {
            bytes = item;
            Py_INCREF(bytes);
        } else if (PyUnicode_Check(item)) {
            bytes = PyUnicode_AsUTF8String(item);
        } else {
            raise_type_error("a suffix", "a str or bytes", item);
        }
        Py_DECREF(item);
        if (bytes != NULL && (Py_ssize_t)strlen(PyBytes_AsString(bytes)) != PyBytes_Size(bytes)) {
            PyErr_SetString(PyExc_ValueError, "a suffix holds a NUL character");
            Py_CLEAR(bytes);
        }
        if (bytes == NULL || PyList_Append(list, bytes) < 0) {
            Py_XDECREF(bytes);
            Py_DECREF(iterator);
            Py_DECREF(list);
            return NULL;
        }
        Py_DECREF(bytes);
    }
    Py_DECREF(iterator);
    if (PyErr_Occurred()) {
        Py_DECREF(list);
        return NULL;
    }
    Py_ssize_t count = PyList_Size(list);
    const char **array = PyMem_Malloc((size_t)(count + 1) * sizeof *array);
    if (array == NULL) {
        Py_DECREF(list);
        PyErr_NoMemory();
        return NULL;
    }
    for (Py_ssize_t i = 0; i < count; i++)
        array[i] = PyBytes_AsString(PyList_GetItem(list, i));
    array[count] = NULL;
    *owners = list;
    return array;
}

/* The arguments of int_in_range and validate_int_in_range, converted. */
struct int_call {
    struct text value;
    PyObject *min, *max, *suffix_owners;
    const char **suffixes; /* NULL for the plain integer check */
};

static void int_call_release(struct int_call *call)
{
    text_release(&call->value);
    Py_XDECREF(call->min);
    Py_XDECREF(call->max);
    Py_XDECREF(call->suffix_owners);
    PyMem_Free((void *)call->suffixes);
}

static int int_call_from(PyObject *args, PyObject *kwargs, const char *format,
                         struct int_call *call)
{
    static char *keywords[] = {"", "min", "max", "suffixes", NULL};
    PyObject *value, *min, *max, *suffixes = Py_None;

    memset(call, 0, sizeof *call);
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, keywords, &value, &min, &max,
                                     &suffixes))
        return -1;
    if (text_from(value, &call->value, "text") < 0)
        return -1;
    if ((call->min = bound_bytes(min, "min")) == NULL ||
        (call->max = bound_bytes(max, "max")) == NULL ||
        (suffixes != Py_None &&
         (call->suffixes = suffix_list(suffixes, &call->suffix_owners)) == NULL)) {
        int_call_release(call);
        return -1;
    }
    return 0;
}

static PyObject *py_int_in_range(PyObject *module, PyObject *args, PyObject *kwargs)
{
    struct int_call call;
    (void)module;

    if (int_call_from(args, kwargs, "OOO|O:int_in_range", &call) < 0)
        return NULL;
    const char *min = PyBytes_AsString(call.min), *max = PyBytes_AsString(call.max);
    int accepted = call.value.stop < 0 &&
                   (call.suffixes != NULL
                        ? probo_int_with_suffix(call.value.bytes, min, max, call.suffixes)
                        : probo_int(call.value.bytes, min, max));
    int_call_release(&call);
    return answer(accepted);
}

static PyObject *py_validate_int_in_range(PyObject *module, PyObject *args, PyObject *kwargs)
{
    struct int_call call;
    struct probo_explanation why = {0, PROBO_REASON_NONE};

    if (int_call_from(args, kwargs, "OOO|O:validate_int_in_range", &call) < 0)
        return NULL;
    const char *min = PyBytes_AsString(call.min), *max = PyBytes_AsString(call.max);
    int accepted =
        call.suffixes != NULL
            ? probo_explain_int_with_suffix(call.value.bytes, min, max, call.suffixes, &why)
            : probo_explain_int(call.value.bytes, min, max, &why);
    PyObject *result = NULL;
    if (accepted && call.value.stop < 0) {
        result = PyTuple_GetItem(args, 0);
        Py_INCREF(result);
    } else {
        reject(module, &call.value, "int_in_range", why);
    }
    int_call_release(&call);
    return result;
}

#define INT_ACCEPTS                                                                        \
    "a decimal integer from min to max inclusive, with nothing\n"                         \
    "before it, no '+' and no leading zero, followed by one of the suffixes when\n"       \
    "suffixes is given ('' in suffixes allows a bare number; without suffixes the\n"      \
    "number must end the text).  The bounds are ints or decimal strs of any\n"            \
    "size; the comparison is exact, nothing is converted to a machine integer.\n"         \
    "Suffixes are an iterable of str or bytes, matched whole and with case."

/* ---- URI authorities ------------------------------------------------------------------ */

static int authority_args(PyObject *args, PyObject *kwargs, const char *format,
                          PyObject **text, int *require_port)
{
    static char *keywords[] = {"", "require_port", NULL};
    *require_port = 0;
    return PyArg_ParseTupleAndKeywords(args, kwargs, format, keywords, text, require_port);
}

static PyObject *py_uri_authority(PyObject *module, PyObject *args, PyObject *kwargs)
{
    PyObject *arg;
    int require_port;
    char *bytes;
    Py_ssize_t size;
    (void)module;

    if (!authority_args(args, kwargs, "O|$p:uri_authority", &arg, &require_port))
        return NULL;
    /* As predicate(), with the flag. */
    if (PyBytes_Check(arg)) {
        if (PyBytes_AsStringAndSize(arg, &bytes, &size) < 0)
            return NULL;
        return answer((Py_ssize_t)strlen(bytes) == size &&
                      probo_uri_authority(bytes, require_port != 0));
    }
    struct text t;
    if (text_from(arg, &t, "text") < 0)
        return NULL;
    int accepted = t.stop < 0 && probo_uri_authority(t.bytes, require_port != 0);
    text_release(&t);
    return answer(accepted);
}

static PyObject *py_validate_uri_authority(PyObject *module, PyObject *args, PyObject *kwargs)
{
    PyObject *arg;
    int require_port;
    struct text t;
    struct probo_explanation why = {0, PROBO_REASON_NONE};

    if (!authority_args(args, kwargs, "O|$p:validate_uri_authority", &arg, &require_port))
        return NULL;
    if (text_from(arg, &t, "text") < 0)
        return NULL;
    if (probo_explain_uri_authority(t.bytes, require_port != 0, &why) && t.stop < 0) {
        text_release(&t);
        Py_INCREF(arg);
        return arg;
    }
    reject(module, &t, "uri_authority", why);
    text_release(&t);
    return NULL;
}

#define AUTHORITY_ACCEPTS                                                                  \
    "a URI authority, [user[:password]@]host[:port]: the host\n"                           \
    "a host name, an IPv4 address or a bracketed IPv6 address ('[::1]'), the\n"           \
    "port 0 to 65535; require_port makes the port mandatory.  At most 511 bytes.\n"       \
    "The empty text is accepted."

/* ---- Parts of an accepted value --------------------------------------------------------
 *
 * The parse_ functions return the parts the library recorded as plain tuples
 * (the package makes them into ipaddress objects and named tuples): texts as
 * slices of the caller's text, numbers as ints.  A rejection raises
 * probo.Rejected exactly as the validate_ functions do. */

/* The text of a span of t: for a str the slice between the characters that
 * hold its first byte and the byte after it (a part always ends where a
 * character does), for bytes the bytes decoded as UTF-8 with
 * surrogateescape, as os.fsdecode would (encode them the same way to get the
 * bytes back). */
static PyObject *part_text(PyObject *arg, const struct text *t, struct probo_span span)
{
    if (!t->is_str)
        return PyUnicode_DecodeUTF8(t->bytes + span.offset, (Py_ssize_t)span.length,
                                    "surrogateescape");
    if (PyUnicode_GetLength(arg) == t->size) /* ASCII: a byte is a character */
        return PyUnicode_Substring(arg, (Py_ssize_t)span.offset,
                                   (Py_ssize_t)(span.offset + span.length));
    return PyUnicode_Substring(arg, caller_offset(t, span.offset),
                               caller_offset(t, span.offset + span.length));
}

static PyObject *none(void)
{
    Py_INCREF(Py_None);
    return Py_None;
}

/* (family, packed, prefix length or None, zone or None) */
static PyObject *address_tuple(PyObject *arg, const struct text *t, const struct probo_address *a)
{
    int v4 = a->family == PROBO_ADDRESS_IPV4;
    PyObject *prefix = a->has_prefix ? PyLong_FromUnsignedLong(a->prefix_length) : none();
    PyObject *zone = a->has_zone ? part_text(arg, t, a->zone) : none();
    if (prefix == NULL || zone == NULL) {
        Py_XDECREF(prefix);
        Py_XDECREF(zone);
        return NULL;
    }
    return Py_BuildValue("(iy#NN)", v4 ? 4 : 6, (const char *)a->bytes, (Py_ssize_t)(v4 ? 4 : 16),
                         prefix, zone);
}

static PyObject *optional_part(PyObject *arg, const struct text *t, bool has,
                               struct probo_span span)
{
    return has ? part_text(arg, t, span) : none();
}

/* None for an empty authority, else (user, password, host, host kind, address
 * or None, port or None), the host kind 1 name, 2 IPv4, 3 IPv6. */
static PyObject *authority_tuple(PyObject *arg, const struct text *t,
                                 const struct probo_authority *a)
{
    if (!a->present)
        return none();
    PyObject *user = optional_part(arg, t, a->has_user, a->user);
    PyObject *password = optional_part(arg, t, a->has_password, a->password);
    PyObject *host = part_text(arg, t, a->host);
    PyObject *address = a->host_kind == PROBO_HOST_IPV4 || a->host_kind == PROBO_HOST_IPV6
                            ? address_tuple(arg, t, &a->address)
                            : none();
    PyObject *port = a->has_port ? PyLong_FromUnsignedLong(a->port_number) : none();
    if (user == NULL || password == NULL || host == NULL || address == NULL || port == NULL) {
        Py_XDECREF(user);
        Py_XDECREF(password);
        Py_XDECREF(host);
        Py_XDECREF(address);
        Py_XDECREF(port);
        return NULL;
    }
    return Py_BuildValue("(NNNiNN)", user, password, host, (int)a->host_kind, address, port);
}

typedef int (*address_parse)(const char *text, struct probo_address *parts,
                             struct probo_explanation *why);

static PyObject *parse_address(PyObject *module, PyObject *arg, const char *kind,
                               address_parse parse)
{
    struct text t;
    struct probo_address parts;
    struct probo_explanation why = {0, PROBO_REASON_NONE};
    PyObject *result = NULL;

    if (text_from(arg, &t, "text") < 0)
        return NULL;
    if (parse(t.bytes, &parts, &why) && t.stop < 0)
        result = address_tuple(arg, &t, &parts);
    else
        reject(module, &t, kind, why);
    text_release(&t);
    return result;
}

/* X(python name, parse function) */
#define PROBO_ADDRESS_PARSES(X)                                                                \
    X(ipv4, probo_parse_ipv4)                                                                  \
    X(ipv4_with_cidr, probo_parse_ipv4_with_cidr)                                              \
    X(ipv4_allow_cidr, probo_parse_ipv4_allow_cidr)                                            \
    X(ipv6, probo_parse_ipv6)                                                                  \
    X(ipv6_with_cidr, probo_parse_ipv6_with_cidr)                                              \
    X(ipv6_allow_cidr, probo_parse_ipv6_allow_cidr)

#define PROBO_DEFINE_PARSE(name, parse)                                                        \
    static PyObject *py_parse_##name(PyObject *module, PyObject *arg)                          \
    {                                                                                          \
        return parse_address(module, arg, #name, parse);                                       \
    }
PROBO_ADDRESS_PARSES(PROBO_DEFINE_PARSE)
#undef PROBO_DEFINE_PARSE

static PyObject *py_parse_uri_authority(PyObject *module, PyObject *args, PyObject *kwargs)
{
    PyObject *arg, *result = NULL;
    int require_port;
    struct text t;
    struct probo_authority parts;
    struct probo_explanation why = {0, PROBO_REASON_NONE};

    if (!authority_args(args, kwargs, "O|$p:parse_uri_authority", &arg, &require_port))
        return NULL;
    if (text_from(arg, &t, "text") < 0)
        return NULL;
    if (probo_parse_uri_authority(t.bytes, require_port != 0, &parts, &why) && t.stop < 0)
        result = authority_tuple(arg, &t, &parts);
    else
        reject(module, &t, "uri_authority", why);
    text_release(&t);
    return result;
}

/* (authority or None, path) */
static PyObject *py_parse_authority_and_path(PyObject *module, PyObject *arg)
{
    struct text t;
    struct probo_authority_and_path_parts parts;
    struct probo_explanation why = {0, PROBO_REASON_NONE};
    PyObject *result = NULL;

    if (text_from(arg, &t, "text") < 0)
        return NULL;
    if (probo_parse_authority_and_path(t.bytes, &parts, &why) && t.stop < 0) {
        PyObject *authority = authority_tuple(arg, &t, &parts.authority);
        PyObject *path = authority != NULL ? part_text(arg, &t, parts.path) : NULL;
        if (path != NULL)
            result = Py_BuildValue("(NN)", authority, path);
        else
            Py_XDECREF(authority);
    } else {
        reject(module, &t, "authority_and_path", why);
    }
    text_release(&t);
    return result;
}

/* None for an empty setting, else (scheme: 1 http, 2 https, 3 socks4, 4
 * socks5, authority) */
static PyObject *py_parse_proxy_url(PyObject *module, PyObject *arg)
{
    struct text t;
    struct probo_proxy_parts parts;
    struct probo_explanation why = {0, PROBO_REASON_NONE};
    PyObject *result = NULL;

    if (text_from(arg, &t, "text") < 0)
        return NULL;
    if (probo_parse_proxy(t.bytes, &parts, &why) && t.stop < 0) {
        if (!parts.present) {
            result = none();
        } else {
            PyObject *authority = authority_tuple(arg, &t, &parts.authority);
            if (authority != NULL)
                result = Py_BuildValue("(iN)", (int)parts.scheme, authority);
        }
    } else {
        reject(module, &t, "proxy_url", why);
    }
    text_release(&t);
    return result;
}

/* Entries parsed into room on the stack first; a longer list is parsed again
 * into a block that holds all of it. */
enum { entries_on_stack = 32 };

/* [(text, kind: 1 name, 2 domain, 3 IPv4, 4 IPv6, address or None)] */
static PyObject *py_parse_no_proxy_list(PyObject *module, PyObject *arg)
{
    struct text t;
    struct probo_noproxy_entry room[entries_on_stack], *entries = room;
    size_t count = 0;
    struct probo_explanation why = {0, PROBO_REASON_NONE};
    PyObject *result = NULL;

    if (text_from(arg, &t, "text") < 0)
        return NULL;
    int accepted = probo_parse_noproxy(t.bytes, entries, entries_on_stack, &count, &why);
    if (accepted && t.stop < 0 && count > entries_on_stack) {
        entries = PyMem_Malloc(count * sizeof *entries);
        if (entries == NULL) {
            text_release(&t);
            return PyErr_NoMemory();
        }
        accepted = probo_parse_noproxy(t.bytes, entries, count, &count, &why);
    }
    if (accepted && t.stop < 0) {
        result = PyList_New((Py_ssize_t)count);
        for (size_t i = 0; result != NULL && i < count; i++) {
            const struct probo_noproxy_entry *e = &entries[i];
            PyObject *text = part_text(arg, &t, e->span);
            PyObject *address = e->kind == PROBO_NOPROXY_IPV4 || e->kind == PROBO_NOPROXY_IPV6
                                    ? address_tuple(arg, &t, &e->address)
                                    : none();
            PyObject *entry = text != NULL && address != NULL
                                  ? Py_BuildValue("(OiO)", text, (int)e->kind, address)
                                  : NULL;
            Py_XDECREF(text);
            Py_XDECREF(address);
            if (entry == NULL)
                Py_CLEAR(result);
            else
                PyList_SetItem(result, (Py_ssize_t)i, entry);
        }
    } else {
        reject(module, &t, "no_proxy_list", why);
    }
    if (entries != room)
        PyMem_Free(entries);
    text_release(&t);
    return result;
}

/* (negative, digits, suffix as written) */
static PyObject *py_parse_int_in_range(PyObject *module, PyObject *args, PyObject *kwargs)
{
    struct int_call call;
    struct probo_integer parts;
    struct probo_explanation why = {0, PROBO_REASON_NONE};

    if (int_call_from(args, kwargs, "OOO|O:parse_int_in_range", &call) < 0)
        return NULL;
    const char *min = PyBytes_AsString(call.min), *max = PyBytes_AsString(call.max);
    int accepted =
        call.suffixes != NULL
            ? probo_parse_int_with_suffix(call.value.bytes, min, max, call.suffixes, &parts, &why)
            : probo_parse_int(call.value.bytes, min, max, &parts, &why);
    PyObject *result = NULL;
    if (accepted && call.value.stop < 0) {
        PyObject *arg = PyTuple_GetItem(args, 0);
        PyObject *digits = part_text(arg, &call.value, parts.digits);
        PyObject *suffix = digits != NULL ? part_text(arg, &call.value, parts.suffix) : NULL;
        if (suffix != NULL)
            result = Py_BuildValue("(ONN)", parts.negative ? Py_True : Py_False, digits, suffix);
        else
            Py_XDECREF(digits);
    } else {
        reject(module, &call.value, "int_in_range", why);
    }
    int_call_release(&call);
    return result;
}

/* ---- Package plumbing ---------------------------------------------------------------- */

static PyObject *py_reasons(PyObject *module, PyObject *unused)
{
    (void)module;
    (void)unused;
    PyObject *list = PyList_New(0);
    if (list == NULL)
        return NULL;
    for (int number = 1; number < reason_limit; number++) {
        const char *name = probo_reason_name((enum probo_reason)number);
        const char *message = probo_reason_message((enum probo_reason)number);
        if (name == NULL)
            continue;
        PyObject *row = Py_BuildValue("(iss)", number, name, message != NULL ? message : name);
        if (row == NULL || PyList_Append(list, row) < 0) {
            Py_XDECREF(row);
            Py_DECREF(list);
            return NULL;
        }
        Py_DECREF(row);
    }
    return list;
}

static PyObject *py_bind(PyObject *module, PyObject *args)
{
    PyObject *rejected, *reasons;
    if (!PyArg_ParseTuple(args, "OO!:_bind", &rejected, &PyList_Type, &reasons))
        return NULL;
    module_state *state = state_of(module);
    Py_INCREF(rejected);
    Py_INCREF(reasons);
    Py_CLEAR(state->rejected);
    Py_CLEAR(state->reasons);
    state->rejected = rejected;
    state->reasons = reasons;
    Py_RETURN_NONE;
}

#define PROBO_METHODS(name, check, explain, accepts)                                       \
    {#name, py_##name, METH_O, PREDICATE_DOC(name, accepts)},                              \
        {"validate_" #name, py_validate_##name, METH_O, VALIDATE_DOC(name)},

#define PARSE_DOC(name, signature)                                                         \
    name "($module, " signature ")\n--\n\n"                                                  \
    "The parts of an accepted text as plain tuples, for the probo package; a\n"           \
    "rejection raises probo.Rejected as the validate_ function does."
#define PROBO_PARSE_METHODS(name, parse)                                                   \
    {"parse_" #name, py_parse_##name, METH_O, PARSE_DOC("parse_" #name, "text, /")},

static PyMethodDef methods[] = {
    PROBO_TEXT_CHECKERS(PROBO_METHODS)
    {"int_in_range", (PyCFunction)(void (*)(void))py_int_in_range,
     METH_VARARGS | METH_KEYWORDS,
     "int_in_range($module, text, /, min, max, suffixes=None)\n--\n\n"
     "Return True if text is " INT_ACCEPTS TEXT_TAIL},
    {"validate_int_in_range", (PyCFunction)(void (*)(void))py_validate_int_in_range,
     METH_VARARGS | METH_KEYWORDS,
     "validate_int_in_range($module, text, /, min, max, suffixes=None)\n--\n\n"
     "Return text unchanged if int_in_range() accepts it; otherwise raise\n"
     "probo.Rejected saying where and why (never quoting the text).  For a str\n"
     "the offset is an index into the str."},
    {"uri_authority", (PyCFunction)(void (*)(void))py_uri_authority,
     METH_VARARGS | METH_KEYWORDS,
     "uri_authority($module, text, /, *, require_port=False)\n--\n\n"
     "Return True if text is " AUTHORITY_ACCEPTS TEXT_TAIL},
    {"validate_uri_authority", (PyCFunction)(void (*)(void))py_validate_uri_authority,
     METH_VARARGS | METH_KEYWORDS,
     "validate_uri_authority($module, text, /, *, require_port=False)\n--\n\n"
     "Return text unchanged if uri_authority() accepts it; otherwise raise\n"
     "probo.Rejected saying where and why (never quoting the text).  For a str\n"
     "the offset is an index into the str."},
    PROBO_ADDRESS_PARSES(PROBO_PARSE_METHODS)
    {"parse_uri_authority", (PyCFunction)(void (*)(void))py_parse_uri_authority,
     METH_VARARGS | METH_KEYWORDS, PARSE_DOC("parse_uri_authority", "text, /, *, require_port=False")},
    {"parse_authority_and_path", py_parse_authority_and_path, METH_O,
     PARSE_DOC("parse_authority_and_path", "text, /")},
    {"parse_proxy_url", py_parse_proxy_url, METH_O, PARSE_DOC("parse_proxy_url", "text, /")},
    {"parse_no_proxy_list", py_parse_no_proxy_list, METH_O,
     PARSE_DOC("parse_no_proxy_list", "text, /")},
    {"parse_int_in_range", (PyCFunction)(void (*)(void))py_parse_int_in_range,
     METH_VARARGS | METH_KEYWORDS,
     PARSE_DOC("parse_int_in_range", "text, /, min, max, suffixes=None")},
    {"_reasons", py_reasons, METH_NOARGS,
     "_reasons($module, /)\n--\n\n"
     "The library's reasons as (number, name, message) rows."},
    {"_bind", py_bind, METH_VARARGS,
     "_bind($module, rejected, reasons, /)\n--\n\n"
     "Give the module the exception class and the reasons by number."},
    {NULL, NULL, 0, NULL}};

static int module_exec(PyObject *module)
{
    if (PyModule_AddStringConstant(module, "header_version",
                                   Py_STRINGIFY(PROBO_VERSION_MAJOR) "." Py_STRINGIFY(
                                       PROBO_VERSION_MINOR) "." Py_STRINGIFY(PROBO_VERSION_PATCH)) < 0)
        return -1;
    return 0;
}

static int module_traverse(PyObject *module, visitproc visit, void *arg)
{
    module_state *state = state_of(module);
    Py_VISIT(state->rejected);
    Py_VISIT(state->reasons);
    return 0;
}

static int module_clear(PyObject *module)
{
    module_state *state = state_of(module);
    Py_CLEAR(state->rejected);
    Py_CLEAR(state->reasons);
    return 0;
}

static void module_free(void *module)
{
    module_clear((PyObject *)module);
}

static PyModuleDef_Slot slots[] = {{Py_mod_exec, (void *)module_exec}, {0, NULL}};

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "probo._probo",
    "The C half of the probo package: the checkers of libprobo and the explaining\n"
    "twins of libprobo-explain.  Use the probo package, not this module.",
    sizeof(module_state),
    methods,
    slots,
    module_traverse,
    module_clear,
    module_free};

PyMODINIT_FUNC PyInit__probo(void)
{
    return PyModuleDef_Init(&module_def);
}
