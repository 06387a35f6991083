#include "ui/garch_simulation_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>

#include "chart/simulation_painter.h"
#include "core/number_format.h"
#include "ui/dialogs.h"
#include "ui/model_formula_viewers.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

// The coefficient edits inside " Coefficients ": name, text at start, left, top.
struct CoefficientPlace {
  const char* Caption;
  const char* Text;
  int Left;
  int Top;
};

constexpr CoefficientPlace kCPlaces[] = {{"c0=", "0.0001", 28, 22}, {"c1=", "0.4", 28, 41},
                                          {"c2=", "0.1", 28, 60},    {"c3=", "0.1", 28, 79},
                                          {"c4=", "0.1", 28, 98}};
constexpr CoefficientPlace kBPlaces[] = {{"b1=", "0.4", 112, 41}, {"b2=", "0.1", 112, 60},
                                          {"b3=", "0.1", 112, 79}, {"b4=", "0.1", 112, 98}};

enum ModelItem { kArchItem = 0, kGarchItem = 1 };

double EditValue(const QLineEdit* edit) { return ReadNumber(edit->text().toStdString()); }

// Focus that moves because the whole window was (de)activated or a popup opened is no entering
// or leaving of the edit.
bool WithinWindow(const QFocusEvent* event) {
  return event->reason() != Qt::ActiveWindowFocusReason &&
         event->reason() != Qt::PopupFocusReason;
}

}  // namespace

GarchSimulationWindow::GarchSimulationWindow()
    : SimulationWindow(QStringLiteral("ARCH / GARCH simulation"), kSimulationClientWidth,
                        SimulationCapacity) {
  GroupBox1 = new QGroupBox(QStringLiteral(" Coefficients "), this);
  Place(GroupBox1, 4, 20, 181, 132);
  const auto makeEdit = [this](const CoefficientPlace& place) {
    MakeLabel(GroupBox1, QString::fromLatin1(place.Caption), place.Left - 20, place.Top + 3);
    auto* edit = new QLineEdit(QString::fromLatin1(place.Text), GroupBox1);
    Place(edit, place.Left, place.Top, 57, 21);
    edit->installEventFilter(this);
    return edit;
  };
  for (int i = 0; i < 5; ++i) cEdits_[i] = makeEdit(kCPlaces[i]);
  for (int j = 0; j < 4; ++j) bEdits_[j] = makeEdit(kBPlaces[j]);
  Edit1 = cEdits_[0], Edit2 = cEdits_[1], Edit3 = cEdits_[2], Edit4 = cEdits_[3];
  Edit5 = cEdits_[4];
  Edit6 = bEdits_[0], Edit7 = bEdits_[1], Edit8 = bEdits_[2], Edit9 = bEdits_[3];
  for (QLineEdit* edit : {Edit3, Edit4, Edit5, Edit7, Edit8, Edit9}) edit->setEnabled(false);
  SpeedButton1 = new QToolButton(GroupBox1);
  Place(SpeedButton1, 147, 17, 21, 21);
  SpeedButton1->setIcon(FormulaGlyph());
  SpeedButton1->setToolTip(QString::fromLatin1(FormulaButtonHint));
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));

  RadioGroup1 = new QGroupBox(QStringLiteral(" Model type "), this);
  Place(RadioGroup1, 4, 160, 181, 73);
  modelTypes_ = new QButtonGroup(this);
  ArchItem = new QRadioButton(QStringLiteral("ARCH"), RadioGroup1);
  Place(ArchItem, 8, 20, 160, 17);
  GarchItem = new QRadioButton(QStringLiteral("GARCH"), RadioGroup1);
  Place(GarchItem, 8, 44, 160, 17);
  modelTypes_->addButton(ArchItem, kArchItem);
  modelTypes_->addButton(GarchItem, kGarchItem);
  GarchItem->setChecked(true);

  Bevel4 = new QFrame(this);
  Bevel4->setFrameShape(QFrame::Box);
  Bevel4->setFrameShadow(QFrame::Sunken);
  Place(Bevel4, 4, 264, 181, 109);
  Bevel4->setAttribute(Qt::WA_TransparentForMouseEvents);
  Bevel4->stackUnder(Label1);
  Label4 = MakeLabel(this, QStringLiteral("Model size"), 20, 275);
  ScrollBar3 = new QScrollBar(Qt::Horizontal, this);
  Place(ScrollBar3, 20, 292, 77, 16);
  ScrollBar3->setRange(1, MaxGarchOrder);
  ScrollBar3->setPageStep(1);
  Edit10 = new QLineEdit(QStringLiteral("1"), this);
  Edit10->setReadOnly(true);
  Place(Edit10, 104, 290, 73, 21);
  CheckBox1 = new QCheckBox(QStringLiteral("immediate preview"), this);
  Place(CheckBox1, 76, 376, 111, 17);
  CheckBox1->setToolTip(
      QStringLiteral("Generate (or not) model after any change of coefficients"));

  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  // Only a change of type counts: choosing "ARCH" again must not stash its zeros over b.
  connect(modelTypes_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) RadioGroup1Click();
  });
  connect(ScrollBar3, &QScrollBar::valueChanged, this, [this] { ScrollBar3Change(); });
  connect(ScrollBar4, &QScrollBar::valueChanged, this, [this] { RegenerateIfPreview(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
}

GarchModelType GarchSimulationWindow::ModelType() const {
  return modelTypes_->checkedId() == kArchItem ? GarchModelType::Arch : GarchModelType::Garch;
}

bool GarchSimulationWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit != nullptr && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
      WithinWindow(static_cast<QFocusEvent*>(event))) {
    if (event->type() == QEvent::FocusIn) {
      EditEnter(edit);
    } else {
      EditExit(edit);
    }
  }
  return SimulationWindow::eventFilter(watched, event);
}

