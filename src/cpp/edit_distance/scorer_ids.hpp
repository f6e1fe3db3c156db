// The scorer ids through which extract and the all-pairs functions name the batch scorers; the
// batch functions are registered under them at start-up, and bind/scorer_table.hpp says what each
// id scores with.
#pragma once

#include <cstdint>

namespace quendal_seqs::backend_generic {

enum ScorerId : std::uint32_t {
    levenshtein_id = 0,
    levenshtein_normalized_id = 1,
    damerau_levenshtein_id = 2,
    damerau_levenshtein_normalized_id = 3,
    hamming_id = 4,
    hamming_normalized_id = 5,
    jaro_id = 6,
    jaro_winkler_id = 7,
    indel_id = 8,
    indel_normalized_id = 9,
    true_damerau_levenshtein_id = 10,
    true_damerau_levenshtein_normalized_id = 11,
};

// The highest id; every id from 0 to it names a scorer.
inline constexpr ScorerId last_scorer_id = true_damerau_levenshtein_normalized_id;

} // namespace quendal_seqs::backend_generic
