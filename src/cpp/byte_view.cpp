/*
 * Zero-copy byte views over Python bytes and one-byte-per-character str, with the reading path
 * chosen by classify; each view borrows the object's own buffer.
 */
#include "byte_view.hpp"

#include <nanobind/nanobind.h>

namespace quendal_seqs::backend_generic {

std::span<const std::uint8_t> read_byte_view(PyObject* obj, ByteViewKind kind) {
    if (kind == ByteViewKind::bytes) {
        char* data = nullptr;
        Py_ssize_t size = 0;
        // On failure a Python exception is already set, and python_error rethrows it in C++.
        if (PyBytes_AsStringAndSize(obj, &data, &size) != 0)
            throw nanobind::python_error();
        return {reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
    }
    // Any kind other than bytes is read as a one-byte str, whose character count equals its byte
    // count.
    return {static_cast<const std::uint8_t*>(PyUnicode_DATA(obj)),
            static_cast<std::size_t>(PyUnicode_GET_LENGTH(obj))};
}

bool both_byte_views(PyObject* query, PyObject* target, BytePair& out) {
    const ByteViewKind query_kind = classify(query);
    if (query_kind == ByteViewKind::none)
        return false;
    const ByteViewKind target_kind = classify(target);
    if (target_kind == ByteViewKind::none)
        return false;
    // Reached only when both sides classify as byte-like, so on false out is left unchanged.
    out.query = read_byte_view(query, query_kind);
    out.target = read_byte_view(target, target_kind);
    return true;
}

} // namespace quendal_seqs::backend_generic
