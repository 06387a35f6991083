# Two series for the agreement tests of the long-memory estimators: an ARFIMA(0, 0.3, 0) path of
# 1500 values (fracdiff.sim) and 1200 values of white noise, with fracdiff::fdGPH at three
# bandwidth exponents. Writes SERIES.txt (one value a line, 17 significant digits) and
# gph.txt ("name alpha d sd.as").
library(fracdiff)
out <- commandArgs(trailingOnly = TRUE)[1]
set.seed(20270105)
series <- list(arfima = fracdiff.sim(1500, d = 0.3)$series, white = rnorm(1200))
lines <- character(0)
for (name in names(series)) {
  x <- series[[name]]
  writeLines(formatC(x, digits = 17, format = "g"), file.path(out, paste0(name, ".txt")))
  for (alpha in c(0.5, 0.65, 0.8)) {
    gph <- fdGPH(x, bandw.exp = alpha)
    lines <- c(lines, sprintf("%s %.2f %.17g %.17g", name, alpha, gph$d, gph$sd.as))
  }
}
writeLines(lines, file.path(out, "gph.txt"))
