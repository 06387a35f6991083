"""korvane.universe on a LocalCluster of two worker processes, against korvane-batch."""
import os
import shutil
import subprocess
import sys

import korvane
from conftest import EXAMPLES


def test_rows_in_file_and_model_order_with_the_batch_fields_and_a_bad_file(batch, tmp_path):
    # With --se each model's row goes on with the fields of its se, robust_se and diagnostics
    # lines.
    folder = tmp_path / "universe"
    folder.mkdir()
    shutil.copy(EXAMPLES / "dax.txt", folder / "b_dax.txt")
    shutil.copy(EXAMPLES / "cac.txt", folder / "c_cac.txt")
    (folder / "a_bad.txt").write_bytes(b"title\r\n1.5\r\nx\r\n")
    (folder / ".hidden").write_bytes(b"not a series")
    out = tmp_path / "results.tsv"
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    completed = subprocess.run(
        [sys.executable, "-m", "korvane.universe", str(folder), "--models", "GARCH11,ARCH1",
         "--passes", "3", "--refine", "--se", "--workers", "2", "--out", str(out)],
        capture_output=True, text=True, env=environment, timeout=300, check=False)
    assert completed.returncode == 0, completed.stderr
    # Not a terminal: no progress bar.
    assert "tasks" not in completed.stderr

    expected = ["a_bad.txt\tNon mathematical symbol..."]
    for name in ("b_dax.txt", "c_cac.txt"):
        printed = batch("estimate", folder / name, "--models", "GARCH11,ARCH1", "--passes", 3,
                        "--refine", "--se", folder=tmp_path)
        # A model's line, then its se, robust_se and diagnostics lines, joined into one row.
        for line in printed.splitlines():
            if line.startswith("  "):
                expected[-1] += line.replace("  ", "\t")
            elif not line.startswith("optimal:"):
                expected.append(name + "\t" + line.replace("  ", "\t"))
    assert out.read_text().splitlines() == expected


def test_paths_that_name_nothing_are_refused_before_any_work(tmp_path):
    completed = subprocess.run(
        [sys.executable, "-m", "korvane.universe", str(tmp_path / "none"), "--models", "ARCH1",
         "--out", str(tmp_path / "r.tsv")],
        capture_output=True, text=True, timeout=60, check=False,
        env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    assert completed.returncode == 2
    assert "no such file or folder" in completed.stderr
    assert not (tmp_path / "r.tsv").exists()
