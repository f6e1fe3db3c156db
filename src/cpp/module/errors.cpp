/*
 * Sets a Python exception of the given type and message, then throws nanobind::python_error so
 * that nanobind carries the pending error out of the call. checked_result turns a raw interpreter
 * result into an owned object, or into that call's pending error.
 */
#include "module/errors.hpp"

namespace quendal_seqs::backend_generic {

namespace {
[[noreturn]] void raise(PyObject* type, const char* message) {
    PyErr_SetString(type, message);
    throw nanobind::python_error();
}
} // namespace

void raise_value_error(const char* message) { raise(PyExc_ValueError, message); }
void raise_overflow_error(const char* message) { raise(PyExc_OverflowError, message); }
void raise_type_error(const char* message) { raise(PyExc_TypeError, message); }
void raise_runtime_error(const char* message) { raise(PyExc_RuntimeError, message); }
void raise_not_implemented_error(const char* message) { raise(PyExc_NotImplementedError, message); }
void raise_pending_error() { throw nanobind::python_error(); }

nanobind::object checked_result(PyObject* result) {
    nanobind::object object = nanobind::steal(result);
    // The result is stolen first, so a non-null object returned with an error pending is released
    // as the throw unwinds.
    if (!object.is_valid() || PyErr_Occurred())
        raise_pending_error();
    return object;
}

} // namespace quendal_seqs::backend_generic
