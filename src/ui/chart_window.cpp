#include "ui/chart_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include "core/random_stream.h"
#include "ui/chart_view.h"
#include "ui/dialogs.h"
#include "ui/export_folder.h"
#include "ui/pictures.h"
#include "ui/window_layout.h"

namespace krv {

ChartWindow::ChartWindow(const QString& caption, int clientWidth, int clientHeight,
                           bool resizable)
    : QWidget(nullptr, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(caption);
  setWindowIcon(ProgramIcon());
  setFont(ControlFont());
  QPalette face = palette();
  face.setColor(QPalette::Window, WindowFaceColour());
  setPalette(face);
  if (resizable) {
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
  button->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  button->setToolTip(QStringLiteral("Save chart to file"));
  connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
  return button;
}

bool ChartWindow::WriteChartExport(const ExportFile& file) {
  const Status status = WriteExport(ExportFolder().toStdString(), file);
  if (!status) {
    ShowError(status.error());
    return false;
  }
  return true;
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
  closing_ = true;
  SlideOffScreen();
  closing_ = false;
  event->accept();
}

void ChartWindow::SlideOffScreen() {
  const bool down = UniformInt(100) >= 50;
  const int left = x();
  const int top = y();
  if (!isVisible()) return;
  for (int step = top; down ? step < 2000 : step > -height(); step += down ? 30 : -30) {
    move(left, step);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

}  // namespace krv
