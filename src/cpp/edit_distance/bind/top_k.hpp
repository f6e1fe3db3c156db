// The k best targets as a list of (target, score, index) tuples, in the selection's heap order.
#pragma once

#include <nanobind/nanobind.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace quendal_seqs::backend_generic {

// items: the targets' item array (TargetSnapshot::items()); score j belongs to items[j].
nanobind::list top_k_int64(PyObject* const* items, std::span<const std::int64_t> scores,
                           std::size_t k, bool higher_is_better);
nanobind::list top_k_double(PyObject* const* items, std::span<const double> scores, std::size_t k,
                            bool higher_is_better);

} // namespace quendal_seqs::backend_generic