void GarchSimulationWindow::EditEnter(QLineEdit* edit) { entryValue_ = EditValue(edit); }

void GarchSimulationWindow::EditExit(QLineEdit* edit) {
  edit->setText(QString::fromStdString(AbsoluteNumberText(edit->text().toStdString())));
  edit->repaint();
  if (EditValue(edit) != entryValue_) RegenerateIfPreview();
}

void GarchSimulationWindow::ScrollBar3Change() {
  const int p = ScrollBar3->value();
  Edit10->setText(QString::number(p));
  const bool garch = ModelType() == GarchModelType::Garch;
  for (int i = 2; i <= MaxGarchOrder; ++i) cEdits_[i]->setEnabled(i <= p);
  for (int j = 1; j <= MaxGarchOrder; ++j) bEdits_[j - 1]->setEnabled(garch && j <= p);
  RegenerateIfPreview();
}

void GarchSimulationWindow::RadioGroup1Click() {
  if (ModelType() == GarchModelType::Arch) {
    for (int j = 0; j < MaxGarchOrder; ++j) {
      bStash_[j] = std::fabs(EditValue(bEdits_[j]));
      bEdits_[j]->setText(QStringLiteral("0"));
      bEdits_[j]->setEnabled(false);
    }
    RegenerateIfPreview();
  } else {
    for (int j = 0; j < MaxGarchOrder; ++j) {
      bEdits_[j]->setText(QString::fromStdString(FormatGeneral(bStash_[j])));
    }
    ScrollBar3Change();
  }
}

void GarchSimulationWindow::CheckBox1Click() {
  immediatePreview_ = CheckBox1->isChecked();
  if (immediatePreview_) Regenerate();
}

void GarchSimulationWindow::SpeedButton1Click() {
  QWidget* viewer = ModelType() == GarchModelType::Arch ? static_cast<QWidget*>(new ArchFormulaViewer())
                                                         : new GarchFormulaViewer();
  viewer->show();
}

void GarchSimulationWindow::Generate() { Regenerate(); }

void GarchSimulationWindow::RegenerateIfPreview() {
  if (immediatePreview_) Regenerate();
}

void GarchSimulationWindow::Regenerate() {
  const int n = SampleLength();
  GarchParams params;
  params.Order = static_cast<int>(ReadNumber(Edit10->text().toStdString()));
  for (int i = 0; i <= MaxGarchOrder; ++i) params.c[i] = EditValue(cEdits_[i]);
  for (int j = 0; j < MaxGarchOrder; ++j) params.b[j] = EditValue(bEdits_[j]);
  generatedOrder_ = params.Order;
  BitBtn1->setEnabled(false);
  const Status status = GenerateGarch(NormaliseGarchParams(params, ModelType()), n, series_);
  if (!status) ShowError(status.error());
  FinishGeneration();
}

std::string GarchSimulationWindow::SeriesTitle() const {
  return GarchSeriesTitle(ModelType(), generatedOrder_);
}

}  // namespace krv
