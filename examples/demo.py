"""What `make demo` runs: a few typical calls of the landed functions."""

from quendal_seqs import _generic as g

print('levenshtein_score(b"kitten", b"sitting") =', g.levenshtein_score(b"kitten", b"sitting"))
print('levenshtein_score("flaw", "lawn") =', g.levenshtein_score("flaw", "lawn"))
print('levenshtein_score(["a", 1, None], ["a", 1]) =', g.levenshtein_score(["a", 1, None], ["a", 1]))
print('levenshtein_normalized_score("abcd", "abce") =', g.levenshtein_normalized_score("abcd", "abce"))
print('levenshtein_scores("kitten", ["kitchen", "kitten", "mitten"]) =',
      g.levenshtein_scores("kitten", ["kitchen", "kitten", "mitten"]))
