"""Korvane's analyses of financial time series, from Python.

The functions run the same computations as korvane-batch and give its results to the last
printed digit: format a number with format_number() to see it as the batch prints it.
Series go in as numpy arrays (or any sequence of numbers) of quotes (prices): at least 20
values and as many as memory holds, each in (0, 1e15]. A call works on values that cannot
change under it: a korvane result's array (DataSet.values, Simulation.values, read-only for
good) is read in place; so is an array of 65 536 values or more whose memory numpy owns,
pinned read-only for the call (the WRITEABLE flag of it and of every array it views cleared,
set again when the call ends, so a write meanwhile raises ValueError); any other array is
copied once at the start, so that writes to it by another thread or by a progress callable
during the call change nothing. Writes through another view made before the call are not
stopped by the pin. Masked arrays (numpy.ma) are refused with
TypeError: their mask is not honoured. Long calls release the GIL, take progress=callable
(the fraction done, 0 .. 1; returning False stops with Stopped) and stop on Ctrl+C; the
callable runs with no korvane lock held, so it may call korvane itself.

The model the fits use, as the estimate window computes it: the quotes q_0 .. q_{n-1} give
the simple returns r_t = (q_t - q_{t-1}) / q_{t-1}, t = 1 .. n-1 (not logarithmic, not
demeaned), taken as zero-mean normal with the conditional variance
h_t = c0 + c1 r_{t-1}^2 + ... + cp r_{t-p}^2 (+ b1 h_{t-1} + ... + bp h_{t-p} for GARCH),
lags before the first return left out, so that h_1 = c0. ln L sums the n-1 returns, with
the constant -(n/2) ln(2 pi) over the n quotes. These are the defaults: estimate()'s dist,
mean and variance_start choose Student t or GED innovations, a constant mean and the sample
start, and GJR models add the leverage effect.

Every result pickles (protocols 2 and higher; 0 and 1 raise pickle.PicklingError) and
deep-copies (for dask.distributed, multiprocessing and joblib), prints readably, and holds its
arrays read-only; the functions pickle too. A title that is not valid UTF-8 is kept as
DataSet.title_bytes and shown in .title with U+FFFD for each invalid byte; a file name is kept
as .file_name_bytes and given in .file_name as os.fsdecode gives it.

    import korvane
    data = korvane.load("examples/dax.txt")
    korvane.stats(data.values, interp="return")["mean"]
    fits = korvane.estimate(data.values, models=["ARCH1", "GARCH11"], refine=True)
    fits.optimal, [fit.lnl for fit in fits]
"""

import os
import numbers as _numbers
import sys as _sys

import numpy as _np

from ._korvane import (
    NO_ADMISSIBLE_COEFFICIENTS,
    NO_OPTIMAL_MODEL,
    Correlation,
    DataError,
    DataSet,
    Error,
    Fit,
    Histogram,
    LoadError,
    LongMemory,
    LongMemoryEstimate,
    ParameterError,
    Rs,
    RsSegment,
    Simulation,
    SimulationError,
    Stopped,
    VariancePlot,
    Variogram,
    Volatility,
)
from . import _korvane

__all__ = [
    "Correlation", "DataError", "DataSet", "Error", "Estimation", "Fit", "Histogram",
    "LoadError", "LongMemory", "LongMemoryEstimate", "NO_ADMISSIBLE_COEFFICIENTS", "NO_OPTIMAL_MODEL", "ParameterError", "Rs",
    "RsSegment", "Simulation", "SimulationError", "Stopped", "VariancePlot", "Variogram",
    "Volatility", "correlation", "estimate", "format_number", "histogram", "load", "long_memory", "rs",
    "simulate_garch", "simulate_harch", "simulate_tarch", "stats", "variance_plot",
    "variogram", "volatility",
]

# The public functions are plain Python functions over the module's, so that they pickle by
# name (dask.distributed's client.submit, multiprocessing, joblib), and a wrong type of
# argument is told by the public name.


def _series(function, argument, value):
    """`value` unless it cannot be a series of numbers (None, text, a mapping, one number, a
    masked array, whose mask the computations would not honour)."""
    if _is_masked(value):
        raise TypeError(f"korvane.{function}(): {argument} is a masked array, whose mask korvane "
                        "does not honour: pass the quotes to analyse as a plain array, e.g. "
                        f"{argument}.compressed()")
    if (value is None or isinstance(value, (str, bytes, dict, _numbers.Number))
            or not hasattr(value, "__len__") and not hasattr(value, "__array__")):
        raise TypeError(f"korvane.{function}(): {argument} must be an array or a sequence of "
                        f"numbers, not {type(value).__name__}")
    return value


def _is_masked(value):
    numpy_ma = _sys.modules.get("numpy.ma")
    return numpy_ma is not None and isinstance(value, numpy_ma.MaskedArray)


