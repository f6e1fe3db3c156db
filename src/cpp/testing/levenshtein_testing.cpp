#include "edit_distance/levenshtein.hpp"
#include "testing/testing.hpp"

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::testing {

namespace {

// The per-width names are the kernel that levenshtein_distance below reaches at each width.
static_assert(levenshtein_distance_bytes == &levenshtein_distance<std::uint8_t>);
static_assert(levenshtein_distance_u16 == &levenshtein_distance<std::uint16_t>);
static_assert(levenshtein_distance_u32 == &levenshtein_distance<std::uint32_t>);
static_assert(levenshtein_distance_u64 == &levenshtein_distance<std::uint64_t>);

// A kernel of one token width on two non-empty token lists, given the query's mask block.
template <class Kernel>
void def_block_kernel(nb::module_& m, const char* name, Kernel kernel) {
    m.def(
        name,
        [kernel](nb::handle query, nb::handle target, unsigned width, std::int64_t bound) {
            return with_cell_type(width, bad_token_width, [&](auto type) {
                using Token = typename decltype(type)::Token;
                const std::vector<Token> q = tokens_from<Token>(query),
                                         t = tokens_from<Token>(target);
                if (q.empty() || t.empty())
                    raise_value_error("empty side");
                return kernel(PatternBlock<Token>(std::span<const Token>(q)), q.size(),
                              std::span<const Token>(t), bound);
            });
        },
        "query"_a, "target"_a, "width"_a, "bound"_a = -1);
}

} // namespace

void def_levenshtein_testing(nb::module_& m) {
    // The kernel of one token width on token lists; width 8 is the byte kernel.
    m.def(
        "levenshtein_distance",
        [](nb::handle query, nb::handle target, unsigned width, std::int64_t cutoff) {
            return with_cell_type(width, bad_token_width, [&](auto type) {
                using Token = typename decltype(type)::Token;
                const std::vector<Token> q = tokens_from<Token>(query),
                                         t = tokens_from<Token>(target);
                return levenshtein_distance<Token>(q, t, cutoff);
            });
        },
        "query"_a, "target"_a, "width"_a, "cutoff"_a = -1);
    // Every word of every column, whatever the lengths: the kernel the band replaced.
    def_block_kernel(m, "levenshtein_multiword",
                     [](const auto& pm, std::size_t n, auto t, std::int64_t cutoff) {
                         return levenshtein_multiword(pm, n, t, cutoff);
                     });
    // One banded run under the bound k, whatever the lengths.
    def_block_kernel(
        m, "levenshtein_banded", [](const auto& pm, std::size_t n, auto t, std::int64_t k) {
            std::vector<std::uint64_t> state(2 * word_count(n));
            return levenshtein_banded(pm, n, t, static_cast<std::uint64_t>(k), state).value;
        });
}

} // namespace quendal_seqs::testing
