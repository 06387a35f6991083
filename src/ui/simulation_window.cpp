/*
 * Builds the controls common to the simulation windows and keeps the charts in step with them.
 * Moving "Grid x" or "Range", or finishing a generation, ends in RebuildCharts, which turns
 * series_, the range end and gridX_ into charts_ and asks for a repaint; the painter callback then
 * reads only charts_. The sample length bar takes another path: it writes the field, which
 * SampleLength reads, and then calls the subclass's hook. A subclass fills series_ in Generate and
 * calls FinishGeneration afterwards, which decides whether "Save" is enabled again after
 * DisableSave.
 */
#include "ui/simulation_window.h"

#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <vector>

#include "chart/simulation_painter.h"
#include "core/data/data_file.h"
#include "core/number_format.h"
#include "core/models/simulation/simulation_params.h"
#include "ui/chart_view.h"
#include "ui/dialogs.h"
#include "ui/export_folder.h"
#include "ui/pictures.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

void PlaceAt(QWidget* widget, const QRect& place) {
  Place(widget, place.x(), place.y(), place.width(), place.height());
}

QPushButton* ButtonAt(QWidget* parent, const QString& caption, const QRect& place) {
  return MakeButton(parent, caption, place.x(), place.y(), place.width(), place.height());
}

// The range is set before the position because a scroll bar clamps its value to the range in
// force, 0 .. 99 by default; a position of 500 would otherwise be stored as 99.
QScrollBar* HorizontalBar(QWidget* parent, const QRect& place, int minimum, int maximum,
                          int position) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  PlaceAt(bar, place);
  bar->setRange(minimum, maximum);
  bar->setValue(position);
  return bar;
}

// A file name for the save dialog's suggestion: the series title in lower case with its
// brackets and commas turned into underscores ("GARCH(2,2)" gives "garch_2_2.txt").
QString SuggestedFileName(const std::string& title) {
  QString name;
  for (const QChar character : QString::fromStdString(title).toLower()) {
    // Letters and digits of any script are kept. A run of other characters gives one underscore,
    // so "A (1)" becomes "a_1_" before the trailing underscore is chopped.
    if (character.isLetterOrNumber()) {
      name += character;
    } else if (!name.endsWith(QLatin1Char('_'))) {
      name += QLatin1Char('_');
    }
  }
  while (name.endsWith(QLatin1Char('_'))) name.chop(1);
  // A title without a letter or digit, such as "()", is empty by now and gives "series.txt".
  return (name.isEmpty() ? QStringLiteral("series") : name) + QStringLiteral(".txt");
}

}  // namespace

