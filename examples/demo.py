"""What `make demo` runs: a few typical calls of each family of the backend."""

from quendal_seqs import _generic as g

print('levenshtein_score(b"kitten", b"sitting") =', g.levenshtein_score(b"kitten", b"sitting"))

print("\nEdit distances and similarities")
print('  levenshtein_score(["a", 1, None], ["a", 1]) =', g.levenshtein_score(["a", 1, None], ["a", 1]))
print('  damerau_levenshtein_score("ca", "abc") =', g.damerau_levenshtein_score("ca", "abc"))
print('  true_damerau_levenshtein_score("ca", "abc") =', g.true_damerau_levenshtein_score("ca", "abc"))
print('  hamming_score("karolin", "kathrin") =', g.hamming_score("karolin", "kathrin"))
print('  indel_score("kitten", "sitting") =', g.indel_score("kitten", "sitting"))
print('  jaro_winkler_similarity("MARTHA", "MARHTA") =', g.jaro_winkler_similarity("MARTHA", "MARHTA"))
print('  levenshtein_scores("kitten", ["kitchen", "kitten", "mitten"]) =',
      g.levenshtein_scores("kitten", ["kitchen", "kitten", "mitten"]))
print('  extract("kitten", ["kitchen", "kitten", "mitten", "fitting"], scorer=0, k=2) =',
      g.extract("kitten", ["kitchen", "kitten", "mitten", "fitting"], scorer=0, k=2))

print("\nAlignment scores and paths")
print('  smith_waterman_score("ACGT", "AGT") =', g.smith_waterman_score("ACGT", "AGT"))
print('  needleman_wunsch_score("GATTACA", "GCATGCU", gap_open_score=-3, gap_extend_score=-1) =',
      g.needleman_wunsch_score("GATTACA", "GCATGCU", gap_open_score=-3, gap_extend_score=-1))
path = g.needleman_wunsch_path("GATTACA", "GCATGCU", match_score=1)
print("  needleman_wunsch_path(...) =", path)
print("    rows:", path.aligned_query, "/", path.aligned_target)
print('  smith_waterman_path_info(b"heart", b"earth") =', g.smith_waterman_path_info(b"heart", b"earth"))

print("\nCIGAR strings")
print('  smith_waterman_cigar("ACGTTGCA", "ACGTGCA") =', g.smith_waterman_cigar("ACGTTGCA", "ACGTGCA"))
print('  needleman_wunsch_trade_cigar("ACGTTGCA", "ACGTGCA") =',
      g.needleman_wunsch_trade_cigar("ACGTTGCA", "ACGTGCA"))
prepared = g._prepare_smith_waterman_affine_cigar("ACGTTGCA", "ACGTGCA", gap_open_score=-3, gap_extend_score=-1)
print("  prepared affine CIGAR =", g._smith_waterman_affine_cigar_prepared(prepared))
