/*
 * Turns one query's scores against a target array into a Python list of (target, score, index)
 * tuples for the entries select_top_k keeps. The int64 and double entry points share one template,
 * and overloading on the score type picks the Python number for each score. Every step checks its
 * allocation, and the first failure raises the pending Python error, which drops the partial list.
 */
#include "edit_distance/bind/top_k.hpp"

#include "edit_distance/top_k_selection.hpp"
#include "module/errors.hpp"

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

PyObject* score_object(std::int64_t v) { return PyLong_FromLong(v); }
PyObject* score_object(double v) { return PyFloat_FromDouble(v); }

template <class Score>
nb::list top_k_list(PyObject* const* items, std::span<const Score> scores, std::size_t k,
                    bool higher_is_better) {
    const std::vector<HeapEntry<Score>> kept = select_top_k(scores, k, higher_is_better);
    nb::list out;
    for (const HeapEntry<Score>& e : kept) {
        nb::object score = nb::steal(score_object(e.score));
        nb::object index = nb::steal(PyLong_FromUnsignedLong(e.index));
        if (!score.is_valid() || !index.is_valid())
            raise_pending_error();
        // PyTuple_Pack takes references of its own, so items[e.index] stays borrowed, and score
        // and index drop theirs when this step ends; e.index must lie within the items array.
        nb::object entry = nb::steal(PyTuple_Pack(3, items[e.index], score.ptr(), index.ptr()));
        if (!entry.is_valid() || PyList_Append(out.ptr(), entry.ptr()) != 0)
            raise_pending_error();
    }
    return out;
}

} // namespace

nb::list top_k_int64(PyObject* const* items, std::span<const std::int64_t> scores, std::size_t k,
                     bool higher_is_better) {
    return top_k_list(items, scores, k, higher_is_better);
}

nb::list top_k_double(PyObject* const* items, std::span<const double> scores, std::size_t k,
                      bool higher_is_better) {
    return top_k_list(items, scores, k, higher_is_better);
}

} // namespace quendal_seqs::backend_generic
