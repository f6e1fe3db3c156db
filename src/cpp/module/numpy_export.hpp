// One-dimensional NumPy results that own their buffer through a capsule (no copy).
#pragma once

#include <nanobind/nanobind.h>
#include <nanobind/ndarray.h>

#include <cstdint>
#include <vector>

namespace quendal_seqs::backend_generic {

using Int64Array = nanobind::ndarray<nanobind::numpy, std::int64_t, nanobind::ndim<1>>;
using Float64Array = nanobind::ndarray<nanobind::numpy, double, nanobind::ndim<1>>;

void free_int64_result_vector(void* owner) noexcept;
void free_float64_result_vector(void* owner) noexcept;

Int64Array export_int64(std::vector<std::int64_t>&& values);
Float64Array export_float64(std::vector<double>&& values);

} // namespace quendal_seqs::backend_generic