// The signals are connected only after each control exists and has its first value, so no handler
// runs during set-up on a pointer that is still null.
SimulationWindow::SimulationWindow(const QString& caption, int clientWidth, int capacity,
                                   const SimulationLayout& layout)
    : ChartWindow(caption, clientWidth, kSimulationClientHeight), series_(capacity) {
  // Created first, the frame lies beneath the controls made later in the same area, and mouse
  // events pass through it.
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  PlaceAt(frame, layout.sampleLengthFrame);
  MakeLabel(this, QStringLiteral("Length of sample"), layout.sampleLengthLabel.x(),
            layout.sampleLengthLabel.y());
  sampleLengthScrollBar_ = HorizontalBar(this, layout.sampleLengthScrollBar, MinSampleLength,
                                         MaxSampleLength, DefaultSampleLength);
  sampleLengthScrollBar_->setSingleStep(100);
  sampleLengthScrollBar_->setPageStep(layout.sampleLengthPageStep);
  sampleLengthField_ = new QLineEdit(QString::number(DefaultSampleLength), this);
  sampleLengthField_->setReadOnly(true);
  PlaceAt(sampleLengthField_, layout.sampleLengthField);

  generateButton_ = ButtonAt(this, QStringLiteral("Generate"), layout.generateButton);
  generateButton_->setIcon(StandardGlyph(QStyle::SP_MediaPlay));
  saveButton_ = ButtonAt(this, QStringLiteral("Save"), layout.saveButton);
  saveButton_->setIcon(StandardGlyph(QStyle::SP_DialogSaveButton));
  saveButton_->setEnabled(false);

  MakeLabel(this, QStringLiteral("Grid x"), 190, 490);
  // The first position equals the initial gridX_ of 500. Setting it here reaches no handler, so
  // the two values have to be kept equal by hand.
  gridScrollBar_ = HorizontalBar(this, {224, 488, 437, 17}, 200, 5000, 500);
  MakeLabel(this, QStringLiteral("Range"), 190, 514);
  const SimulationRangeBar range;
  rangeScrollBar_ =
      HorizontalBar(this, {224, 512, 437, 17}, range.Minimum, range.Maximum, range.Position);
  closeButton_ = ButtonAt(this, QStringLiteral("Close"), layout.closeButton);

  sampleLengthScrollBar_->setObjectName(QStringLiteral("sampleLengthScrollBar"));
  sampleLengthField_->setObjectName(QStringLiteral("sampleLengthField"));
  generateButton_->setObjectName(QStringLiteral("generateButton"));
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  gridScrollBar_->setObjectName(QStringLiteral("gridScrollBar"));
  rangeScrollBar_->setObjectName(QStringLiteral("rangeScrollBar"));
  closeButton_->setObjectName(QStringLiteral("closeButton"));

  connect(sampleLengthScrollBar_, &QScrollBar::valueChanged, this,
          [this](int length) { ShowSampleLength(length); });
  connect(gridScrollBar_, &QScrollBar::valueChanged, this,
          [this](int spacing) { SetGridSpacing(spacing); });
  connect(rangeScrollBar_, &QScrollBar::valueChanged, this, [this] { RebuildCharts(); });
  connect(generateButton_, &QPushButton::clicked, this, [this] { Generate(); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { SaveSeries(); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter(
      [this](Canvas& canvas) { PaintSimulationCharts(canvas, charts_); });
}

// Mirrors the position within the bar's range: on a bar from 50 to 1000, position 50 gives 1000
// and position 1000 gives 50. Moving the bar to the right therefore shortens the drawn range.
int SimulationWindow::RangeEnd() const {
  return rangeScrollBar_->maximum() + rangeScrollBar_->minimum() - rangeScrollBar_->value();
}

int SimulationWindow::SampleLength() const {
  return static_cast<int>(ReadNumber(sampleLengthField_->text().toStdString()));
}

// The field is written before the hook is called, so a subclass that calls SampleLength there gets
// the new length.
void SimulationWindow::ShowSampleLength(int length) {
  sampleLengthField_->setText(QString::number(length));
  SampleLengthChanged();
}

void SimulationWindow::SetGridSpacing(int spacing) {
  gridX_ = spacing;
  RebuildCharts();
}

void SimulationWindow::DisableSave() { saveButton_->setEnabled(false); }

void SimulationWindow::FinishGeneration() {
  saveButton_->setEnabled(series_.Generated && !series_.Failed);
  SimulationRangeBar range{rangeScrollBar_->minimum(), rangeScrollBar_->maximum(),
                           rangeScrollBar_->value()};
  range.FitToLength(sampleLengthScrollBar_->value());
  // Changing the maximum can also move the value, and each change would rebuild the charts from a
  // half-updated bar. The signals are blocked and the charts rebuilt once at the end.
  const QSignalBlocker quiet(rangeScrollBar_);
  // The maximum goes first, or a position beyond the old maximum would be clamped to it.
  rangeScrollBar_->setMaximum(range.Maximum);
  rangeScrollBar_->setValue(range.Position);
  RebuildCharts();
}

void SimulationWindow::RebuildCharts() {
  charts_ = BuildSimulationCharts(series_, RangeEnd(), gridX_);
  ChartArea()->update();
}

void SimulationWindow::SaveSeries() {
  if (!series_.Generated || series_.Failed) return;
  const std::string title = SeriesTitle();
  const QString path = ChooseSaveFile(
      this, QStringLiteral("Save As"), QDir(ExportFolder()).filePath(SuggestedFileName(title)),
      QStringLiteral("Pliki tekstowe (*.txt);;Wszystkie pliki (*)"));
  if (path.isEmpty()) return;
  // The length comes from the series and not from the bar, which may have moved since the
  // generation. Element 0 of X is skipped: for n = 3 the copy holds X[1], X[2] and X[3].
  const int n = series_.Length;
  const std::vector<double> quotes(series_.X.begin() + 1, series_.X.begin() + n + 1);
  if (const Status saved = SaveDataFile(path.toStdString(), title, quotes); !saved) {
    ShowError(saved.error());
  }
}

}  // namespace krv
