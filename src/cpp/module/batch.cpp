#include "module/batch.hpp"

#include "module/errors.hpp"

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

nb::object fast_sequence(nb::handle object, const char* message) {
    PyObject* o = object.ptr();
    if (PyList_CheckExact(o) || PyTuple_CheckExact(o))
        return nb::borrow(object);
    // Written out rather than called, to check the iterator: CPython 3.11 hands out an iterator
    // of a released memoryview with its ValueError still pending, and the list built from that
    // iterator reads as empty or fails, by the state of the type cache.
    PyObject* iterator = PyObject_GetIter(o);
    if (!iterator && PyErr_ExceptionMatches(PyExc_TypeError)) {
        PyErr_Clear();
        raise_type_error(message);
    }
    const nb::object it = checked_result(iterator);
    return checked_result(PySequence_List(it.ptr()));
}

nb::object list_as_tuple(nb::handle list) {
    PyObject* l = list.ptr();
    for (;;) {
        // Allocated before the items are read: allocating can collect garbage, and a finalizer
        // can change the list (PyList_AsTuple reads the array it took before allocating).
        const Py_ssize_t size = PyList_GET_SIZE(l);
        nb::object tuple = checked_result(PyTuple_New(size));
        if (PyList_GET_SIZE(l) != size)
            continue;
        for (Py_ssize_t i = 0; i < size; ++i)
            PyTuple_SET_ITEM(tuple.ptr(), i, Py_NewRef(PyList_GET_ITEM(l, i)));
        return tuple;
    }
}

TargetSnapshot::TargetSnapshot(nb::handle targets) {
    sequence_ = fast_sequence(targets, targets_message);
    // An exact list comes back unchanged; copy it so that code run while scoring cannot shrink
    // the array we index.
    if (sequence_.ptr() == targets.ptr() && PyList_Check(sequence_.ptr()))
        sequence_ = list_as_tuple(sequence_);
    items_ = PySequence_Fast_ITEMS(sequence_.ptr());
    size_ = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence_.ptr()));
}

nb::object read_once(nb::handle side) {
    if (!PyIter_Check(side.ptr()))
        return nb::borrow(side);
    return checked_result(PySequence_Tuple(side.ptr()));
}

nb::handle QueryReading::get() {
    if (!reading_.is_valid())
        reading_ = read_once(original_);
    return reading_;
}

} // namespace quendal_seqs::backend_generic
