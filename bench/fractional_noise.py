"""Fractional Gaussian noise of known Hurst exponent, for the long-memory studies.

Circulant embedding (Davies and Harte, "Tests for Hurst effect", Biometrika 1987): the
autocovariance g(k) = (|k+1|^2H - 2|k|^2H + |k-1|^2H) / 2 of unit-variance fGn is embedded in a
circulant of size 2n, whose eigenvalues are non-negative for fGn; the real and the imaginary
part of FFT(sqrt(lambda / 2n) (Z1 + i Z2)) are two independent series with exactly that
covariance.
"""

import numpy as np


def fgn_pair(n, hurst, rng):
    """Two independent fGn series of length n with Hurst exponent hurst, unit variance."""
    k = np.arange(n + 1, dtype=float)
    gamma = 0.5 * (np.abs(k + 1) ** (2 * hurst) - 2 * k ** (2 * hurst)
                   + np.abs(k - 1) ** (2 * hurst))
    row = np.concatenate([gamma, gamma[-2:0:-1]])
    eigen = np.clip(np.fft.fft(row).real, 0, None)
    m = row.size
    z = rng.standard_normal(m) + 1j * rng.standard_normal(m)
    path = np.fft.fft(np.sqrt(eigen / m) * z)
    return path.real[:n], path.imag[:n]


def quotes_of_returns(returns, scale=0.01):
    """Quotes starting at 100 whose simple returns are scale * returns."""
    return 100.0 * np.concatenate([[1.0], np.cumprod(1 + scale * np.asarray(returns))])
