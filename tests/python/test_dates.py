"""Dates as the file establishes them: the day-month order, times of day, the override."""
import pickle

import numpy as np
import pytest

import korvane
from conftest import SOURCE_DIR

DELIMITED = SOURCE_DIR / "tests" / "data" / "delimited"


def test_monthly_dates_read_in_the_order_their_spacing_establishes():
    expected = np.array([f"{2019 + i // 12}-{i % 12 + 1:02d}-01" for i in range(60)],
                        dtype="datetime64[D]")
    for name, form in (("monthly_day_first.csv", "dd/mm/yyyy"),
                       ("monthly_month_first.csv", "mm/dd/yyyy")):
        data = korvane.load(DELIMITED / name)
        assert data.date_format == form
        assert data.date_format_reason.startswith("day and month fit both ways; spaced regularly")
        assert list(data.dates) == list(expected)


def test_date_format_overrides_the_spacing_and_is_checked():
    forced = korvane.load(DELIMITED / "monthly_day_first.csv", date_format="mm/dd/yyyy")
    assert str(forced.dates[-1]) == "2023-01-12"
    assert (forced.date_format, forced.date_format_reason) == ("mm/dd/yyyy", "as chosen")
    with pytest.raises(korvane.LoadError, match=r'^Not a date under dd/mm/yyyy: "01/31/2024"'):
        korvane.load(DELIMITED / "nasdaq.csv", date_format="dd/mm/yyyy")
    with pytest.raises(ValueError, match="Unknown date format"):
        korvane.load(DELIMITED / "nasdaq.csv", date_format="yyyy/dd/mm")
    with pytest.raises(TypeError, match="date_format"):
        korvane.load(DELIMITED / "nasdaq.csv", date_format=1)


def test_intraday_bars_keep_their_times_of_day():
    data = korvane.load(DELIMITED / "intraday.csv")
    assert data.dates.dtype == np.dtype("datetime64[s]")
    assert data.dates[0] == np.datetime64("2024-03-04T14:30:00")
    assert data.dates[-1] == np.datetime64("2024-03-05T10:30:00")
    steps = np.diff(data.dates).astype(int)
    # Five-minute steps, and the night from 16:00 to 09:30.
    assert set(steps) == {300, 17 * 3600 + 1800}
    series = data.to_pandas()
    assert series.index.is_unique and series.index.is_monotonic_increasing
    again = pickle.loads(pickle.dumps(data))
    assert again.dates.dtype == np.dtype("datetime64[s]")
    assert list(again.dates) == list(data.dates)
    assert again.date_format == "dd/mm/yyyy hh:mm"


def test_values_as_providers_write_them_and_a_table_under_any_name():
    nasdaq = korvane.load(DELIMITED / "nasdaq.csv")
    assert nasdaq.title == "nasdaq.csv: Close/Last"
    assert list(nasdaq.values) == list(korvane.load(DELIMITED / "nasdaq.txt").values)
    swiss = korvane.load(DELIMITED / "weekly_swiss.csv")
    assert swiss.values[0] == 1200.0 and swiss.values[1] == 1237.88
    french = korvane.load(DELIMITED / "business_days.csv")
    assert french.decimal_mark == "," and french.values[1] == 1541.84
    text = korvane.load(DELIMITED / "saved_as_text.txt")
    assert text.decimal_mark == "." and text.title == "saved_as_text.txt: Close"
