"""estimate() refines to the maximum by default and says when it has none."""
from pathlib import Path

import pytest

import korvane
from korvane import _korvane

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


@pytest.fixture(scope="module")
def dax():
    return korvane.load(EXAMPLES / "dax.txt").values


def test_estimate_refines_by_default(dax):
    # The grid's best GARCH(1,1) lies near ln L 5 902.8 and names ARCH(4) optimal; the maximum
    # is 5 961.40, with GARCH(1,1) optimal among the default models.
    fits = korvane.estimate(dax)
    garch = next(fit for fit in fits if fit.model == "GARCH(1,1)")
    assert garch.lnl == pytest.approx(5961.397, abs=1e-3)
    assert garch.converged
    assert fits.optimal == "GARCH(1,1)"
    grid = korvane.estimate(dax, models=["GARCH11"], refine=False)[0]
    assert grid.lnl < garch.lnl - 50
    assert not grid.converged


@pytest.mark.parametrize("models", [
    ["ARCH1", "GARCH11"], "ARCH1,GARCH11", ["arch(1)", "GARCH(1,1)"], "ARCH(1), garch(1, 1)",
])
def test_models_take_words_and_printed_names(dax, models):
    fits = korvane.estimate(dax[:300], models=models, passes=3)
    assert [fit.model for fit in fits] == ["ARCH(1)", "GARCH(1,1)"]


def test_constant_returns_have_no_fit_and_no_optimal_model():
    fits = korvane.estimate([100.0] * 300, models="ARCH1,GARCH11")
    for fit in fits:
        assert not fit.admissible
        assert fit.lnl is None
        assert not fit.converged
        assert fit.fields()[1] == _korvane.CONSTANT_RETURNS
    assert _korvane.CONSTANT_RETURNS == "The returns are constant: the likelihood has no maximum"
    assert fits.optimal is None
