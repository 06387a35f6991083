"""Results as a research desk uses them: they pickle, copy, print and stay as computed; fits
name their coefficients and test them; arrays are refused with the element at fault."""
import copy
import math
import pickle
import re
import subprocess
import sys

import numpy
import pytest

import korvane
from conftest import EXAMPLES, SOURCE_DIR

DAX = korvane.load(EXAMPLES / "dax.txt").values
CAC = korvane.load(EXAMPLES / "cac.txt").values
QUOTES = 100 + numpy.arange(200) % 7 * 0.5


def fields_of(result):
    """Every public attribute of a result, arrays as lists, nested results by their fields."""
    values = {}
    for name in dir(result):
        if name.startswith("_"):
            continue
        value = getattr(result, name)
        if callable(value):
            continue
        if isinstance(value, numpy.ndarray):
            value = (value.dtype.str, value.tolist())
        elif isinstance(value, list) and value and isinstance(value[0], korvane.RsSegment):
            value = [fields_of(item) for item in value]
        elif isinstance(value, korvane.LongMemoryEstimate):
            value = fields_of(value)
        values[name] = value
    return values


def results():
    """One result of every class, with its optional parts present where it has them."""
    fits = korvane.estimate(DAX, models=["ARCH1", "GARCH11"], passes=3, refine=True, se=True,
                            forecast=5)
    rs = korvane.rs(DAX, breakpoints=[88])
    long_memory = korvane.long_memory(DAX, seed=3)
    return {
        "DataSet": korvane.load(SOURCE_DIR / "tests" / "data" / "delimited" / "provider.csv"),
        "DataSet without dates": korvane.load(EXAMPLES / "dax.txt"),
        "Histogram": korvane.histogram(DAX),
        "Rs": rs,
        "RsSegment": rs.segments[0],
        "Rs with p-values": korvane.rs(DAX, breakpoints=[88], interp="absolute",
                                       permutations=19, seed=3),
        "RsSegment with its p-value": korvane.rs(DAX, permutations=19, seed=3).segments[0],
        "VariancePlot": korvane.variance_plot(DAX, interp="return"),
        "VariancePlot of quotes": korvane.variance_plot(DAX, interp="quote"),
        "Variogram": korvane.variogram(DAX),
        "Correlation": korvane.correlation(DAX, with_=CAC, between="2-1"),
        "Correlation with the robust band": korvane.correlation(DAX, interp="return",
                                                                band="robust"),
        "Volatility": korvane.volatility(DAX),
        "Simulation": korvane.simulate_garch(length=200, seed=1),
        "Fit": fits[1],
        "Fit without se": korvane.estimate(DAX, models=["ARCH1"], passes=3)[0],
        "Estimation": fits,
        "LongMemory": long_memory,
        "LongMemoryEstimate": long_memory.gph,
    }


RESULTS = results()


@pytest.mark.parametrize("name", RESULTS)
def test_every_result_pickles_and_copies_with_all_its_fields(name):
    result = RESULTS[name]
    for protocol in range(2, pickle.HIGHEST_PROTOCOL + 1):
        restored = pickle.loads(pickle.dumps(result, protocol=protocol))
        assert type(restored) is type(result)
        if name == "Estimation":
            assert restored.optimal == result.optimal
            assert [fields_of(fit) for fit in restored] == [fields_of(fit) for fit in result]
        else:
            assert fields_of(restored) == fields_of(result)
    for copied in (copy.copy(result), copy.deepcopy(result)):
        assert repr(copied) == repr(result)
    if name.startswith("Fit"):
        assert restored.fields() == result.fields()


@pytest.fixture(scope="module")
def pickled_results(tmp_path_factory):
    path = tmp_path_factory.mktemp("results") / "results.pickle"
    path.write_bytes(pickle.dumps(RESULTS, protocol=pickle.HIGHEST_PROTOCOL))
    return path


# In a child interpreter of its own: a pickler that aborts the process fails this case alone.
@pytest.mark.parametrize("protocol", [0, 1])
@pytest.mark.parametrize("name", RESULTS)
def test_pickle_protocols_0_and_1_raise_pickling_error(pickled_results, name, protocol):
    script = f"""
import pickle, sys
result = pickle.loads(open(sys.argv[1], "rb").read())[{name!r}]
try:
    pickle.dumps(result, protocol={protocol})
except pickle.PicklingError as error:
    print(error)
"""
    child = subprocess.run([sys.executable, "-c", script, str(pickled_results)],
                           capture_output=True, text=True, timeout=120, check=False)
    assert child.returncode == 0, child.stderr
    assert re.fullmatch(r"korvane\.\w+ pickles with protocol 2 or higher, not with protocol "
                        f"{protocol}\n", child.stdout), child.stdout


