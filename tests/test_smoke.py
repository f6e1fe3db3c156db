from quendal_seqs import _generic as m


def test_typical_request():
    assert m.levenshtein_score(b"kitten", b"sitting") == 3
