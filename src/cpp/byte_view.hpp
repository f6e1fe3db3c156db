// Input classification and zero-copy byte views: the byte road of the edit-distance scorers.
#pragma once

#include <Python.h>

#include <cassert>
#include <cstdint>
#include <span>

namespace quendal_seqs::backend_generic {

enum class ByteViewKind : std::uint8_t {
    none = 0,       // anything else
    bytes = 1,      // bytes or a subclass
    latin1_str = 2, // str whose storage kind is one byte per character
};

inline ByteViewKind classify(PyObject* obj) {
    const unsigned long flags = Py_TYPE(obj)->tp_flags;
    if (flags & Py_TPFLAGS_BYTES_SUBCLASS)
        return ByteViewKind::bytes;
    if (flags & Py_TPFLAGS_UNICODE_SUBCLASS) {
        assert(PyUnicode_IS_READY(obj));
        return PyUnicode_KIND(obj) == PyUnicode_1BYTE_KIND ? ByteViewKind::latin1_str
                                                           : ByteViewKind::none;
    }
    return ByteViewKind::none;
}

// Borrowed from `obj` for the length of the call; `kind` comes from classify(obj).
std::span<const std::uint8_t> read_byte_view(PyObject* obj, ByteViewKind kind);

// Both sides as byte views when both classify as byte-like (the query is classified first and
// alone when it is not), else false.
struct BytePair {
    std::span<const std::uint8_t> query, target;
};
bool both_byte_views(PyObject* query, PyObject* target, BytePair& out);

} // namespace quendal_seqs::backend_generic
