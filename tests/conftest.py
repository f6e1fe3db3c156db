import os

from hypothesis import HealthCheck, settings

# Timing health checks are off: the suite shares the machine with builds.
settings.register_profile("dev", max_examples=60, deadline=None, suppress_health_check=[HealthCheck.too_slow])
settings.register_profile(
    "ci",
    max_examples=300,
    deadline=None,
    derandomize=True,
    print_blob=True,
    suppress_health_check=[HealthCheck.too_slow],
)
# `make sanitize` selects this one: a few random examples, drawn at edge lengths (forms.py),
# beside the deterministic edge tables, which run in full.
settings.register_profile(
    "sanitize",
    max_examples=8,
    deadline=None,
    derandomize=bool(os.environ.get("CI")),
    print_blob=True,
    suppress_health_check=[HealthCheck.too_slow],
)
settings.load_profile(os.environ.get("TEST_PROFILE") or ("ci" if os.environ.get("CI") else "dev"))
