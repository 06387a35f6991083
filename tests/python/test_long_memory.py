"""korvane.long_memory: the table of korvane-batch longmemory, its rows by method, and its
refusals."""
import math
import sys

import numpy
import pytest

import korvane
from conftest import EXAMPLES, SOURCE_DIR, printed

sys.path.insert(0, str(SOURCE_DIR / "bench"))
import fractional_noise  # noqa: E402

DAX = korvane.load(EXAMPLES / "dax.txt").values
METHODS = ["rs", "lo", "gph", "local_whittle", "dfa1", "dfa2"]


def fgn_quotes(n, hurst, seed):
    """Quotes whose returns are 0.01 times fractional Gaussian noise (the studies' generator)."""
    noise, _ = fractional_noise.fgn_pair(n, hurst, numpy.random.default_rng(seed))
    return fractional_noise.quotes_of_returns(noise, 0.01)


@pytest.mark.parametrize("interp", ["return", "squared", "absolute"])
def test_the_table_prints_as_korvane_batch_prints_it(batch, dax, tmp_path, interp):
    table = korvane.long_memory(DAX, interp=interp, bandwidth=0.7, seed=5)
    lines = batch("longmemory", dax, "--interp", interp, "--bandwidth", "0.7", "--seed", "5",
                  folder=tmp_path).splitlines()
    assert [line.split("  ")[0] for line in lines] == METHODS
    for line in lines:
        words = line.split("  ")
        row = getattr(table, words[0])
        if row.h is None:
            expected = ["-", "-", "-"]
        else:
            expected = printed([row.h, *row.ci])
        expected += printed([row.statistic, row.pvalue])
        if row.d is not None:
            expected += printed([row.d])
        assert words[1:] == expected
    assert table.rs.h is not None and table.interp == interp and table.n == len(DAX) - 1


def test_rows_carry_the_figures_their_methods_give():
    table = korvane.long_memory(fgn_quotes(4000, 0.8, 1), seed=1)
    for name in ("gph", "local_whittle"):
        row = getattr(table, name)
        assert row.method == name
        assert row.m == math.floor(4000 ** 0.65)
        assert row.h == pytest.approx(row.d + 0.5, abs=1e-15)
        assert row.ci[0] == pytest.approx(row.h - 1.959964 * row.se, abs=1e-6)
        assert row.statistic == pytest.approx(row.d / row.se, rel=1e-12)
    for name in ("rs", "dfa1", "dfa2"):
        row = getattr(table, name)
        assert row.d is None and row.se is None and row.m is None
        assert row.ci[0] < row.h < row.ci[1]
    assert table.lo.h is None and table.lo.ci is None
    # H = 0.8 is long memory by every method.
    assert {getattr(table, name).verdict for name in METHODS} == {"long memory"}
    frame = table.to_pandas()
    assert list(frame.index) == METHODS
    assert frame.loc["gph", "d"] == table.gph.d
    assert math.isnan(frame.loc["lo", "h"])
    assert "LongMemory interp='return'" in repr(table)


@pytest.mark.parametrize("arguments, message", [
    ({"interp": "quote"}, "Long memory is measured on returns, squared or absolute returns."),
    ({"bandwidth": 0.9}, "The bandwidth exponent must lie between 0.5 and 0.8."),
    ({"permutations": 5}, "The number of permutations must lie between 19 and 100000."),
])
def test_settings_outside_their_range_are_refused(arguments, message):
    with pytest.raises(korvane.ParameterError, match=message):
        korvane.long_memory(DAX, **arguments)


def test_a_short_series_is_refused_and_a_callback_stops_it():
    with pytest.raises(korvane.DataError,
                       match="Long memory needs a series of at least 128 values."):
        korvane.long_memory(DAX[:100])
    with pytest.raises(korvane.Stopped):
        korvane.long_memory(DAX, progress=lambda fraction: False)
    seen = []
    korvane.long_memory(DAX, progress=seen.append)
    assert seen[-1] == 1.0
