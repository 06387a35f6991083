"""The module's results against korvane-batch's output on the example files, digit for digit."""
import pytest

import korvane
from conftest import SOURCE_DIR, export_rows, printed

DELIMITED = SOURCE_DIR / "tests" / "data" / "delimited"


def test_load_gives_the_title_and_the_quotes_in_file_order(batch, dax, tmp_path):
    data = korvane.load(dax)
    assert batch("load", dax, folder=tmp_path) == f"title: {data.title}\ncount: {len(data)}\n"
    lines = dax.read_text().splitlines()
    assert data.values.dtype.name == "float64"
    assert [float(line) for line in lines[1:] if line.strip()] == list(data.values)
    assert data.dates is None


@pytest.mark.parametrize("name, column", [
    ("provider.csv", None), ("provider.csv", "Open"), ("european.csv", 2),
    ("newest_first.csv", ""), ("quoted_thousands.csv", "Price"), ("single_column.csv", None),
    ("us_newest_first.csv", None), ("month_names.csv", None), ("three_decimals.csv", None),
    ("metadata_lines.csv", None), ("comments.csv", None), ("ragged.csv", None),
    ("mac_latin1.csv", None), ("unicode_text.utf16.txt", None),
    ("monthly_day_first.csv", None), ("monthly_month_first.csv", None),
    ("weekly_swiss.csv", None), ("business_days.csv", None), ("intraday.csv", None),
    ("nasdaq.csv", None), ("saved_as_text.txt", None),
])
def test_load_delimited_files_with_their_dates(batch, tmp_path, name, column):
    words = [] if column is None else ["--column", column]
    data = korvane.load(DELIMITED / name, column=column)
    lines = [f"title: {data.title}", f"count: {len(data)}",
             f"decimal mark: {data.decimal_mark}", f"skipped: {data.skipped}"]
    if data.dates is None:
        lines.append("order: as in the file")
    elif data.reversed:
        lines.append("order: reversed (newest first in the file)")
    else:
        lines.append("order: by date (oldest first in the file)")
    if data.dates is not None:
        timed = "hh:mm" in data.date_format
        assert data.dates.dtype.name == ("datetime64[s]" if timed else "datetime64[D]")
        assert len(data.dates) == len(data.values)
        assert list(data.dates) == sorted(data.dates)
        assert len(set(data.dates)) == len(data.dates)

        def shown(date):
            return str(date.astype("datetime64[m]")).replace("T", " ") if timed else str(date)

        lines += [f"date format: {data.date_format}", f"date reading: {data.date_format_reason}",
                  f"first: {shown(data.dates[0])}", f"last: {shown(data.dates[-1])}"]
    assert batch("load", DELIMITED / name, *words, folder=tmp_path) == "\n".join(lines) + "\n"
    # The value column of the default choice, in time order, as its twin in the input format.
    twin = DELIMITED / (name.replace(".csv", ".txt").replace(".utf16", "") if name.endswith(
        (".csv", ".tsv", ".utf16.txt")) else name.replace(".txt", ".plain.txt"))
    if column in (None, "") or name == "quoted_thousands.csv":
        assert list(data.values) == list(korvane.load(twin).values)


def test_load_takes_str_bytes_and_path_like_names_and_a_decimal_mark(batch, tmp_path):
    path = DELIMITED / "three_decimals.csv"
    by_path = korvane.load(path)
    assert by_path.decimal_mark == "."
    assert list(korvane.load(str(path)).values) == list(by_path.values)
    assert list(korvane.load(bytes(path)).values) == list(by_path.values)
    grouped = korvane.load(path, decimal_mark=",")
    assert grouped.decimal_mark == ","
    assert list(grouped.values) == pytest.approx([1000 * v for v in by_path.values])
    assert batch("load", path, "--decimal-mark", ",", folder=tmp_path).splitlines()[2] == (
        "decimal mark: ,")
    with pytest.raises(ValueError, match="decimal_mark"):
        korvane.load(path, decimal_mark=";")
    # A file of the input format has no decimal mark to tell.
    assert korvane.load(SOURCE_DIR / "examples" / "dax.txt").decimal_mark == ""


def test_a_delimited_column_that_is_not_there_raises_load_error(tmp_path):
    with pytest.raises(korvane.LoadError) as raised:
        korvane.load(DELIMITED / "provider.csv", column="Nothing")
    assert "Nothing" in str(raised.value)


@pytest.mark.parametrize("interp", ["quote", "return", "squared", "absolute"])
def test_stats(batch, dax, tmp_path, interp):
    result = korvane.stats(korvane.load(dax).values, interp=interp)
    expected = batch("stats", dax, "--interp", interp, folder=tmp_path)
    assert "".join(f"{name} {korvane.format_number(value)}\n"
                   for name, value in result.items()) == expected