def test_a_pickled_state_of_another_class_is_refused():
    with pytest.raises(ValueError, match="not the pickled state of a korvane.Histogram"):
        korvane.Histogram.__new__(korvane.Histogram).__setstate__((1, 2))


@pytest.mark.parametrize("name", RESULTS)
def test_result_arrays_are_read_only_also_after_a_round_trip(name):
    result = RESULTS[name]
    for item in ([result, pickle.loads(pickle.dumps(result))] if name != "Estimation" else []):
        arrays = [value for value in (getattr(item, field) for field in dir(item)
                                      if not field.startswith("_"))
                  if isinstance(value, numpy.ndarray)]
        assert arrays or name.startswith("RsSegment") or name in ("LongMemory",
                                                                   "LongMemoryEstimate")
        for array in arrays:
            assert not array.flags.writeable
            with pytest.raises(ValueError, match="read-only"):
                array[0] = 1


def test_a_fit_changed_in_place_is_refused_and_agrees_with_its_fields():
    fit = RESULTS["Fit"]
    printed = fit.fields()
    with pytest.raises(ValueError):
        fit.coefficients[0] = 0.5
    assert fit.fields() == printed


@pytest.mark.parametrize("name, expected", [
    ("Histogram", r"<korvane.Histogram sections=\d+ minimum=-?[\d.e-]+ spread=[\d.e-]+ "
                  r"counts=array\(\d+\)>"),
    ("Rs", r"<korvane.Rs length_of_set=\d+ optimal_length=\d+ segments=2>"),
    ("RsSegment", r"<korvane.RsSegment range='\d+\.\.\d+' flag='!?' h_empirical=.*>"),
    ("VariancePlot of quotes", r"<korvane.VariancePlot range=\d+ block_sizes=array\(\d+\) "
                               r"intercept=None>"),
    ("Variogram", r"<korvane.Variogram max_lag=\d+ standardised=True lags=array\(\d+\)>"),
    ("Correlation", r"<korvane.Correlation between='2-1' lags=array\(\d+\) band=.* "
                    r"correlation=.*>"),
    ("Volatility", r"<korvane.Volatility block=5 block_count=\d+ band=.*>"),
    ("Simulation", r"<korvane.Simulation title='GARCH\(1,1\)' values=array\(200\)>"),
    ("Fit", r"<korvane.Fit GARCH\(1,1\) lnL=[\d.]+ c0=[\dE.-]+ c1=[\d.]+ b1=[\d.]+>"),
    ("DataSet without dates", r"<korvane.DataSet '.*', \d+ values>"),
    ("Estimation", r"Estimation\(\[<korvane.Fit ARCH\(1\) .*>, <korvane.Fit GARCH\(1,1\) .*>\], "
                   r"optimal='GARCH\(1,1\)'\)"),
])
def test_every_result_prints_what_it_holds(name, expected):
    assert re.fullmatch(expected, repr(RESULTS[name]))


def test_a_fit_names_its_coefficients_and_tests_them():
    arch, garch = RESULTS["Estimation"]
    assert arch.names == ["c0", "c1"]
    assert garch.names == ["c0", "c1", "b1"]
    for fit in (arch, garch):
        for values, errors in ((fit.tvalues, fit.se), (fit.robust_tvalues, fit.robust_se)):
            assert len(values) == len(fit.coefficients)
            for t, coefficient, error in zip(values, fit.coefficients, errors):
                if math.isnan(error):
                    assert math.isnan(t)
                else:
                    assert t == pytest.approx(coefficient / error, rel=1e-12)
        for t, p in [*zip(fit.tvalues, fit.pvalues), *zip(fit.robust_tvalues,
                                                          fit.robust_pvalues)]:
            if not math.isnan(t):
                assert p == pytest.approx(math.erfc(abs(t) / math.sqrt(2)), rel=1e-12)
    # The details korvane-batch prints hold the same standard errors.
    assert garch.details[0][1:] == [korvane.format_number(e) if e == e else "-"
                                    for e in garch.se]
    without = RESULTS["Fit without se"]
    assert without.names == ["c0", "c1"]
    assert (without.tvalues, without.pvalues, without.robust_tvalues,
            without.robust_pvalues) == (None, None, None, None)


