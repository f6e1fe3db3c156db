// The only code that sets a Python error by hand: each sets the error, then throws
// nanobind::python_error, which carries it to the dispatcher.
#pragma once

#include <nanobind/nanobind.h>

namespace quendal_seqs::backend_generic {

[[noreturn]] void raise_value_error(const char* message);
[[noreturn]] void raise_overflow_error(const char* message);
[[noreturn]] void raise_type_error(const char* message);
[[noreturn]] void raise_runtime_error(const char* message);
[[noreturn]] void raise_not_implemented_error(const char* message);
// An interpreter call returned failure with its error already set.
[[noreturn]] void raise_pending_error();
// Takes the new reference an interpreter call returned. A null result, or an object returned
// while an error is pending, is that call's failure: the pending error is raised.
nanobind::object checked_result(PyObject* result);

} // namespace quendal_seqs::backend_generic
