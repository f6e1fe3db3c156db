// Argument conversion shared by every wrapper.
//
// Integers follow the rule callers know from int(): an exact int is taken directly, a float (or
// subclass) is refused, anything else goes through int() (so the str "3" converts), and the
// result must fit the target type. nanobind's stock casters only take objects with __index__.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace quendal_seqs::backend_generic {

template <class T>
bool int_rule(PyObject* o, T& out) noexcept {
    if (PyFloat_Check(o))
        return false;
    PyObject* n = PyLong_CheckExact(o) ? Py_NewRef(o) : PyNumber_Long(o);
    if (!n) {
        PyErr_Clear();
        return false;
    }
    bool ok;
    if constexpr (std::is_signed_v<T>) {
        const long long v = PyLong_AsLongLong(n);
        ok = !(v == -1 && PyErr_Occurred()) && v >= std::numeric_limits<T>::min() &&
             v <= std::numeric_limits<T>::max();
        out = static_cast<T>(v);
    } else {
        const unsigned long long v = PyLong_AsUnsignedLongLong(n); // negative: OverflowError
        ok = !(v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) &&
             v <= std::numeric_limits<T>::max();
        out = static_cast<T>(v);
    }
    if (!ok && PyErr_Occurred())
        PyErr_Clear();
    Py_DECREF(n);
    return ok;
}

// Plain-object arguments (score_cutoff, gap_*_score, width): a refusal is RuntimeError
// "std::bad_cast", as nanobind reports a failed nb::cast.
template <class T>
T cast_plain(nanobind::handle h) {
    T v{};
    if (!int_rule(h.ptr(), v)) {
        if (PyErr_Occurred())
            throw nanobind::python_error();
        throw nanobind::cast_error();
    }
    return v;
}

// score_cutoff: None and every negative value mean no cutoff (-1).
inline std::int64_t cutoff_from(nanobind::handle h) {
    if (h.is_none())
        return -1;
    const std::int64_t c = cast_plain<std::int64_t>(h);
    return c < 0 ? -1 : c;
}

// A typed integer argument: shown as "int" in signatures; a refusal makes the call not match,
// so nanobind raises its TypeError listing the signature.
template <class T>
struct IntArg {
    T value;
    operator T() const { return value; }
};

} // namespace quendal_seqs::backend_generic

namespace nanobind::detail {
template <class T>
struct type_caster<quendal_seqs::backend_generic::IntArg<T>> {
    NB_TYPE_CASTER(quendal_seqs::backend_generic::IntArg<T>, const_name("int"))
    bool from_python(handle src, uint32_t flags, cleanup_list*) noexcept {
        if (!(flags & static_cast<uint32_t>(cast_flags::convert)) && !PyLong_CheckExact(src.ptr()))
            return false;
        return quendal_seqs::backend_generic::int_rule(src.ptr(), value.value);
    }
    static handle from_cpp(const quendal_seqs::backend_generic::IntArg<T>& v, rv_policy,
                           cleanup_list*) noexcept {
        return make_caster<T>::from_cpp(v.value, rv_policy::copy, nullptr);
    }
};
} // namespace nanobind::detail
