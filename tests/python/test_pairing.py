"""Two series paired by date in korvane.correlation, as korvane-batch pairs two dated files."""
import numpy
import pytest

import korvane
from conftest import SOURCE_DIR, export_rows, printed

DELIMITED = SOURCE_DIR / "tests" / "data" / "delimited"
# Frankfurt closed on 2024-02-12; New York on 2024-01-15, and its 2024-01-24 close is null.
FRANKFURT = DELIMITED / "frankfurt_closes.csv"
NEW_YORK = DELIMITED / "new_york_closes.csv"
MARKETS_PAIRING = "31 common dates; 2 only in set 1, 1 only in set 2"


def test_two_dated_files_give_the_batch_pairing_and_numbers(batch, tmp_path):
    stdout = batch("correlation", FRANKFURT, "--with", NEW_YORK, "--interp", "return",
                   "--between", "2-1", folder=tmp_path)
    frankfurt, new_york = korvane.load(FRANKFURT), korvane.load(NEW_YORK)
    result = korvane.correlation(frankfurt, with_=new_york, interp="return", between="2-1")
    assert result.pairing == MARKETS_PAIRING
    assert f"pairing='{MARKETS_PAIRING}'" in repr(result)
    assert stdout == (f"pairing: {MARKETS_PAIRING}\n"
                      f"correlation = {korvane.format_number(result.correlation)}\n")
    assert export_rows(tmp_path / "lagged_correlation.prn") == [
        [str(lag), value, korvane.format_number(-result.band), korvane.format_number(result.band)]
        for lag, value in zip(result.lags, printed(result.values))]
    assert result.correlation > 0.9
    # Their pandas Series pair on their index the same way.
    pandas = pytest.importorskip("pandas")
    by_index = korvane.correlation(frankfurt.to_pandas(), with_=new_york.to_pandas(),
                                   interp="return", between="2-1")
    assert by_index.pairing == MARKETS_PAIRING
    assert list(by_index.values) == list(result.values)
    # Paired by position, the holidays shift one market against the other.
    shifted = korvane.correlation(frankfurt.values, with_=new_york.values, interp="return",
                                  between="2-1", align="position")
    assert shifted.pairing == ("set 2 has 32 quotes, set 1 33: the first 32 of each are paired, "
                               "by position")
    assert shifted.correlation < 0.5


def test_pandas_series_align_by_index_with_returns_taken_before_the_join():
    pandas = pytest.importorskip("pandas")
    rng = numpy.random.default_rng(5)
    quotes = 100 * numpy.cumprod(1 + rng.normal(0, 0.01, 300))
    days = pandas.bdate_range("2021-03-01", periods=300)
    whole = pandas.Series(quotes, index=days)
    # Shifted copies: the second starts seven days later, and one value is missing.
    later = whole.iloc[7:].copy()
    later.iloc[100] = numpy.nan
    result = korvane.correlation(whole, with_=later, interp="quote", between="1-2")
    assert result.pairing == "292 common dates; 8 only in set 1, 0 only in set 2"
    assert result.correlation == pytest.approx(1.0, abs=1e-12)
    # The return after the missing day is the second series' own, over two days.
    returns = korvane.correlation(whole, with_=later, interp="return", between="1-2")
    own = whole.pct_change()
    gap = later.index[100]
    expected_second = own.copy()
    after = whole.index.get_loc(gap) + 1
    expected_second.iloc[after] = whole.iloc[after] / whole.iloc[after - 2] - 1
    common = later.dropna().index[1:]
    expected = numpy.corrcoef(own[common], expected_second[common])[0, 1]
    assert returns.correlation == pytest.approx(expected, abs=1e-12)
    # By position the same values are a shifted series.
    by_position = korvane.correlation(whole.to_numpy(), with_=later.dropna().to_numpy(),
                                      interp="return", between="1-2", align="position")
    assert by_position.correlation < 0.5


def test_intraday_series_pair_on_date_and_time():
    pandas = pytest.importorskip("pandas")
    bars = pandas.date_range("2024-03-04 09:30", periods=60, freq="5min")
    values = 50 + numpy.sin(numpy.arange(60)) + numpy.arange(60) * 0.1
    first = pandas.Series(values, index=bars)
    second = first.drop(bars[10])
    result = korvane.correlation(first, with_=second, interp="quote", between="2-1")
    assert result.pairing == "59 common dates and times; 1 only in set 1, 0 only in set 2"
    assert result.correlation == pytest.approx(1.0, abs=1e-12)


def test_unequal_plain_arrays_are_refused_unless_paired_by_position():
    quotes = korvane.load(FRANKFURT).values
    with pytest.raises(korvane.ParameterError) as refused:
        korvane.correlation(quotes, with_=quotes[:25], between="2-1")
    assert str(refused.value) == (
        "values has 33 quotes and with_ 25, not paired by date (neither has dates): give "
        "pandas Series with a DatetimeIndex or DataSets with dates, or align=\"position\" to "
        "pair the first 25 of each by position")
    by_position = korvane.correlation(quotes, with_=quotes[:25], between="2-1", align="position")
    assert by_position.pairing == ("set 2 has 25 quotes, set 1 33: the first 25 of each are "
                                   "paired, by position")
    assert list(by_position.values) == list(
        korvane.correlation(quotes[:25], with_=quotes[:25], between="2-1").values)
    with pytest.raises(korvane.ParameterError, match="align must be"):
        korvane.correlation(quotes, with_=quotes, align="index")
    assert korvane.correlation(quotes).pairing is None


def test_a_correlation_pickled_without_a_pairing_note_loads():
    result = korvane.correlation(numpy.linspace(100, 120, 40))
    make, args, state = result.__reduce_ex__(2)[:3]
    restored = make(*args)
    restored.__setstate__(state[:5])
    assert restored.pairing is None
    numpy.testing.assert_array_equal(restored.values, result.values)
