"""Korvane's analyses of financial time series, from Python.

The functions run the same computations as korvane-batch and give its results to the last
printed digit: format a number with format_number() to see it as the batch prints it.
Series go in as numpy arrays (or any sequence of numbers); a C-contiguous float64 array is
read in place, without a copy. Long calls release the GIL, take progress=callable (the
fraction done, 0 .. 1; returning False stops with Stopped) and stop on Ctrl+C.

    import korvane
    data = korvane.load("examples/dax.txt")
    korvane.stats(data.values, interp="return")["mean"]
    fits = korvane.estimate(data.values, models=["ARCH1", "GARCH11"], refine=True)
    fits.optimal, [fit.lnl for fit in fits]
"""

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
    ParameterError,
    Rs,
    RsSegment,
    Simulation,
    SimulationError,
    Stopped,
    VariancePlot,
    Variogram,
    Volatility,
    correlation,
    format_number,
    histogram,
    load,
    rs,
    simulate_garch,
    simulate_harch,
    simulate_tarch,
    stats,
    variance_plot,
    variogram,
    volatility,
)
from . import _korvane

__all__ = [
    "Correlation", "DataError", "DataSet", "Error", "Estimation", "Fit", "Histogram",
    "LoadError", "NO_ADMISSIBLE_COEFFICIENTS", "NO_OPTIMAL_MODEL", "ParameterError", "Rs",
    "RsSegment", "Simulation", "SimulationError", "Stopped", "VariancePlot", "Variogram",
    "Volatility", "correlation", "estimate", "format_number", "histogram", "load", "rs",
    "simulate_garch", "simulate_harch", "simulate_tarch", "stats", "variance_plot",
    "variogram", "volatility",
]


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


def estimate(values, models=None, passes=10, refine=True, se=False, forecast=0, *, threads=0,
             progress=None):
    """Fits ARCH(p) and GARCH(p,p) by maximum likelihood as korvane-batch estimate does.

    models: a list of "ARCH1" .. "ARCH4", "GARCH11" .. "GARCH44" or the printed names
    ("GARCH(1,1)", any case), a comma-separated string of them, or "all"; by default
    korvane-batch's ARCH1, ARCH2, ARCH3, ARCH4, GARCH11, GARCH22. passes: 2 .. 40 grid
    passes. refine (default True): maximise the likelihood from the grid's best point, the
    nested models' maxima and a variance-targeted point; Fit.converged says whether the
    result passed the maximum test. refine=False keeps the grid's best point, as
    korvane-batch does without --refine. se (with refine): standard errors, robust standard errors and residual
    tests of every admissible fit (Fit.se, .robust_se, .diagnostics). forecast (with refine):
    the volatility forecast 1 .. forecast steps ahead (Fit.forecast). Fit.details holds these
    as korvane-batch estimate --se --forecast prints them. threads: threads for the grid
    search (0: one per processor; the
    result does not depend on it). progress: a callable receiving the fraction done of all
    the models; returning False stops with Stopped, as does Ctrl+C (KeyboardInterrupt).

    Returns an Estimation: the list of Fit in the order of models, with .optimal.
    """
    fits, optimal = _korvane._estimate(values, models, passes, refine, se, forecast, threads,
                                       progress)
    return Estimation(fits, optimal)
