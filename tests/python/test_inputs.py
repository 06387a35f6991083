"""The arrays a call reads cannot change under it, and masked arrays are refused."""
import threading

import numpy
import pytest

import korvane
from conftest import EXAMPLES

DAX = korvane.load(EXAMPLES / "dax.txt").values
CAC = korvane.load(EXAMPLES / "cac.txt").values

# Each analysis with a progress callback, and the part of its result that depends on every
# quote; the caller's array is the first argument, or with_ for the second series.
ANALYSES = {
    "rs": lambda values, progress: korvane.rs(values, progress=progress).rs,
    "variance_plot": lambda values, progress: korvane.variance_plot(
        values, progress=progress).log_variance,
    "variogram": lambda values, progress: korvane.variogram(values, progress=progress).v,
    "correlation": lambda values, progress: korvane.correlation(
        values, progress=progress).values,
    "correlation with_": lambda values, progress: korvane.correlation(
        CAC, with_=values, between="2-1", progress=progress).values,
    # The standard errors and the forecast are computed from the quotes after the fit.
    "estimate": lambda values, progress: numpy.r_[tuple(
        getattr(fit, part) for fit in korvane.estimate(values, models=["GARCH11"], passes=3,
                                                       se=True, forecast=2, progress=progress)
        for part in ("coefficients", "se", "forecast"))],
}


def writeable(quotes):
    return quotes.copy(), lambda array: array


def read_only(quotes):
    # Read-only, but owning its memory: anyone holding it may make it writeable again.
    array = quotes.copy()
    array.flags.writeable = False

    def reopened(held):
        held.flags.writeable = True
        return held
    return array, reopened


def view(quotes):
    # A read-only view of a writeable array, written through the array.
    base = quotes.copy()
    array = base[:]
    array.flags.writeable = False
    return array, lambda held: base


def written_by_another_thread(quotes):
    array = quotes.copy()

    def through_a_thread(held):
        # Writes from a thread of its own while the call waits in its callback.
        class Proxy:
            def __setitem__(self, index, value):
                writer = threading.Thread(target=held.__setitem__, args=(index, value))
                writer.start()
                writer.join()
        return Proxy()
    return array, through_a_thread


@pytest.mark.parametrize("make", [writeable, read_only, view, written_by_another_thread])
@pytest.mark.parametrize("name", ANALYSES)
def test_an_array_changed_by_the_progress_callback_changes_nothing(name, make):
    analysis = ANALYSES[name]
    expected = analysis(DAX, None)
    values, writer = make(DAX)

    written = []

    def spoil(fraction):
        if not written:
            writer(values)[::7] = -1.0
            written.append(fraction)

    result = analysis(values, spoil)
    numpy.testing.assert_array_equal(result, expected)
    assert values[7] == -1.0  # the callback did write to the caller's array


@pytest.mark.parametrize("call", [
    lambda masked: korvane.stats(masked),
    lambda masked: korvane.histogram(masked),
    lambda masked: korvane.rs(masked),
    lambda masked: korvane.variance_plot(masked),
    lambda masked: korvane.variogram(masked),
    lambda masked: korvane.correlation(masked),
    lambda masked: korvane.correlation(DAX, with_=masked, between="2-1"),
    lambda masked: korvane.volatility(masked),
    lambda masked: korvane.estimate(masked, models=["ARCH1"], passes=2),
], ids=["stats", "histogram", "rs", "variance_plot", "variogram", "correlation",
        "correlation with_", "volatility", "estimate"])
def test_a_masked_array_is_refused(call):
    # The mask hides a spike that the analyses would otherwise read.
    values = DAX.copy()
    values[100] = 1e9
    masked = numpy.ma.masked_array(values, mask=numpy.arange(len(values)) == 100)
    with pytest.raises(TypeError, match=r"^korvane\.\w+\(\): (values|with_) is a masked array, "
                                        r"whose mask korvane does not honour"):
        call(masked)


def long_walk(length=200_000):
    steps = numpy.random.default_rng(7).normal(0, 0.01, length)
    return 100 * numpy.exp(numpy.cumsum(steps))


def test_a_long_array_is_read_in_place_pinned_for_the_call_and_released_after():
    base = long_walk()
    view = base[10:]
    expected = korvane.variogram(view.copy(), range=100).v
    seen = []

    def try_to_write(fraction):
        if not seen:
            seen.append((base.flags.writeable, view.flags.writeable))
            with pytest.raises(ValueError, match="read-only"):
                base[500] = -1.0
    result = korvane.variogram(view, range=100, progress=try_to_write)
    assert seen == [(False, False)]
    numpy.testing.assert_array_equal(result.v, expected)
    assert base.flags.writeable and view.flags.writeable
    base[500] = 5.0  # writeable again


def test_a_long_array_is_not_copied():
    import tracemalloc
    values = long_walk(1_000_000)
    tracemalloc.start()
    try:
        korvane.stats(values)
        korvane.variogram(values, range=100)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    # A copy of the values would be traced: numpy allocates through Python's tracer.
    assert peak < values.nbytes / 4


def test_pins_of_one_array_end_with_the_last_call_and_with_a_refusal():
    values = long_walk()
    korvane.correlation(values, with_=values, between="2-1", range=100)
    assert values.flags.writeable
    values[-1] = -2.0
    with pytest.raises(korvane.DataError, match=r"values\[199999\] = -2 is not positive"):
        korvane.stats(values)
    assert values.flags.writeable
    # An array its owner made read-only stays so.
    values[-1] = 2.0
    values.flags.writeable = False
    korvane.stats(values)
    assert not values.flags.writeable


def test_a_long_array_over_memory_of_another_owner_is_copied():
    # A bytearray's memory can be written through the bytearray, which no flag stops.
    walk = long_walk()
    buffer = bytearray(walk.tobytes())
    values = numpy.frombuffer(buffer, dtype=numpy.float64)
    expected = korvane.variogram(walk, range=100).v
    written = []

    def spoil(fraction):
        if not written:
            values[::7] = -1.0
            written.append(fraction)
    numpy.testing.assert_array_equal(
        korvane.variogram(values, range=100, progress=spoil).v, expected)
    assert values[7] == -1.0
