"""The model options from Python: the words of korvane-batch estimate's --dist, --mean and
--variance-start, GJR models, parameters named in the order of their line, and the
Value-at-Risk of the forecast."""
import pickle

import numpy
import pytest

import korvane
from conftest import EXAMPLES
from korvane import universe

DAX = korvane.load(EXAMPLES / "dax.txt").values
CAC = korvane.load(EXAMPLES / "cac.txt").values
# The quantiles of the standard normal at 1 % and 5 %.
NORMAL_QUANTILES = (-2.3263478740408408, -1.6448536269514722)


@pytest.mark.parametrize("options, message", [
    ({"dist": "cauchy"}, "dist must be normal, t or ged"),
    ({"dist": ""}, "dist must be normal, t or ged"),
    ({"mean": "linear"}, "mean must be zero or constant"),
    ({"variance_start": "h0"}, "variance_start must be c0 or sample"),
])
def test_a_word_no_option_takes_is_refused_before_any_work(options, message):
    with pytest.raises(korvane.ParameterError, match=f"^{message}$") as raised:
        korvane.estimate(DAX, models="ARCH1", passes=2, **options)
    assert isinstance(raised.value, ValueError)


def test_the_default_words_fit_exactly_the_default_model():
    plain = korvane.estimate(DAX, models="ARCH2,GARCH11", passes=3, se=True, forecast=2)
    spelled = korvane.estimate(DAX, models="ARCH2,GARCH11", passes=3, se=True, forecast=2,
                               dist="Normal", mean="ZERO", variance_start="c0")
    for fit, same in zip(plain, spelled):
        assert same.fields() == fit.fields()
        assert same.details == fit.details
        assert (same.dist, same.mean, same.variance_start) == ("normal", "zero", "c0")
    assert plain[1].names == ["c0", "c1", "b1"]
    # The normal, zero-mean Value-at-Risk is the forecast standard deviation times the normal's
    # quantiles.
    garch = plain[1]
    assert garch.var.shape == (2, 2)
    for deviation, quantiles in zip(garch.forecast, garch.var):
        assert quantiles == pytest.approx([deviation * q for q in NORMAL_QUANTILES], rel=1e-9)


@pytest.mark.parametrize("dist, mean, start, names", [
    ("t", "zero", "c0", ["c0", "c1", "b1", "gamma1", "nu"]),
    ("ged", "constant", "sample", ["c0", "c1", "b1", "gamma1", "mu", "nu"]),
    ("normal", "constant", "sample", ["c0", "c1", "b1", "gamma1", "mu"]),
])
def test_a_gjr_fit_names_its_parameters_in_the_order_of_its_line(dist, mean, start, names):
    fit, = korvane.estimate(CAC, models=["GJR(1,1)"], passes=3, se=True, forecast=4, dist=dist,
                            mean=mean, variance_start=start)
    assert (fit.model, fit.family, fit.order) == ("GJR(1,1)", "GJR", 1)
    assert (fit.dist, fit.mean, fit.variance_start) == (dist, mean, start)
    assert fit.admissible and fit.converged
    assert fit.names == names
    assert fit.fields()[4:] == [korvane.format_number(c) for c in fit.coefficients]
    assert len(fit.se) == len(fit.robust_se) == len(names)
    # The quantiles of the return k steps ahead: mu + sqrt(h) q, q the same at every step, the
    # 1 % one below the 5 % one.
    mu = fit.coefficients[names.index("mu")] if "mu" in names else 0.0
    assert fit.var.shape == (4, 2)
    assert numpy.all(fit.var[:, 0] < fit.var[:, 1])
    scaled = (fit.var - mu) / fit.forecast[:, None]
    assert scaled == pytest.approx(numpy.tile(scaled[0], (4, 1)), rel=1e-9)
    assert [row[0] for row in fit.details][:3] == ["se", "robust_se", "diagnostics"]


