// The module set-up: the docstring, the classes and the Python function table, in table order.
#include "module/registrations.hpp"
#include "module/result_classes.hpp"

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

// Each step runs in turn during import. An exception from any step ends the set-up, so no name
// after it is ever added to the module.
void define_module(nb::module_ m, const char* docstring) {
    // Every batch returns NumPy arrays. Imported here, a failure shows once, at import; imported
    // by the first array, it would fail on whatever that call's caller was short of (its
    // recursion depth, say), and NumPy refuses a second attempt in the same process.
    nb::module_::import_("numpy");
    m.attr("__doc__") = docstring;
    // The result, path and prepared-cigar classes go in before any function, so they come first in
    // the module's insertion-ordered __dict__.
    bind_alignment_result_class(m);
    bind_alignment_path_class(m);
    bind_prepared_affine_cigar_class(m);

    def_smith_waterman_score(m);
    def_smith_waterman_scores(m);
    def_smith_waterman_path(m);
    def_smith_waterman_path_info(m);
    def_smith_waterman_cigar(m);
    // Underscore-named entries are registered inline with the public functions around them, not in
    // a separate block.
    def__smith_waterman_cigar_digest(m);
    def__smith_waterman_affine_checkpointed_cigar(m);
    def__prepare_smith_waterman_affine_cigar(m);
    def__smith_waterman_affine_cigar_prepared(m);
    def_smith_waterman_trace_cigar(m);
    def_smith_waterman_trade_cigar(m);
    def_smith_waterman_farrar_score(m);
    def_smith_waterman_farrar_scores(m);

    // The prepared Farrar class sits between the two Farrar scoring functions and the two
    // underscore functions that follow it.
    bind_prepared_farrar_score_class(m);

    def__prepare_smith_waterman_farrar_score(m);
    def__smith_waterman_farrar_score_prepared(m);

    // These eleven calls repeat the first eleven Smith-Waterman entries name for name, without the
    // Farrar ones.
    def_needleman_wunsch_score(m);
    def_needleman_wunsch_scores(m);
    def_needleman_wunsch_path(m);
    def_needleman_wunsch_path_info(m);
    def_needleman_wunsch_cigar(m);
    def__needleman_wunsch_cigar_digest(m);
    def__needleman_wunsch_affine_checkpointed_cigar(m);
    def__prepare_needleman_wunsch_affine_cigar(m);
    def__needleman_wunsch_affine_cigar_prepared(m);
    def_needleman_wunsch_trace_cigar(m);
    def_needleman_wunsch_trade_cigar(m);
    // Each edit-distance metric adds four names in one order: score, normalized score, scores,
    // normalized scores. The Jaro pair that follows uses its own pattern.
    def_levenshtein_score(m);
    def_levenshtein_normalized_score(m);
    def_levenshtein_scores(m);
    def_levenshtein_normalized_scores(m);
    def_damerau_levenshtein_score(m);
    def_damerau_levenshtein_normalized_score(m);
    def_damerau_levenshtein_scores(m);
    def_damerau_levenshtein_normalized_scores(m);
    def_hamming_score(m);
    def_hamming_normalized_score(m);
    def_hamming_scores(m);
    def_hamming_normalized_scores(m);
    def_indel_score(m);
    def_indel_normalized_score(m);
    def_indel_scores(m);
    def_indel_normalized_scores(m);
    def_true_damerau_levenshtein_score(m);
    def_true_damerau_levenshtein_normalized_score(m);
    def_true_damerau_levenshtein_scores(m);
    def_true_damerau_levenshtein_normalized_scores(m);
    def_jaro_similarity(m);
    def_jaro_winkler_similarity(m);
    def_jaro_similarities(m);
    def_jaro_winkler_similarities(m);
    // The top-k functions follow in the same metric order as the blocks above, then Smith-Waterman
    // top-k and extract.
    def_levenshtein_top_k(m);
    def_levenshtein_normalized_top_k(m);
    def_damerau_levenshtein_top_k(m);
    def_damerau_levenshtein_normalized_top_k(m);
    def_hamming_top_k(m);
    def_hamming_normalized_top_k(m);
    def_indel_top_k(m);
    def_indel_normalized_top_k(m);
    def_true_damerau_levenshtein_top_k(m);
    def_true_damerau_levenshtein_normalized_top_k(m);
    def_jaro_top_k(m);
    def_jaro_winkler_top_k(m);
    def_smith_waterman_top_k(m);
    def_extract(m);

    // The scorer registry is seeded before _register_scorer and the cdist functions are defined,
    // so a failure here leaves none of them in the module.
    seed_scorer_registry(m);
    def__register_scorer(m);
    def_cdist(m);
    // The threshold iterator class is bound just before cdist_above_threshold, the function
    // registered after it.
    bind_threshold_iterator_class(m);
    def_cdist_above_threshold(m);
    def_cdist_top_k(m);
}

} // namespace quendal_seqs::backend_generic
