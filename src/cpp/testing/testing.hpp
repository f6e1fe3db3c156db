// The test-only module: internals that Python cannot reach through _generic. It binds no type
// that _generic binds; results are plain tuples, lists and numbers.
#pragma once

#include "module/errors.hpp"
#include "module/preprocess.hpp"

#include <nanobind/nanobind.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace quendal_seqs::testing {

void def_preprocess_testing(nanobind::module_& m);
void def_levenshtein_testing(nanobind::module_& m);
void def_top_k_testing(nanobind::module_& m);
void def_farrar_testing(nanobind::module_& m);
void def_threshold_testing(nanobind::module_& m);
void def_alignment_testing(nanobind::module_& m);
void def_paths_testing(nanobind::module_& m);
void def_edit_distance_testing(nanobind::module_& m);
void def_cigar_testing(nanobind::module_& m);
void def_registry_testing(nanobind::module_& m);

// A Python sequence of ints as tokens of one width (values are truncated to the width).
template <class Token>
std::vector<Token> tokens_from(nanobind::handle sequence) {
    std::vector<Token> out;
    for (nanobind::handle item : sequence)
        out.push_back(static_cast<Token>(nanobind::cast<std::uint64_t>(item)));
    return out;
}

template <class T>
nanobind::list list_from(const std::vector<T>& values) {
    nanobind::list out;
    for (const T& v : values)
        out.append(v);
    return out;
}

// The widths a test names, for with_cell_type: ValueError for any other.
inline const backend_generic::UnsupportedWidth bad_token_width{
    backend_generic::raise_value_error, "token width must be 8, 16, 32 or 64"};
inline const backend_generic::UnsupportedWidth bad_cell_width{backend_generic::raise_value_error,
                                                              "cell width must be 8, 16, 32 or 64"};

} // namespace quendal_seqs::testing