def test_a_fit_without_admissible_coefficients_keeps_its_names():
    # Returns far too large for c0 <= 0.01: no candidate has a valid likelihood above -1e10.
    jumps = numpy.where(numpy.arange(60) % 2 == 0, 1.0, 1e6)
    fit = korvane.estimate(jumps, models=["GARCH22"], passes=2)[0]
    assert not fit.admissible
    assert fit.names == ["c0", "c1", "c2", "b1", "b2"]
    assert len(fit.coefficients) == 0
    assert repr(fit) == "<korvane.Fit GARCH(2,2) no admissible coefficients>"
    assert pickle.loads(pickle.dumps(fit)).fields() == fit.fields()


def test_to_pandas_gives_a_series_indexed_by_the_dates():
    pandas = pytest.importorskip("pandas")
    dated = RESULTS["DataSet"]
    series = dated.to_pandas()
    assert isinstance(series, pandas.Series)
    assert series.name == dated.title
    assert series.tolist() == dated.values.tolist()
    assert isinstance(series.index, pandas.DatetimeIndex)
    assert series.index.name == "date"
    assert list(series.index.date) == [d.astype(object) for d in dated.dates]
    # A copy: changing it leaves the data set as loaded.
    series.iloc[0] = -1.0
    assert dated.values[0] != -1.0
    plain = RESULTS["DataSet without dates"].to_pandas()
    assert plain.index.tolist() == list(range(len(DAX)))
    assert plain.tolist() == DAX.tolist()


@pytest.mark.parametrize("values, message", [
    (numpy.r_[QUOTES[:17], numpy.nan, QUOTES], "values[17] is not a number"),
    (numpy.r_[QUOTES[:3], -2.0, QUOTES], "values[3] = -2 is not positive"),
    (numpy.r_[QUOTES, 0.0], "values[200] = 0 is not positive"),
    (numpy.r_[QUOTES[:5], 2e15, QUOTES], "values[5] = 2E15 is too large (> 1e15)"),
    (numpy.r_[QUOTES[:5], numpy.inf, QUOTES], "values[5] = INF is too large (> 1e15)"),
    ([100.0] * 30 + [-0.5], "values[30] = -0.5 is not positive"),
])
def test_arrays_are_refused_by_the_element_at_fault(values, message):
    for analysis in (korvane.stats, korvane.histogram, korvane.rs, korvane.variogram,
                     korvane.variance_plot, korvane.correlation, korvane.volatility,
                     korvane.estimate):
        with pytest.raises(korvane.DataError) as raised:
            analysis(values)
        assert str(raised.value) == message, analysis.__name__


def test_the_second_series_is_named_by_its_argument():
    with pytest.raises(korvane.DataError, match=r"^with_\[2\] = -1 is not positive$"):
        korvane.correlation(QUOTES, with_=numpy.r_[QUOTES[:2], -1.0, QUOTES], between="2-1")


@pytest.mark.parametrize("call, name", [
    (lambda: korvane.stats("1,2,3"), "stats"),
    (lambda: korvane.stats(None), "stats"),
    (lambda: korvane.stats(12.5), "stats"),
    (lambda: korvane.stats([100.0] * 30 + ["x"]), "stats"),
    (lambda: korvane.stats(QUOTES, interp=3), "stats"),
    (lambda: korvane.histogram(QUOTES, sections="ten"), "histogram"),
    (lambda: korvane.rs(QUOTES, breakpoints=5), "rs"),
    (lambda: korvane.correlation(QUOTES, with_="other"), "correlation"),
    (lambda: korvane.volatility(QUOTES, block=[5]), "volatility"),
    (lambda: korvane.estimate(QUOTES, passes="ten"), "estimate"),
    (lambda: korvane.estimate({"a": 1}), "estimate"),
    (lambda: korvane.simulate_garch(order="one", seed=1), "simulate_garch"),
    (lambda: korvane.format_number("1.5"), "format_number"),
    (lambda: korvane.load(42), "load"),
])
def test_a_wrong_type_of_argument_raises_type_error_naming_the_function(call, name):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value).startswith(f"korvane.{name}(): "), str(raised.value)
    assert "_korvane" not in str(raised.value)


def test_the_public_functions_pickle_by_name():
    for name in ("load", "stats", "histogram", "rs", "variance_plot", "variogram",
                 "correlation", "volatility", "simulate_garch", "simulate_harch",
                 "simulate_tarch", "estimate", "format_number"):
        function = getattr(korvane, name)
        assert pickle.loads(pickle.dumps(function)) is function
        assert copy.deepcopy(function) is function
    assert pickle.loads(pickle.dumps(korvane.stats))(DAX) == korvane.stats(DAX)