def _call(function, *args, **kwargs):
    """Calls the module's function; its refusal of an argument's type is raised again as a
    TypeError of korvane.<function>(). A TypeError of a progress callable passes as it is."""
    name = function.__name__.lstrip("_")
    try:
        return function(*args, **kwargs)
    except TypeError as error:
        if error.__traceback__.tb_next is not None:
            raise  # raised by Python code the function called
        text = str(error)
        if "incompatible function arguments" in text:
            lines = [line.strip() for line in text.splitlines() if line.strip()]
            accepted = next((line.split(". ", 1)[1] for line in lines if line[:1].isdigit()),
                            "")
            accepted = accepted.split(" -> ")[0].replace("numpy.ndarray[numpy.float64]",
                                                         "array of numbers")
            given = [type(value).__name__ for value in args]
            given += [f"{key}={type(value).__name__}" for key, value in kwargs.items()]
            text = (f"an argument has the wrong type: it takes {accepted}, it was given "
                    f"({', '.join(given)})")
        raise TypeError(f"korvane.{name}(): {text}") from None


def _documented(function):
    """Gives the decorated wrapper the docstring of the module's function, without the
    signature line pybind11 puts first."""
    def decorate(wrapper):
        text = function.__doc__ or ""
        first, _, rest = text.partition("\n")
        wrapper.__doc__ = rest.strip() if first.startswith(function.__name__ + "(") else text
        return wrapper
    return decorate


@_documented(_korvane.load)
def load(path, column=None, decimal_mark=None, date_format=None):
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise TypeError("korvane.load(): path must be a str, bytes or path-like object, not "
                        f"{type(path).__name__}")
    return _call(_korvane.load, path, column, decimal_mark, date_format)


@_documented(_korvane.format_number)
def format_number(value):
    return _call(_korvane.format_number, value)


@_documented(_korvane.stats)
def stats(values, *, interp="quote"):
    return _call(_korvane.stats, _series("stats", "values", values), interp=interp)


@_documented(_korvane.histogram)
def histogram(values, *, interp="return", sections=None):
    return _call(_korvane.histogram, _series("histogram", "values", values), interp=interp,
                 sections=sections)


@_documented(_korvane.rs)
def rs(values, *, breakpoints=(), interp="return", permutations=None, seed=None,
       progress=None):
    return _call(_korvane.rs, _series("rs", "values", values),
                 breakpoints=_whole_numbers("rs", "breakpoints", breakpoints), interp=interp,
                 permutations=permutations, seed=seed, progress=progress)


def _whole_numbers(function, argument, value):
    if isinstance(value, (str, bytes)) or not hasattr(value, "__iter__"):
        raise TypeError(f"korvane.{function}(): {argument} must be a sequence of whole "
                        f"numbers, not {type(value).__name__}")
    return list(value)


@_documented(_korvane.variance_plot)
def variance_plot(values, *, interp="squared", range=None, progress=None):
    return _call(_korvane.variance_plot, _series("variance_plot", "values", values),
                 interp=interp, range=range, progress=progress)


@_documented(_korvane.variogram)
def variogram(values, *, interp="absolute", range=None, progress=None):
    return _call(_korvane.variogram, _series("variogram", "values", values), interp=interp,
                 range=range, progress=progress)


def _seconds(dates):
    """datetime64 instants as whole seconds since 1970-01-01 (int64), as the module takes
    dates."""
    return _np.asarray(dates).astype("datetime64[s]").view("int64")


def _dated_series(function, argument, value):
    """The values and the dates (datetime64[s], or None) of a series argument: a pandas
    Series with a DatetimeIndex gives its values in the order of its index, without the rows
    whose value or date is missing, and its index; a DataSet its values and dates; any other
    series itself, without dates."""
    if isinstance(value, DataSet):
        dates = value.dates
        return value.values, None if dates is None else _seconds(dates)
    pandas = _sys.modules.get("pandas")
    if (pandas is not None and isinstance(value, pandas.Series)
            and isinstance(value.index, pandas.DatetimeIndex)):
        kept = value[value.notna() & value.index.notna()].sort_index()
        index = kept.index if kept.index.tz is None else kept.index.tz_localize(None)
        return kept.to_numpy(dtype="float64"), _seconds(index.to_numpy())
    return _series(function, argument, value), None


@_documented(_korvane.correlation)
def correlation(values, *, with_=None, interp="squared", between="1-1", range=None,
                progress=None, align="date", band="iid"):
    values, dates = _dated_series("correlation", "values", values)
    with_dates = None
    if with_ is not None:
        with_, with_dates = _dated_series("correlation", "with_", with_)
    return _call(_korvane.correlation, values, with_=with_, interp=interp, between=between,
                 range=range, progress=progress, align=align, _dates=dates,
                 _with_dates=with_dates, band=band)


@_documented(_korvane.long_memory)
def long_memory(values, *, interp="return", bandwidth=0.65, permutations=199, seed=None,
                progress=None):
    return _call(_korvane.long_memory, _series("long_memory", "values", values), interp=interp,
                 bandwidth=bandwidth, permutations=permutations, seed=seed, progress=progress)


@_documented(_korvane.volatility)
def volatility(values, *, block=5):
    return _call(_korvane.volatility, _series("volatility", "values", values), block=block)


