#include "module/numpy_export.hpp"

#include <memory>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

void free_int64_result_vector(void* owner) noexcept {
    delete static_cast<std::vector<std::int64_t>*>(owner);
}

void free_float64_result_vector(void* owner) noexcept {
    delete static_cast<std::vector<double>*>(owner);
}

namespace {
// The capsule holds the vector object itself, never data(): a capsule over nullptr (an empty
// vector's data) would be None and never free anything.
template <class Array, class T>
Array export_vector(std::vector<T>&& values, void (*deleter)(void*) noexcept) {
    auto owner = std::make_unique<std::vector<T>>(std::move(values));
    nb::capsule capsule(owner.get(), deleter);
    std::vector<T>* vec = owner.release();
    return Array(vec->data(), {vec->size()}, capsule);
}
} // namespace

Int64Array export_int64(std::vector<std::int64_t>&& values) {
    return export_vector<Int64Array>(std::move(values), &free_int64_result_vector);
}

Float64Array export_float64(std::vector<double>&& values) {
    return export_vector<Float64Array>(std::move(values), &free_float64_result_vector);
}

} // namespace quendal_seqs::backend_generic
