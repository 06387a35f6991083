"""Progress, stopping through the callback or Ctrl+C, and the GIL released during long calls."""
import _thread
import subprocess
import sys
import signal
import threading
import time

import numpy
import pytest

import korvane
from conftest import EXAMPLES

DAX = korvane.load(EXAMPLES / "dax.txt").values
# Long enough to be interrupted well before it ends (several seconds on two cores).
LONG_ESTIMATE = {"models": "all", "passes": 40, "refine": True, "threads": 1}


@pytest.mark.parametrize("run", [
    lambda progress: korvane.estimate(DAX, models=["ARCH1", "GARCH11"], passes=4,
                                      progress=progress),
    lambda progress: korvane.rs(DAX, progress=progress),
    lambda progress: korvane.variogram(DAX, progress=progress),
    lambda progress: korvane.variance_plot(DAX, progress=progress),
    lambda progress: korvane.correlation(DAX, progress=progress),
    lambda progress: korvane.simulate_harch(ranges=[(1, 1, 0.2), (2, 300, 1e-6)], seed=1,
                                            progress=progress),
])
def test_progress_rises_to_one_and_false_stops(run):
    fractions = []
    run(fractions.append)
    assert fractions[-1] == 1.0
    assert fractions == sorted(fractions)
    assert all(0 <= fraction <= 1 for fraction in fractions)

    calls = []

    def stop_at_first(fraction):
        calls.append(fraction)
        return False

    with pytest.raises(korvane.Stopped, match=r"^Calculation stopped\.$"):
        run(stop_at_first)
    assert len(calls) == 1


def test_an_estimate_stopped_late_stops_at_once_and_the_next_one_runs_whole():
    fractions = []

    def stop_past_half(fraction):
        fractions.append(fraction)
        return fraction < 0.5

    with pytest.raises(korvane.Stopped):
        korvane.estimate(DAX, models=["ARCH1", "GARCH11"], passes=6, progress=stop_past_half)
    assert 0.5 <= fractions[-1] < 0.6
    fits = korvane.estimate(DAX, models=["ARCH1", "GARCH11"], passes=6)
    assert [fit.model for fit in fits] == ["ARCH(1)", "GARCH(1,1)"]


def test_an_exception_of_the_callback_stops_and_propagates():
    def fail(fraction):
        raise RuntimeError("from the callback")

    with pytest.raises(RuntimeError, match="from the callback"):
        korvane.estimate(DAX, models=["GARCH11"], progress=fail)


def test_ctrl_c_stops_a_long_estimate_without_a_callback():
    # A process started in the background by a shell inherits SIGINT ignored, and Python then
    # leaves it so: the test sets Python's own handler, as an interactive start has it.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    timer = threading.Timer(0.3, _thread.interrupt_main)
    started = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            korvane.estimate(DAX, **LONG_ESTIMATE)
    finally:
        timer.cancel()
        signal.signal(signal.SIGINT, previous)
    assert time.monotonic() - started < 2.0


def test_a_long_estimate_lets_other_python_threads_run():
    # The estimate runs in a thread of its own; this thread counts while it runs. Were the GIL
    # held through the estimate, this thread could not wake from its sleeps until the end.
    finished = threading.Event()

    def estimate():
        try:
            korvane.estimate(DAX, models=["GARCH22"], passes=40, refine=True,
                             threads=1)
        finally:
            finished.set()

    worker = threading.Thread(target=estimate)
    started = time.monotonic()
    worker.start()
    ticks = 0
    while not finished.is_set():
        ticks += 1
        time.sleep(0.001)
    worker.join()
    elapsed = time.monotonic() - started
    assert elapsed > 0.1
    assert ticks >= 20


def test_calls_in_threads_give_the_results_of_calls_in_turn():
    expected = [korvane.simulate_garch(seed=seed, length=300).values for seed in (1, 2, 3, 4)]
    results = {}

    def simulate(seed):
        results[seed] = korvane.simulate_garch(seed=seed, length=300).values

    threads = [threading.Thread(target=simulate, args=(seed,)) for seed in (1, 2, 3, 4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for seed, values in zip((1, 2, 3, 4), expected):
        numpy.testing.assert_array_equal(results[seed], values)


# Run in a child interpreter with a time limit, so that a lock held across the callback fails
# the case instead of hanging the tests. Each call is made once plainly, once with a callback
# that simulates (itself with a callback), calls the same analysis, and lets another thread
# simulate while it waits: the result must be the same.
REENTRANT = """
import sys, threading
import numpy
import korvane
dax = korvane.load(sys.argv[1]).values
calls = {
    "simulate_harch": lambda p: korvane.simulate_harch(length=300, seed=5, progress=p).values,
    "rs": lambda p: korvane.rs(dax, progress=p).rs,
    "variance_plot": lambda p: korvane.variance_plot(dax, progress=p).log_variance,
    "variogram": lambda p: korvane.variogram(dax, progress=p).v,
    "correlation": lambda p: korvane.correlation(dax, progress=p).values,
    "estimate": lambda p: korvane.estimate(dax, models=["ARCH1", "GARCH11"], passes=3,
                                           threads=2, progress=p)[1].coefficients,
}
call = calls[sys.argv[2]]
plain = call(None)
checks = []
def callback(fraction):
    if len(checks) >= 3:
        return
    inner = korvane.simulate_harch(length=60, seed=2, progress=lambda f: None).values
    korvane.simulate_garch(length=60, seed=3)
    korvane.simulate_tarch(length=60, seed=4)
    other = threading.Thread(target=korvane.simulate_garch, kwargs={"length": 3000, "seed": 9})
    other.start()
    other.join()
    checks.append(numpy.array_equal(inner, korvane.simulate_harch(length=60, seed=2).values))
    if not checks[1:] and sys.argv[2] != "simulate_harch":
        checks.append(numpy.array_equal(call(None), plain, equal_nan=True))
again = call(callback)
print(numpy.array_equal(again, plain, equal_nan=True), len(checks) == 3 and all(checks))
"""


@pytest.mark.parametrize("name", ["simulate_harch", "rs", "variance_plot", "variogram",
                                  "correlation", "estimate"])
def test_a_progress_callback_may_call_korvane_again(name):
    try:
        child = subprocess.run([sys.executable, "-c", REENTRANT, str(EXAMPLES / "dax.txt"), name],
                               capture_output=True, text=True, timeout=120, check=False)
    except subprocess.TimeoutExpired:
        pytest.fail("the call did not end: a lock is held while the callback runs")
    assert child.returncode == 0, child.stderr
    assert child.stdout.split() == ["True", "True"]
