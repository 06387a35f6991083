"""Series far longer than the examples load, simulate and go through the analyses."""
import numpy

import korvane


def test_a_file_of_200_000_values_loads(tmp_path):
    quotes = 100 + numpy.arange(200_000) % 977
    path = tmp_path / "long.txt"
    path.write_text("Long series\n" + "".join(f"{q}\n" for q in quotes))
    loaded = korvane.load(path)
    assert len(loaded.values) == 200_000
    numpy.testing.assert_array_equal(loaded.values, quotes)
    assert korvane.stats(loaded.values)["max"] == 100 + 976


def test_a_million_steps_of_every_model_simulate():
    for simulation in (korvane.simulate_garch(length=1_000_000, seed=1),
                       korvane.simulate_harch(ranges=[(1, 1, 0.2), (2, 4, 0.05)],
                                              length=1_000_000, seed=1),
                       # Without the constants of the mean, whose drift would carry a million
                       # steps beyond 1e15.
                       korvane.simulate_tarch(a=[0, 0.01, 0.01], a2=[0, 0.01, 0.01],
                                              c=[0.0001, 0.01, 0.01], length=1_000_000,
                                              seed=1)):
        assert isinstance(simulation.values, numpy.ndarray)
        assert len(simulation.values) == 1_000_000
        assert numpy.all(simulation.values > 0)