def test_a_fit_with_options_pickles_prints_and_keeps_its_arrays_read_only():
    fits = korvane.estimate(CAC, models="GJR11,ARCH1", passes=3, forecast=3, dist="t",
                            mean="constant")
    fit = fits[0]
    assert repr(fit).startswith("<korvane.Fit GJR(1,1) lnL=")
    assert " gamma1=" in repr(fit) and " mu=" in repr(fit) and " nu=" in repr(fit)
    restored = pickle.loads(pickle.dumps(fits))
    assert restored.optimal == fits.optimal
    for before, after in zip(fits, restored):
        assert (after.names, after.fields(), after.details) == (before.names, before.fields(),
                                                                before.details)
        assert (after.dist, after.mean, after.variance_start) == ("t", "constant", "c0")
        assert after.var.tolist() == before.var.tolist()
        assert after.var.shape == (3, 2)
        for array in (before.var, after.var):
            with pytest.raises(ValueError, match="read-only"):
                array[0, 0] = 1
    without = korvane.estimate(CAC, models="GJR11", passes=3, refine=False)[0]
    assert without.var is None and pickle.loads(pickle.dumps(without)).var is None


def test_all_names_the_arch_and_garch_models_and_gjr_is_named_alone():
    names = korvane._korvane._model_names
    assert names("all") == ["ARCH(1)", "ARCH(2)", "ARCH(3)", "ARCH(4)", "GARCH(1,1)",
                            "GARCH(2,2)", "GARCH(3,3)", "GARCH(4,4)"]
    assert names(["gjr22", "GJR(1,1)"]) == ["GJR(2,2)", "GJR(1,1)"]
    with pytest.raises(korvane.ParameterError, match="GJR11, GJR22"):
        names("GJR33")


def test_the_universe_names_its_columns_by_the_parameters_and_takes_the_options():
    settings = universe.Settings("ARCH2,GJR11", refine=True, se=True, forecast=2, dist="ged",
                                 mean="constant", variance_start="sample")
    header = universe.columns(settings)
    assert header[:11] == ["file", "model", "dist", "mean", "variance_start", "lnL", "AIC", "SC",
                           "c0", "c1", "c2"]
    assert header[11:15] == ["b1", "gamma1", "mu", "nu"]
    assert header[-6:] == ["var1_1", "var5_1", "var1_2", "var5_2", "optimal", "message"]
    # The default options keep the columns of a run without them.
    assert universe.columns(universe.Settings("GARCH11"))[:8] == [
        "file", "model", "lnL", "AIC", "SC", "c0", "c1", "b1"]

    result = universe.estimate_group([CAC], settings)[0]
    rows = [dict(zip(header, row)) for row in universe.file_rows("cac.txt", result, settings)]
    assert [row["model"] for row in rows] == ["ARCH(2)", "GJR(1,1)"]
    for row, fit in zip(rows, result):
        assert (row["dist"], row["mean"], row["variance_start"]) == ("ged", "constant", "sample")
        assert [row[name] for name in fit.names] == fit.fields()[4:]
        assert [row[f"se_{name}"] or "-" for name in fit.names] == fit.details[0][1:]
        assert [row["var1_1"], row["var5_1"], row["var1_2"], row["var5_2"]] == [
            korvane.format_number(q) for q in fit.var.flatten()]
    assert rows[0]["b1"] == rows[0]["gamma1"] == ""


@pytest.mark.parametrize("words, message", [
    (["--dist", "cauchy"], "--dist must be normal, t or ged"),
    (["--mean", "linear"], "--mean must be zero or constant"),
    (["--variance-start", "h0"], "--variance-start must be c0 or sample"),
])
def test_the_universe_refuses_a_word_no_option_takes(tmp_path, capsys, words, message):
    with pytest.raises(SystemExit) as exited:
        universe.main([str(EXAMPLES / "dax.txt"), "--models", "GJR11", *words, "--out",
                       str(tmp_path / "out.tsv")])
    assert exited.value.code == 2
    assert capsys.readouterr().err.rstrip().endswith(message)
    assert not (tmp_path / "out.tsv").exists()


def test_the_universe_sizes_its_tasks_by_the_grids_the_search_evaluates():
    # First pass as the grid's table gives it, later passes at most 3 values per lag and 21
    # (GARCH(4,4): 11) of c0; GJR(1,1) searches GARCH(1,1)'s grid.
    settings = universe.Settings(["ARCH1", "GARCH44", "GJR11"], passes=3)
    points = (903 + 2 * 3 * 21) + (85293 + 2 * 3 ** 8 * 11) + (909 + 2 * 9 * 21)
    assert universe.seconds_per_quote(settings) == pytest.approx(
        universe.SECONDS_PER_EVALUATION_AND_QUOTE * points, rel=1e-12)