@pytest.mark.parametrize("options", [{}, {"sections": 30, "interp": "absolute"}])
def test_histogram(batch, dax, tmp_path, options):
    words = [word for name, value in options.items() for word in (f"--{name}", value)]
    batch("histogram", dax, *words, folder=tmp_path)
    result = korvane.histogram(korvane.load(dax).values, **options)
    rows = export_rows(tmp_path / "frequency_distribution.prn")
    assert rows == [[label, str(count)] for label, count in
                    zip(printed(result.labels), result.counts)]
    assert result.sections == len(rows) - 1


@pytest.mark.parametrize("interp", ["return", "squared", "absolute"])
def test_rs_with_permutation_p_values(batch, dax, tmp_path, interp):
    expected = batch("rs", dax, "--breakpoints", 88, "--interp", interp, "--permutations", 49,
                     "--seed", 11, folder=tmp_path)
    result = korvane.rs(korvane.load(dax).values, breakpoints=[88], interp=interp,
                        permutations=49, seed=11)
    assert result.seed == 11
    lines = [f"length of set = {result.length_of_set}",
             f"optimal length of set = {result.optimal_length}",
             f"sqrt(1/N) = {korvane.format_number(result.sqrt_inverse_length)}",
             "p: two-sided permutation test of no dependence, 49 shuffles, seed 11"]
    for row in result.segments:
        assert 2 / 50 <= row.pvalue <= 1
        lines.append("  ".join([row.flag or "-", row.range,
                                *printed([row.h_empirical, row.h_theoretical, row.difference,
                                          row.pvalue])]))
    assert "\n".join(lines) + "\n" == expected


def test_rs_refuses_settings_of_the_permutation_test(dax):
    values = korvane.load(dax).values
    for kwargs, message in [({"interp": "quote"}, "interp must be"),
                            ({"permutations": 0}, "permutations must lie between 1"),
                            ({"seed": 4}, "seed needs permutations")]:
        with pytest.raises(ValueError, match=message):
            korvane.rs(values, **kwargs)
    assert korvane.rs(values).segments[0].pvalue is None


def test_rs_with_a_breakpoint(batch, dax, tmp_path):
    expected = batch("rs", dax, "--breakpoints", 88, folder=tmp_path)
    result = korvane.rs(korvane.load(dax).values, breakpoints=[88])
    lines = [f"length of set = {result.length_of_set}",
             f"optimal length of set = {result.optimal_length}",
             f"sqrt(1/N) = {korvane.format_number(result.sqrt_inverse_length)}"]
    for row in result.segments:
        lines.append("  ".join([row.flag or "-", row.range,
                                *printed([row.h_empirical, row.h_theoretical, row.difference])]))
    assert "\n".join(lines) + "\n" == expected


@pytest.mark.parametrize("options", [{}, {"interp": "quote", "range": 50}])
def test_variance_plot(batch, dax, tmp_path, options):
    words = [word for name, value in options.items() for word in (f"--{name}", value)]
    batch("variance", dax, *words, folder=tmp_path)
    result = korvane.variance_plot(korvane.load(dax).values, **options)
    columns = [result.log_block_size, result.log_variance]
    if result.reference_line is not None:
        columns.append(result.reference_line)
    expected = export_rows(tmp_path / "variance_plot.prn")
    assert [printed(row) for row in zip(*columns)] == expected
    assert (result.reference_line is None) == (options.get("interp") == "quote")


@pytest.mark.parametrize("options", [{}, {"interp": "squared", "range": 150}])
def test_variogram(batch, dax, tmp_path, options):
    words = [word for name, value in options.items() for word in (f"--{name}", value)]
    batch("variogram", dax, *words, folder=tmp_path)
    result = korvane.variogram(korvane.load(dax).values, **options)
    assert export_rows(tmp_path / "variogram.prn") == [
        [str(lag), value, "1"] for lag, value in zip(result.lags, printed(result.v))]


@pytest.mark.parametrize("options", [{}, {"with": True, "between": "2-1", "range": 40},
                                     {"with": True, "between": "2-2", "interp": "return"},
                                     {"with": True, "between": "1-2", "interp": "return",
                                      "band": "robust", "range": 30},
                                     {"interp": "absolute", "band": "iid"}])
def test_correlation(batch, dax, cac, tmp_path, options):
    words = []
    keywords = {}
    for name, value in options.items():
        if name == "with":
            words += ["--with", cac]
            keywords["with_"] = korvane.load(cac).values
        else:
            words += [f"--{name}", value]
            keywords[name] = value
    stdout = batch("correlation", dax, *words, folder=tmp_path)
    result = korvane.correlation(korvane.load(dax).values, **keywords)
    pairing = f"pairing: {result.pairing}\n" if "with" in options else ""
    assert stdout == f"{pairing}correlation = {korvane.format_number(result.correlation)}\n"
    if options.get("band") == "robust":
        assert len(result.robust_band) == len(result.lags)
        bands = list(result.robust_band)
    else:
        assert result.robust_band is None
        bands = [result.band] * len(result.lags)
    assert export_rows(tmp_path / "lagged_correlation.prn") == [
        [str(lag), value, korvane.format_number(-band), korvane.format_number(band)]
        for lag, value, band in zip(result.lags, printed(result.values), bands)]


