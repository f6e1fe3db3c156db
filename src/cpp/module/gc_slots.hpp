// The cycle collector's hooks for a class whose record holds Python references: a record type
// gives its visit and clear functions, and the class passes the two slots to nb::type_slots.
#pragma once

#include <nanobind/nanobind.h>

namespace quendal_seqs::backend_generic {

// Since Python 3.9 an instance of a heap type also refers to its type. traverse may run before
// the record is constructed, hence the readiness test.
template <class Record, int (*visit_record)(const Record&, visitproc, void*)>
int gc_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(self));
    if (!nanobind::inst_ready(self))
        return 0;
    return visit_record(*nanobind::inst_ptr<Record>(self), visit, arg);
}

template <class Record, void (*clear_record)(Record&)>
int gc_clear(PyObject* self) {
    if (nanobind::inst_ready(self))
        clear_record(*nanobind::inst_ptr<Record>(self));
    return 0;
}

} // namespace quendal_seqs::backend_generic
