"""Failures raise korvane.Error subclasses carrying the program's own message."""
import numpy
import pytest

import korvane

QUOTES = 100 + numpy.arange(200) % 7 * 0.5


def write(folder, name, text):
    path = folder / name
    path.write_bytes(text.encode())
    return path


@pytest.mark.parametrize("text, message", [
    ("title\r\n" + "1.5\r\n" * 5, "Unsufficient lenght of data..."),
    ("title\r\n" + "1.5\r\n" * 30 + "1,5\r\n", "Non mathematical symbol... (line 32)"),
    ("title\r\n" + "1.5\r\n" * 30 + "0\r\n", "One of data is ZERO... (line 32)"),
    ("title\r\n" + "1.5\r\n" * 30 + "2e15\r\n", "One of data is too large (>1e+15)... (line 32)"),
])
def test_refused_files_raise_load_error_with_the_loader_message(tmp_path, text, message):
    with pytest.raises(korvane.LoadError) as raised:
        korvane.load(write(tmp_path, "data.txt", text))
    assert str(raised.value) == message


def test_a_missing_file_says_why_and_a_folder_is_refused(tmp_path):
    missing = tmp_path / "missing.csv"
    with pytest.raises(korvane.LoadError) as raised:
        korvane.load(missing)
    assert str(raised.value) == f"Cannot open {missing}: No such file or directory"
    with pytest.raises(korvane.LoadError, match="^Cannot open .*: No such file or directory$"):
        korvane.load(bytes(tmp_path / "missing.txt"))
    with pytest.raises(korvane.LoadError, match=r"^Unsufficient lenght of data\.\.\.$"):
        korvane.load(write(tmp_path, "empty.txt", ""))
    with pytest.raises(korvane.LoadError, match="directory"):
        korvane.load(tmp_path)


# An element no data set could hold is named by its index (test_results); a wrong count has
# the loader's message.
@pytest.mark.parametrize("values, message", [
    (numpy.full(19, 100.0), "Unsufficient lenght of data..."),
])
def test_values_no_data_set_could_hold_raise_data_error(values, message):
    for analysis in (korvane.stats, korvane.histogram, korvane.variogram, korvane.estimate):
        with pytest.raises(korvane.DataError) as raised:
            analysis(values)
        assert str(raised.value) == message


@pytest.mark.parametrize("call, message", [
    (lambda: korvane.histogram(QUOTES, sections=4), "Number of sections must be from 5 to 175..."),
    (lambda: korvane.stats(QUOTES, interp="log"),
     "interp must be quote, return, squared or absolute"),
    (lambda: korvane.stats(QUOTES.reshape(20, 10)),
     "values must be a one-dimensional array of numbers"),
    (lambda: korvane.variogram(QUOTES, range=21), "range must be from 1 to 20 for 200 quotes"),
    (lambda: korvane.variance_plot(QUOTES, range=9), "range must lie between 10 and 100"),
    (lambda: korvane.correlation(QUOTES, between="2-1"), "between 2-1 needs a second series (with_)"),
    (lambda: korvane.volatility(QUOTES, block=2), "block must be a whole number from 3 to 20"),
    (lambda: korvane.rs(QUOTES, breakpoints=[11]),
     "breakpoint 11 is not a candidate length between the first and the last"),
    (lambda: korvane.estimate(QUOTES, models=["GARCH12"]),
     "unknown model 'GARCH12': models are ARCH1 .. ARCH4, GARCH11, GARCH22, GARCH33, GARCH44 "
     "and GJR11, GJR22"),
    (lambda: korvane.estimate(QUOTES, models="ARCH1,ARCH1"), "model ARCH1 named twice"),
    (lambda: korvane.estimate(QUOTES, passes=41), "passes must be a whole number from 2 to 40"),
    (lambda: korvane.estimate(QUOTES, refine=False, se=True),
     "se and forecast need refine=True: standard errors, residual tests and forecasts belong "
     "to a maximum of the likelihood, which only the refined fit reaches."),
    (lambda: korvane.estimate(QUOTES, refine=True, forecast=10001),
     "forecast must be a whole number of steps from 0 to 10000"),
    (lambda: korvane.simulate_garch(order=5, seed=1), "order is a whole number from 1 to 4"),
    (lambda: korvane.simulate_harch(ranges=[(1, 20001, 0.1), (1, 2, 0.1)], seed=1),
     "HARCH range ends may not exceed 20000 (the largest lag of the model)"),
    (lambda: korvane.simulate_tarch(length=49, seed=1),
     "length must be a whole number from 50 to 10000000"),
])
def test_settings_out_of_range_raise_parameter_error(call, message):
    with pytest.raises(korvane.ParameterError) as raised:
        call()
    assert str(raised.value) == message
    assert isinstance(raised.value, ValueError)


def test_analyses_that_refuse_their_data_say_why():
    with pytest.raises(korvane.DataError, match="at least 49 values"):
        korvane.rs(QUOTES[:40])
    with pytest.raises(korvane.DataError, match=r"^Unfortunately, insufficient lenght of data"):
        korvane.volatility(numpy.full(100, 42.0))


def test_a_failed_simulation_raises_simulation_error():
    with pytest.raises(korvane.SimulationError, match=r"^Bad parameters\.\.\. \(try decrease\)$"):
        korvane.simulate_garch(c=[0.0001, 50], b=[50], seed=1)


def test_every_error_is_a_korvane_error():
    for kind in (korvane.LoadError, korvane.DataError, korvane.ParameterError, korvane.Stopped,
                 korvane.SimulationError):
        assert issubclass(kind, korvane.Error)


NAN, INF = float("nan"), float("inf")


@pytest.mark.parametrize("simulate, settings, message", [
    (korvane.simulate_garch, {"c": [NAN, 0.4]}, "c[0] must be a finite number, not nan"),
    (korvane.simulate_garch, {"c": [0.0001, INF]}, "c[1] must be a finite number, not inf"),
    (korvane.simulate_garch, {"b": [-INF]}, "b[0] must be a finite number, not -inf"),
    (korvane.simulate_harch, {"c0": NAN}, "c0 must be a finite number, not nan"),
    (korvane.simulate_harch, {"ranges": [(1, 1, 0.1), (NAN, 3, 0.1)]},
     "ranges[1] from must be a finite number, not nan"),
    (korvane.simulate_harch, {"ranges": [(1, INF, 0.1), (2, 3, 0.1)]},
     "ranges[0] to must be a finite number, not inf"),
    (korvane.simulate_harch, {"ranges": [(1, 1, 0.1), (2, 3, NAN)]},
     "ranges[1] c must be a finite number, not nan"),
    (korvane.simulate_tarch, {"a": [0.001, NAN]}, "a[1] must be a finite number, not nan"),
    (korvane.simulate_tarch, {"a2": [INF, 0.01]}, "a2[0] must be a finite number, not inf"),
    (korvane.simulate_tarch, {"c": [0.01, NAN]}, "c[1] must be a finite number, not nan"),
    (korvane.simulate_tarch, {"threshold": NAN}, "threshold must be a finite number, not nan"),
    (korvane.simulate_tarch, {"delay": INF}, "delay must be a finite number, not inf"),
])
def test_coefficients_that_are_not_finite_raise_parameter_error(simulate, settings, message):
    with pytest.raises(korvane.ParameterError) as raised:
        simulate(length=100, seed=1, **settings)
    assert str(raised.value) == message