@_documented(_korvane.simulate_garch)
def simulate_garch(*, type="garch", order=1, c=None, b=None, length=4000, seed):
    return _call(_korvane.simulate_garch, type=type, order=order, c=c, b=b, length=length,
                 seed=seed)


@_documented(_korvane.simulate_harch)
def simulate_harch(*, c0=0.0001, ranges=None, length=4000, seed, progress=None):
    return _call(_korvane.simulate_harch, c0=c0, ranges=ranges, length=length, seed=seed,
                 progress=progress)


@_documented(_korvane.simulate_tarch)
def simulate_tarch(*, a=None, a2=None, c=None, threshold=0.0, delay=0.0, length=4000, seed):
    return _call(_korvane.simulate_tarch, a=a, a2=a2, c=c, threshold=threshold, delay=delay,
                 length=length, seed=seed)


class Estimation(list):
    """The fits of estimate(), in the order the models were named, and the optimal model.

    A list of Fit; .optimal is the name of the admissible model with the smallest SC
    ("GARCH(1,1)"), or None when no model has admissible coefficients (korvane-batch then
    prints NO_OPTIMAL_MODEL and fails).
    """

    def __init__(self, fits, optimal):
        super().__init__(fits)
        self.optimal = optimal

    def __repr__(self):
        return f"Estimation({list.__repr__(self)}, optimal={self.optimal!r})"

    def __reduce__(self):
        return (Estimation, (list(self), self.optimal))


def estimate(values, models=None, passes=_korvane.DEFAULT_PASSES, refine=True, se=False, forecast=0, *,
             dist="normal", mean="zero", variance_start="c0", threads=0, progress=None):
    """Fits ARCH(p), GARCH(p,p) and GJR(p,p) by maximum likelihood as korvane-batch estimate
    does.

    The model, as the estimate window computes it: values are quotes (prices); their simple
    returns r_t = (q_t - q_{t-1}) / q_{t-1}, t = 1 .. n-1, are taken as zero-mean normal with
    the conditional variance h_t = c0 + sum c_j r_{t-j}^2 (+ sum b_j h_{t-j} for GARCH),
    lags before the first return left out, so that h_1 = c0; ln L sums the n-1 returns with
    the constant -(n/2) ln(2 pi) over the n quotes. AIC = 2k - 2 ln L, SC = k ln n - 2 ln L,
    k the number of estimated parameters. These are the defaults; the options, the words of
    korvane-batch estimate's --dist, --mean and --variance-start, change them:
    dist: "normal", "t" (Student t with unit variance, its degrees of freedom nu estimated) or
    "ged" (generalised error distribution, its shape nu estimated); mean: "zero" or
    "constant" (r_t = mu + e_t, mu estimated); variance_start: "c0" or "sample" (the squared
    residual and the variance before t = 1 are the mean squared residual, and ln L sums the
    n-1 returns alone, as gretl and R's fGarch start). GJR(p,p) adds gamma_j [e_{t-j} < 0]
    e_{t-j}^2 to GARCH(p,p). A fit with options other than the defaults, and a GJR fit, is
    always maximised locally after the grid.

    models: a list of "ARCH1" .. "ARCH4", "GARCH11" .. "GARCH44", "GJR11", "GJR22" or the
    printed names ("GARCH(1,1)", any case), a comma-separated string of them, or "all" (the
    ARCH and GARCH models); by default
    korvane-batch's ARCH1, ARCH2, ARCH3, ARCH4, GARCH11, GARCH22. passes: 2 .. 40 grid
    passes. refine (default True): maximise the likelihood from the grid's best point, the
    nested models' maxima and a variance-targeted point; Fit.converged says whether the
    result passed the maximum test. refine=False keeps the grid's best point, as
    korvane-batch does without --refine. se (with refine): standard errors, robust standard
    errors, their t-values and p-values and the residual tests of every admissible fit
    (Fit.se, .robust_se, .tvalues, .pvalues, .robust_tvalues, .robust_pvalues,
    .diagnostics). forecast (with refine): the volatility forecast 1 .. forecast steps ahead
    (Fit.forecast) and its Value-at-Risk, the 1 % and 5 % quantiles of the return at each
    step (Fit.var, forecast x 2). Fit.names names the coefficients in their order (c0, c1,
    b1, gamma1, mu, nu). Fit.details holds these as korvane-batch estimate --se --forecast prints
    them. threads: threads for the grid search (0: as many as its work pays for, at most one
    per processor; the result does not depend on it). progress: a callable receiving the fraction done of all the models;
    returning False stops with Stopped, as does Ctrl+C (KeyboardInterrupt).

    Returns an Estimation: the list of Fit in the order of models, with .optimal.
    """
    fits, optimal = _call(_korvane._estimate, _series("estimate", "values", values),
                          models=models, passes=passes, refine=refine, se=se,
                          forecast=forecast, dist=dist, mean=mean,
                          variance_start=variance_start, threads=threads, progress=progress)
    return Estimation(fits, optimal)
