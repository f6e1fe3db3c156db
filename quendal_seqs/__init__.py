"""Sequence comparison: edit distances, similarities and pairwise alignment."""

from . import _generic

__all__ = ["_generic"]
