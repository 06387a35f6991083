"""Titles and file names as the file and the file system hold them: kept as bytes, shown with
U+FFFD where they are not valid UTF-8, unchanged through pickle and deepcopy; a path with a NUL
is refused."""
import copy
import os
import pathlib
import pickle

import pytest

import korvane

QUOTES = b"".join(b"%.1f\n" % (100 + i % 7 * 0.5) for i in range(60))


# The loader keeps the first 99 bytes of the title line: 60 two-byte characters are cut inside
# the 50th.
@pytest.mark.parametrize("line, shown", [
    (b"Schlu\xdfkurs", "Schlu\ufffdkurs"),
    (("\u00e4" * 60).encode(), "\u00e4" * 49 + "\ufffd"),
    ("DAX Schlu\u00dfkurs".encode(), "DAX Schlu\u00dfkurs"),
], ids=["latin-1", "utf-8 cut at byte 99", "utf-8"])
def test_a_title_keeps_its_bytes_and_shows_replacement_characters(tmp_path, line, shown):
    path = tmp_path / "data.txt"
    path.write_bytes(line + b"\n" + QUOTES)
    title = line[:99]
    data = korvane.load(path)
    assert data.title_bytes == title
    assert data.title == shown
    assert repr(data) == f"<korvane.DataSet {shown!r}, 60 values>"
    for again in (pickle.loads(pickle.dumps(data)), copy.deepcopy(data)):
        assert (again.title_bytes, again.title, repr(again)) == (title, shown, repr(data))
        assert again.values.tolist() == data.values.tolist()


def test_a_file_name_not_valid_utf8_opens_again_and_survives_pickle(tmp_path):
    name = os.fsencode(tmp_path) + b"/Schlu\xdfkurs.txt"
    with open(name, "wb") as file:
        file.write(b"Schlu\xdfkurs\n" + QUOTES)
    data = korvane.load(name)
    assert data.file_name_bytes == name
    assert data.file_name == os.fsdecode(name)
    for again in (data, pickle.loads(pickle.dumps(data)), copy.deepcopy(data)):
        assert again.file_name_bytes == name
        assert korvane.load(again.file_name).values.tolist() == data.values.tolist()
    with pytest.raises(korvane.LoadError) as raised:
        korvane.load(os.fsencode(tmp_path) + b"/missing\xff.txt")
    assert str(raised.value) == f"Cannot open {tmp_path}/missing\ufffd.txt: No such file or directory"


@pytest.mark.parametrize("path_type", [str, bytes, pathlib.Path])
def test_a_path_with_a_nul_is_refused(tmp_path, path_type):
    (tmp_path / "dax.txt").write_bytes(b"DAX\n" + QUOTES)
    path = path_type(os.fsencode(tmp_path / "dax.txt") + b"\0junk"
                     if path_type is bytes else str(tmp_path / "dax.txt") + "\0junk")
    with pytest.raises(ValueError, match="NUL"):
        korvane.load(path)
