import pytest

from quendal_seqs import _generic as m


class LyingLength(list):
    """A sequence whose len() differs from its item count: the normalization uses len()."""

    def __len__(self):
        return 10


def test_normalization_divides_by_python_lengths():
    assert m.indel_score(LyingLength("ab"), "ab") == 0
    assert m.indel_normalized_score(LyingLength("ab"), "ax") == 1 - 2 / 12
    assert list(m.indel_normalized_scores(LyingLength("ab"), ["ax"])) == [1 - 2 / 12]


def test_generator_query_has_no_length():
    assert m.indel_score((c for c in "ab"), "ab") == 0
    with pytest.raises(TypeError) as e:
        m.indel_normalized_score((c for c in "ab"), "ab")
    assert str(e.value) == "object of type 'generator' has no len()"
    with pytest.raises(TypeError) as e:
        m.indel_normalized_scores((c for c in "ab"), ["ab"])
    assert str(e.value) == "object of type 'generator' has no len()"


def test_query_length_is_taken_before_the_targets():
    with pytest.raises(TypeError) as e:
        m.indel_normalized_scores((c for c in "ab"), 5)
    assert str(e.value) == "object of type 'generator' has no len()"