@pytest.mark.parametrize("block", [5, 17])
def test_volatility(batch, dax, tmp_path, block):
    batch("volatility", dax, "--block", block, folder=tmp_path)
    result = korvane.volatility(korvane.load(dax).values, block=block)
    rows = []
    for lag, value in zip(result.lags, result.correlations):
        row = [str(lag), *printed([-result.band, result.band, value])]
        if lag >= 0:
            row.append(korvane.format_number(result.differences[lag]))
        rows.append(row)
    assert export_rows(tmp_path / "fine_coarse_volatilities.prn") == rows


@pytest.mark.parametrize("model, words, keywords", [
    ("garch", ["--order", 2, "--c", "0.0001,0.3,0.1", "--b", "0.3,0.2", "--length", 600],
     {"order": 2, "c": [0.0001, 0.3, 0.1], "b": [0.3, 0.2], "length": 600}),
    ("garch", ["--type", "arch"], {"type": "arch"}),
    ("harch", ["--c0", "0.0001", "--ranges", "1:1:0.2,2:5:0.05", "--length", 500],
     {"c0": 0.0001, "ranges": [(1, 1, 0.2), (2, 5, 0.05)], "length": 500}),
    ("tarch", ["--threshold", 0, "--delay", 1, "--a", "0.001,0.02,-0.01"],
     {"threshold": 0, "delay": 1, "a": [0.001, 0.02, -0.01]}),
])
def test_simulations_from_seed_1(batch, tmp_path, model, words, keywords):
    batch("simulate", model, *words, "--save", "series.txt", folder=tmp_path)
    simulate = getattr(korvane, f"simulate_{model}")
    result = simulate(**keywords, seed=1)
    lines = (tmp_path / "series.txt").read_bytes().decode().split("\r\n")
    assert lines == [result.title, *printed(result.values), ""]
    # The same seed gives the same series; another seed another one.
    assert list(simulate(**keywords, seed=1).values) == list(result.values)
    assert list(simulate(**keywords, seed=2).values) != list(result.values)


@pytest.mark.parametrize("words, keywords", [
    # korvane-batch keeps the grid search by default; estimate() refines unless told not to.
    ([], {"refine": False}),
    (["--refine"], {}),
    (["--models", "GARCH22,ARCH2", "--passes", 5, "--refine"],
     {"models": ["GARCH22", "ARCH2"], "passes": 5, "refine": True}),
])
def test_estimate(batch, dax, tmp_path, words, keywords):
    expected = batch("estimate", dax, *words, folder=tmp_path)
    fits = korvane.estimate(korvane.load(dax).values, **keywords)
    lines = ["  ".join(fit.fields()) for fit in fits] + [f"optimal: {fits.optimal}"]
    assert "\n".join(lines) + "\n" == expected
    for fit in fits:
        assert printed([fit.lnl, fit.aic, fit.sc, *fit.coefficients]) == fit.fields()[1:]
        assert len(fit.coefficients) == (2 * fit.order + 1 if fit.family == "GARCH"
                                         else fit.order + 1)


def test_any_sequence_of_numbers_gives_the_results_of_its_float64_array(dax):
    values = korvane.load(dax).values
    expected = korvane.stats(values, interp="return")
    assert korvane.stats(list(values), interp="return") == expected
    assert korvane.stats(values[::-1].copy()[::-1], interp="return") == expected


def test_estimate_with_standard_errors_and_forecast(batch, dax, tmp_path):
    expected = batch("estimate", dax, "--models", "ARCH2,GARCH11", "--passes", 4, "--refine",
                     "--se", "--forecast", 5, folder=tmp_path)
    fits = korvane.estimate(korvane.load(dax).values, models="ARCH2,GARCH11", passes=4,
                            refine=True, se=True, forecast=5)
    lines = []
    for fit in fits:
        lines.append("  ".join(fit.fields()))
        lines += ["  " + "  ".join(fields) for fields in fit.details]
    lines.append(f"optimal: {fits.optimal}")
    assert "\n".join(lines) + "\n" == expected
    for fit in fits:
        labels = [fields[0] for fields in fit.details]
        assert labels == ["se", "robust_se", "diagnostics", "forecast", "var"]
        for label, errors in (("se", fit.se), ("robust_se", fit.robust_se)):
            shown = fit.details[labels.index(label)][1:]
            if errors is None:
                assert len(shown) == 1  # what stands in place of the standard errors
            else:
                assert len(errors) == len(fit.coefficients)
                assert shown == ["-" if error != error else korvane.format_number(error)
                                 for error in errors]
        assert set(fit.diagnostics) == {"Q10", "Q20", "Q2_10", "Q2_20", "JB"}
        assert printed(fit.forecast) == fit.details[3][1:]
        assert printed(fit.var.flatten()) == fit.details[4][1:]
