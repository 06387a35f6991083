/*
 * Builds a top-level chart window, writes its exports and plays its closing slide. The constructor
 * puts the chart view beneath the other controls, and resizeEvent keeps it filling the client
 * area. A written file passes from WriteChartExport to ShowSaveNote, which gathers paths in
 * savedPaths_ while the note's timer runs. closeEvent first waits out a running computation, then
 * slides the window away with closing_ set, since the slide handles events and a second close
 * request may arrive during it.
 */
#include "ui/chart_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include "core/random_stream.h"
#include "ui/chart_view.h"
#include "ui/dialogs.h"
#include "ui/export_folder.h"
#include "ui/kept_results.h"
#include "ui/pictures.h"
#include "ui/window_layout.h"

namespace krv {

ChartWindow::ChartWindow(const QString& caption, int clientWidth, int clientHeight,
                           bool resizable)
    : QWidget(nullptr, Qt::Window) {
  // There is no parent to delete the window, so an accepted close does: it has to be created with
  // new, and pointers to it end with the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(caption);
  setWindowIcon(ProgramIcon());
  setFont(ControlFont());
  QPalette face = palette();
  face.setColor(QPalette::Window, WindowFaceColour());
  setPalette(face);
  if (resizable) {
    // A hidden widget gets its resize event when it is shown, so resizeEvent finds chartView_ set
    // although it is created further down.
    resize(clientWidth, clientHeight);
  } else {
    SetFixedClientSize(this, clientWidth, clientHeight);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  }
  chartView_ = new ChartView(this);
  chartView_->setGeometry(0, 0, clientWidth, clientHeight);
  chartView_->lower();
  connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
}

QPushButton* ChartWindow::MakeExportButton(int left, int top, std::function<void()> onClick) {
  QPushButton* button = MakeButton(this, QString(), left, top, 27, 25);
  button->setIcon(StandardGlyph(QStyle::SP_DialogSaveButton));
  button->setToolTip(QStringLiteral("Save chart to file"));
  connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
  exportButton_ = button;
  return button;
}

bool ChartWindow::WriteChartExport(const ExportFile& file) {
  const QString folder = ExportFolder();
  const Status status = WriteExport(folder.toStdString(), file);
  if (!status) {
    ShowError(status.error());
    return false;
  }
  ShowSaveNote(QFileInfo(QDir(folder.isEmpty() ? QStringLiteral(".") : folder),
                         QString::fromStdString(file.Name))
                   .absoluteFilePath());
  return true;
}

// The note lies on a pale panel above the export button, its right edge on the button's, as wide
// as its text up to the window's width; a longer path is elided in the middle and shown whole in
// the note's tooltip.
void ChartWindow::ShowSaveNote(const QString& path) {
  if (saveNote_ == nullptr) {
    saveNote_ = new QLabel(this);
    saveNote_->setObjectName(QStringLiteral("saveNote"));
    saveNote_->setTextFormat(Qt::PlainText);
    saveNote_->setAutoFillBackground(true);
    saveNote_->setFrameShape(QFrame::Box);
    saveNote_->setMargin(2);
    QPalette pale = saveNote_->palette();
    pale.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    pale.setColor(QPalette::WindowText, Qt::black);
    saveNote_->setPalette(pale);
    saveNoteTimer_ = new QTimer(this);
    saveNoteTimer_->setSingleShot(true);
    connect(saveNoteTimer_, &QTimer::timeout, saveNote_, &QWidget::hide);
  }
  // A stopped timer means the earlier note has gone, so its files are forgotten; while it runs, a
  // path exported again is not listed twice.
  if (!saveNoteTimer_->isActive()) savedPaths_.clear();
  if (!savedPaths_.contains(path)) savedPaths_.push_back(path);
  // The first file with its full path, the others by name when they went into its folder.
  QString full = QStringLiteral("Saved ") + QDir::toNativeSeparators(savedPaths_.front());
  const QString folder = QFileInfo(savedPaths_.front()).absolutePath();
  for (qsizetype i = 1; i < savedPaths_.size(); ++i) {
    const QFileInfo saved(savedPaths_[i]);
    full += QStringLiteral(", ") + (saved.absolutePath() == folder
                                        ? saved.fileName()
                                        : QDir::toNativeSeparators(savedPaths_[i]));
  }
  saveNote_->setToolTip(full);
  const QFontMetrics metrics = saveNote_->fontMetrics();
  // Room around the text: margin 2 and a frame 1 wide give 2 * (2 + 1) + 4 = 10 pixels.
  const int frame = 2 * (saveNote_->margin() + saveNote_->frameWidth()) + 4;
  // Without an export button, an empty rectangle near the lower right corner is the anchor.
  const QRect button = exportButton_ != nullptr
                           ? QRect(exportButton_->mapTo(this, QPoint(0, 0)), exportButton_->size())
                           : QRect(width() - 8, height() - 4, 0, 0);
  const int right = button.right();
  const int room = std::max(40, right - 8 - frame);
  const QString text = metrics.elidedText(full, Qt::ElideMiddle, room);
  saveNote_->setText(text);
  const int noteWidth = metrics.horizontalAdvance(text) + frame;
  const int noteHeight = metrics.height() + frame;
  const int top = button.top() - noteHeight - 4;
  // QRect::right() is the last pixel inside, hence the + 1: a button at x = 100, 27 wide, ends at
  // 126, and a note 60 wide starts at 67 to end there too.
  saveNote_->setGeometry(right + 1 - noteWidth, top, noteWidth, noteHeight);
  saveNote_->raise();
  saveNote_->show();
  // Starting a running timer begins its time anew, so a further file keeps the whole note up for
  // the full period.
  saveNoteTimer_->start(kSaveNoteMilliseconds);
}

void ChartWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  chartView_->setGeometry(rect());
}

void ChartWindow::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->ignore();
    return;
  }
  // A computation under the progress dialog may read this window: it is stopped, and the window
  // closes once it has returned.
  if (ComputationUnderDialogRunning()) {
    StopComputationUnderDialog();
    event->ignore();
    // Tried again after 20 ms, as often as needed; the timer is tied to this window and lapses
    // with it.
    QTimer::singleShot(20, this, &QWidget::close);
    return;
  }
  closing_ = true;
  SlideOffScreen();
  closing_ = false;
  event->accept();
}

void ChartWindow::SlideOffScreen() {
  // Drawn before the visibility test, so closing a hidden window takes a number from the random
  // stream too.
  const bool down = UniformInt(100) >= 50;
  const int left = x();
  const int top = y();
  if (!isVisible()) return;
  // Down from y = 100 the steps are 100, 130, ... 1990; up, with a height of 400, they are 100,
  // 70, ... -380.
  for (int step = top; down ? step < 2000 : step > -height(); step += down ? 30 : -30) {
    move(left, step);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

}  // namespace krv
