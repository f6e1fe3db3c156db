// One registration function per row of the Python function table; each lives with the code of
// its family and is called from function_table.cpp in the table's order.
#pragma once

#include <nanobind/nanobind.h>

namespace quendal_seqs::backend_generic {

void define_module(nanobind::module_ m, const char* docstring);

// Classes bound by their families: the prepared records and the threshold iterator (with its
// two methods, __iter__ and __next__).
void bind_prepared_affine_cigar_class(nanobind::module_& m);
void bind_prepared_farrar_score_class(nanobind::module_& m);
void bind_threshold_iterator_class(nanobind::module_& m);

// Alignment scores
void def_smith_waterman_score(nanobind::module_& m);
void def_smith_waterman_scores(nanobind::module_& m);
void def_needleman_wunsch_score(nanobind::module_& m);
void def_needleman_wunsch_scores(nanobind::module_& m);
void def_smith_waterman_top_k(nanobind::module_& m);

// Alignment paths
void def_smith_waterman_path(nanobind::module_& m);
void def_smith_waterman_path_info(nanobind::module_& m);
void def_needleman_wunsch_path(nanobind::module_& m);
void def_needleman_wunsch_path_info(nanobind::module_& m);

// CIGAR functions, digests, checkpointed and prepared affine CIGARs
void def_smith_waterman_cigar(nanobind::module_& m);
// Registered through digest_function. It takes the same arguments as smith_waterman_cigar but
// returns cigar_digest of the CIGAR text, an unsigned 64-bit value, instead of the text.
void def__smith_waterman_cigar_digest(nanobind::module_& m);
// Always runs the checkpointed affine traceback on the symbol channel, even when the two gap
// scores are equal, so it never takes the band or the linear routes that smith_waterman_cigar may
// take.
void def__smith_waterman_affine_checkpointed_cigar(nanobind::module_& m);
// Returns a _PreparedAffineCigar holding the symbol channel, the scores and the optimal local
// score. That score is computed once, from a token preprocessing of the same pair.
void def__prepare_smith_waterman_affine_cigar(nanobind::module_& m);
// Takes the record under the keyword prepared. The stored score serves as the expected score only
// if the local kind stored it; otherwise a score pass runs first.
void def__smith_waterman_affine_cigar_prepared(nanobind::module_& m);
// Bound to the same core as smith_waterman_cigar, so both give the same text for the same
// arguments.
void def_smith_waterman_trace_cigar(nanobind::module_& m);
// When the gap scores are equal and at most 0, this first tries the linear-space local route. It
// falls back to the smith_waterman_cigar core for any other scores, or when that route gives no
// text. The pair is read once up front so that the fallback can read it again.
void def_smith_waterman_trade_cigar(nanobind::module_& m);
void def_needleman_wunsch_cigar(nanobind::module_& m);
// Global counterpart of the local digest: the cigar_digest of the needleman_wunsch_cigar text.
void def__needleman_wunsch_cigar_digest(nanobind::module_& m);
// Like the local checkpointed CIGAR, it always uses the affine recurrence, equal gap scores
// included.
void def__needleman_wunsch_affine_checkpointed_cigar(nanobind::module_& m);
// Stores the global optimum, so only the global prepared trace skips its score pass with this
// record. A local trace of it computes its own score.
void def__prepare_needleman_wunsch_affine_cigar(nanobind::module_& m);
void def__needleman_wunsch_affine_cigar_prepared(nanobind::module_& m);
// Bound to the same core as needleman_wunsch_cigar.
void def_needleman_wunsch_trace_cigar(nanobind::module_& m);
// Also bound to the needleman_wunsch_cigar core, so it takes exactly the same route as
// needleman_wunsch_cigar.
void def_needleman_wunsch_trade_cigar(nanobind::module_& m);

// Levenshtein
void def_levenshtein_score(nanobind::module_& m);
void def_levenshtein_normalized_score(nanobind::module_& m);
void def_levenshtein_scores(nanobind::module_& m);
void def_levenshtein_normalized_scores(nanobind::module_& m);

// Smith-Waterman over the symbol channel
void def_smith_waterman_farrar_score(nanobind::module_& m);
void def_smith_waterman_farrar_scores(nanobind::module_& m);
void def__prepare_smith_waterman_farrar_score(nanobind::module_& m);
void def__smith_waterman_farrar_score_prepared(nanobind::module_& m);

// Scorer registry and all-pairs entry points
void seed_scorer_registry(nanobind::module_& m);
void def__register_scorer(nanobind::module_& m);
void def_cdist(nanobind::module_& m);
void def_cdist_above_threshold(nanobind::module_& m);
void def_cdist_top_k(nanobind::module_& m);

// Restricted Damerau-Levenshtein
void def_damerau_levenshtein_score(nanobind::module_& m);
void def_damerau_levenshtein_normalized_score(nanobind::module_& m);
void def_damerau_levenshtein_scores(nanobind::module_& m);
void def_damerau_levenshtein_normalized_scores(nanobind::module_& m);

// Hamming
void def_hamming_score(nanobind::module_& m);
void def_hamming_normalized_score(nanobind::module_& m);
void def_hamming_scores(nanobind::module_& m);
void def_hamming_normalized_scores(nanobind::module_& m);

// Indel
void def_indel_score(nanobind::module_& m);
void def_indel_normalized_score(nanobind::module_& m);
void def_indel_scores(nanobind::module_& m);
void def_indel_normalized_scores(nanobind::module_& m);

// True Damerau-Levenshtein
void def_true_damerau_levenshtein_score(nanobind::module_& m);
void def_true_damerau_levenshtein_normalized_score(nanobind::module_& m);
void def_true_damerau_levenshtein_scores(nanobind::module_& m);
void def_true_damerau_levenshtein_normalized_scores(nanobind::module_& m);

// Jaro and Jaro-Winkler
void def_jaro_similarity(nanobind::module_& m);
void def_jaro_winkler_similarity(nanobind::module_& m);
void def_jaro_similarities(nanobind::module_& m);
void def_jaro_winkler_similarities(nanobind::module_& m);

// Top-k and extract
void def_levenshtein_top_k(nanobind::module_& m);
void def_levenshtein_normalized_top_k(nanobind::module_& m);
void def_damerau_levenshtein_top_k(nanobind::module_& m);
void def_damerau_levenshtein_normalized_top_k(nanobind::module_& m);
void def_hamming_top_k(nanobind::module_& m);
void def_hamming_normalized_top_k(nanobind::module_& m);
void def_indel_top_k(nanobind::module_& m);
void def_indel_normalized_top_k(nanobind::module_& m);
void def_true_damerau_levenshtein_top_k(nanobind::module_& m);
void def_true_damerau_levenshtein_normalized_top_k(nanobind::module_& m);
void def_jaro_top_k(nanobind::module_& m);
void def_jaro_winkler_top_k(nanobind::module_& m);
void def_extract(nanobind::module_& m);

} // namespace quendal_seqs::backend_generic
