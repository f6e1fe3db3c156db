#include "module/batch.hpp"

#include "module/errors.hpp"

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

TargetSnapshot::TargetSnapshot(nb::handle targets) {
    sequence_ = nb::steal(PySequence_Fast(targets.ptr(), targets_message));
    if (!sequence_.is_valid())
        raise_pending_error();
    // PySequence_Fast hands back an exact list unchanged; copy it so that code run while
    // scoring cannot shrink the array we index.
    if (sequence_.ptr() == targets.ptr() && PyList_Check(sequence_.ptr())) {
        sequence_ = nb::steal(PyList_AsTuple(sequence_.ptr()));
        if (!sequence_.is_valid())
            raise_pending_error();
    }
    items_ = PySequence_Fast_ITEMS(sequence_.ptr());
    size_ = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence_.ptr()));
}

nb::object read_once(nb::handle side) {
    if (!PyIter_Check(side.ptr()))
        return nb::borrow(side);
    nb::object read = nb::steal(PySequence_Tuple(side.ptr()));
    if (!read.is_valid())
        raise_pending_error();
    return read;
}

nb::handle QueryReading::get() {
    if (!reading_.is_valid())
        reading_ = read_once(original_);
    return reading_;
}

} // namespace quendal_seqs::backend_generic
