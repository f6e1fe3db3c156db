#include "edit_distance/hamming.hpp"
#include "edit_distance/indel.hpp"
#include "edit_distance/jaro.hpp"
#include "edit_distance/osa.hpp"
#include "edit_distance/true_damerau.hpp"
#include "testing/damerau_matrix.hpp"
#include "testing/edit_rows.hpp"
#include "testing/testing.hpp"

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::testing {

// The byte road's name is the kernel true_damerau_levenshtein_distance reaches on bytes.
static_assert(true_damerau_levenshtein_distance_u8 ==
              &true_damerau_levenshtein_distance<std::uint8_t>);

namespace {

std::span<const std::uint8_t> bytes_of(const nb::bytes& b) {
    return {reinterpret_cast<const std::uint8_t*>(b.c_str()), b.size()};
}

// A one-word byte kernel: the query (1 to 64 bytes) fits one mask word.
template <class Kernel>
void def_byte_word_kernel(nb::module_& m, const char* name, Kernel kernel) {
    m.def(name, [kernel](const nb::bytes& query, const nb::bytes& target) {
        if (query.size() == 0 || query.size() > 64)
            raise_value_error("query must be 1 to 64 bytes");
        return kernel(bytes_of(query), bytes_of(target));
    });
}

// One kernel at an explicit token width, on two lists of ints.
template <class Kernel>
void def_kernel(nb::module_& m, const char* name, Kernel kernel) {
    m.def(
        name,
        [kernel](nb::handle query, nb::handle target, unsigned width) {
            return with_cell_type(width, bad_token_width, [&](auto type) {
                using Token = typename decltype(type)::Token;
                const std::vector<Token> q = tokens_from<Token>(query),
                                         t = tokens_from<Token>(target);
                return kernel(std::span<const Token>(q), std::span<const Token>(t));
            });
        },
        "query"_a, "target"_a, "width"_a);
}

} // namespace

void def_edit_distance_testing(nb::module_& m) {
    def_kernel(m, "damerau_levenshtein_distance",
               [](auto q, auto t) { return damerau_levenshtein_distance(q, t); });
    // The three-row programme whatever the query length (both sides non-empty).
    def_kernel(m, "damerau_levenshtein_distance_rows",
               [](auto q, auto t) { return damerau_levenshtein_distance_rows(q, t); });
    def_kernel(m, "indel_distance", [](auto q, auto t) { return indel_distance(q, t); });
    // The one-word byte kernels, for queries of 1 to 64 bytes.
    def_byte_word_kernel(m, "indel_distance_bytes_word", [](auto q, auto t) {
        return IndelKernels::word(PairMasks<std::uint8_t>{q}, q, t);
    });
    def_byte_word_kernel(m, "damerau_levenshtein_distance_bytes_word", [](auto q, auto t) {
        return DamerauLevenshteinKernels::word(PairMasks<std::uint8_t>{q}, q, t);
    });
    def_kernel(m, "indel_distance_rows", [](auto q, auto t) { return indel_distance_rows(q, t); });
    def_kernel(m, "true_damerau_levenshtein_distance",
               [](auto q, auto t) { return true_damerau_levenshtein_distance(q, t); });
    def_kernel(m, "true_damerau_levenshtein_matrix",
               [](auto q, auto t) { return true_damerau_levenshtein_matrix(q, t); });
    // The linear-space kernel at a forced cell width (both sides non-empty).
    def_kernel(m, "true_damerau_levenshtein_rows_16",
               [](auto q, auto t) { return true_damerau_levenshtein_rows<std::int16_t>(q, t); });
    def_kernel(m, "true_damerau_levenshtein_rows_32",
               [](auto q, auto t) { return true_damerau_levenshtein_rows<std::int32_t>(q, t); });
    def_kernel(m, "true_damerau_levenshtein_rows_64",
               [](auto q, auto t) { return true_damerau_levenshtein_rows<std::int64_t>(q, t); });
    def_kernel(m, "hamming_distance", [](auto q, auto t) {
        if (q.size() != t.size())
            raise_value_error("unequal lengths");
        return hamming_distance(q, t);
    });
    def_kernel(m, "jaro_similarity", [](auto q, auto t) { return jaro_similarity(q, t); });
    // The flag kernel whatever the lengths (both sides non-empty).
    def_kernel(m, "jaro_similarity_flags",
               [](auto q, auto t) { return jaro_similarity_flags(q, t); });
    // The block kernel whatever the lengths (both sides non-empty).
    def_kernel(m, "jaro_similarity_multiword", [](auto q, auto t) {
        using Token = typename decltype(q)::value_type;
        return jaro_multiword(PatternBlock<Token>(q), q, t);
    });
}

} // namespace quendal_seqs::testing
