/*
 * Collects the coefficients, size and type of an ARCH or GARCH model and simulates a series from
 * them into the base window's series_. Changes of coefficient, size, type and sample length end in
 * RegenerateIfPreview, which simulates only while immediate preview is on; Generate simulates
 * regardless. Regenerate reads its input from the controls each time, so a handler must update the
 * fields before calling it. The b values survive a visit to ARCH in bStash_, and generatedOrder_
 * remembers the size of the last run for the series title.
 */
#include "ui/garch_simulation_window.h"

#include <QButtonGroup>
#include <QCheckBox>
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
#include "ui/coefficient_field.h"
#include "ui/dialogs.h"
#include "ui/model_formula_viewers.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

// A coefficient field inside " Coefficients ": its name, text at start, left, top.
struct CoefficientPlace {
  const char* Name;
  const char* Text;
  // Relative to the group box. The label goes 20 pixels to the left and 3 down, so c0 at (28, 22)
  // has its label at (8, 25).
  int Left;
  int Top;
};

constexpr CoefficientPlace kCPlaces[] = {{"c0", "0.0001", 28, 22}, {"c1", "0.4", 28, 41},
                                          {"c2", "0.1", 28, 60},    {"c3", "0.1", 28, 79},
                                          {"c4", "0.1", 28, 98}};
// The index is one less than the number in the name: entry 0 is b1. It shares top 41 with entry 1
// of kCPlaces, so c1 and b1 stand side by side.
constexpr CoefficientPlace kBPlaces[] = {{"b1", "0.4", 112, 41}, {"b2", "0.1", 112, 60},
                                          {"b3", "0.1", 112, 79}, {"b4", "0.1", 112, 98}};

enum ModelItem { kArchItem = 0, kGarchItem = 1 };

}  // namespace

GarchSimulationWindow::GarchSimulationWindow()
    : SimulationWindow(QStringLiteral("ARCH / GARCH simulation"), kSimulationClientWidth,
                        DefaultSampleLength) {
  auto* coefficients = new QGroupBox(QStringLiteral(" Coefficients "), this);
  Place(coefficients, 4, 20, 181, 132);
  const auto makeField = [this, coefficients](const CoefficientPlace& place) {
    const QString name = QString::fromLatin1(place.Name);
    MakeLabel(coefficients, name + QLatin1Char('='), place.Left - 20, place.Top + 3);
    auto* field = new CoefficientField(QString::fromLatin1(place.Text),
                                       CoefficientField::Sign::Absolute, coefficients);
    Place(field, place.Left, place.Top, 57, 21);
    field->setObjectName(name + QStringLiteral("Field"));
    connect(field, &CoefficientField::Edited, this, [this] { RegenerateIfPreview(); });
    return field;
  };
  for (int i = 0; i <= MaxGarchOrder; ++i) cFields_[i] = makeField(kCPlaces[i]);
  for (int j = 0; j < MaxGarchOrder; ++j) bFields_[j] = makeField(kBPlaces[j]);
  // Matches the starting size 1: c0, c1 and b1 stay editable. Later changes go through
  // ShowModelSize.
  for (int i = 2; i <= MaxGarchOrder; ++i) cFields_[i]->setEnabled(false);
  for (int j = 1; j < MaxGarchOrder; ++j) bFields_[j]->setEnabled(false);
  QToolButton* formulaButton = MakeFormulaButton(coefficients, 147, 17, 21, 21);

  auto* modelTypeGroup = new QGroupBox(QStringLiteral(" Model type "), this);
  Place(modelTypeGroup, 4, 160, 181, 73);
  modelTypes_ = new QButtonGroup(this);
  auto* archItem = new QRadioButton(QStringLiteral("ARCH"), modelTypeGroup);
  Place(archItem, 8, 20, 160, 17);
  archItem->setObjectName(QStringLiteral("archItem"));
  auto* garchItem = new QRadioButton(QStringLiteral("GARCH"), modelTypeGroup);
  Place(garchItem, 8, 44, 160, 17);
  garchItem->setObjectName(QStringLiteral("garchItem"));
  modelTypes_->addButton(archItem, kArchItem);
  modelTypes_->addButton(garchItem, kGarchItem);
  // Checked before idToggled is connected, so SwitchModelType does not run during construction.
  garchItem->setChecked(true);

  MakeLabel(this, QStringLiteral("Model size"), 20, 275);
  modelSizeScrollBar_ = new QScrollBar(Qt::Horizontal, this);
  Place(modelSizeScrollBar_, 20, 292, 77, 16);
  modelSizeScrollBar_->setRange(1, MaxGarchOrder);
  modelSizeScrollBar_->setPageStep(1);
  modelSizeScrollBar_->setObjectName(QStringLiteral("modelSizeScrollBar"));
  modelSizeField_ = new QLineEdit(QStringLiteral("1"), this);
  modelSizeField_->setReadOnly(true);
  Place(modelSizeField_, 104, 290, 73, 21);
  modelSizeField_->setObjectName(QStringLiteral("modelSizeField"));
  immediatePreviewCheckBox_ = new QCheckBox(QStringLiteral("immediate preview"), this);
  Place(immediatePreviewCheckBox_, 76, 376, 111, 17);
  immediatePreviewCheckBox_->setToolTip(
      QStringLiteral("Generate (or not) model after any change of coefficients"));
  immediatePreviewCheckBox_->setObjectName(QStringLiteral("immediatePreviewCheckBox"));

  connect(formulaButton, &QToolButton::clicked, this, [this] { OpenFormulaViewer(); });
  // Only a change of type counts: choosing "ARCH" again must not stash its zeros over b.
  connect(modelTypes_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) SwitchModelType();
  });
  connect(modelSizeScrollBar_, &QScrollBar::valueChanged, this, [this] { ShowModelSize(); });
  // clicked is not emitted by setChecked, so checking the box from code alone leaves
  // immediatePreview_ as it was.
  connect(immediatePreviewCheckBox_, &QCheckBox::clicked, this,
          [this] { SetImmediatePreview(); });
}

GarchModelType GarchSimulationWindow::ModelType() const {
  return modelTypes_->checkedId() == kArchItem ? GarchModelType::Arch : GarchModelType::Garch;
}

void GarchSimulationWindow::ShowModelSize() {
  const int p = modelSizeScrollBar_->value();
  // The text must be set before RegenerateIfPreview below, because Regenerate takes the order from
  // this field and not from the bar.
  modelSizeField_->setText(QString::number(p));
  const bool garch = ModelType() == GarchModelType::Garch;
  // c0 and c1 belong to every size and are left alone. With p = 2 under GARCH, c2, b1 and b2 are
  // enabled and c3, c4, b3 and b4 disabled; under ARCH no b is enabled.
  for (int i = 2; i <= MaxGarchOrder; ++i) cFields_[i]->setEnabled(i <= p);
  for (int j = 1; j <= MaxGarchOrder; ++j) bFields_[j - 1]->setEnabled(garch && j <= p);
  RegenerateIfPreview();
}

// "ARCH" keeps b1 .. b4 aside and shows zeros; "GARCH" brings them back.
void GarchSimulationWindow::SwitchModelType() {
  if (ModelType() == GarchModelType::Arch) {
    for (int j = 0; j < MaxGarchOrder; ++j) {
      // Saved before the text becomes 0. Fields disabled by the model size are kept too, so
      // choosing a larger size after returning to GARCH finds their values again.
      bStash_[j] = std::fabs(bFields_[j]->Value());
      bFields_[j]->setText(QStringLiteral("0"));
      bFields_[j]->setEnabled(false);
    }
    RegenerateIfPreview();
  } else {
    for (int j = 0; j < MaxGarchOrder; ++j) {
      bFields_[j]->setText(QString::fromStdString(FormatGeneral(bStash_[j])));
    }
    // Enables b1 .. bp again, which the ARCH branch had disabled, and regenerates in preview.
    ShowModelSize();
  }
}

void GarchSimulationWindow::SetImmediatePreview() {
  immediatePreview_ = immediatePreviewCheckBox_->isChecked();
  if (immediatePreview_) Regenerate();
}

void GarchSimulationWindow::OpenFormulaViewer() {
  if (ModelType() == GarchModelType::Arch) {
    (new ArchFormulaViewer())->show();
  } else {
    (new GarchFormulaViewer())->show();
  }
}

void GarchSimulationWindow::Generate() { Regenerate(); }

void GarchSimulationWindow::SampleLengthChanged() { RegenerateIfPreview(); }

void GarchSimulationWindow::RegenerateIfPreview() {
  if (immediatePreview_) Regenerate();
}

void GarchSimulationWindow::Regenerate() {
  const int n = SampleLength();
  GarchParams params;
  params.Order = static_cast<int>(ReadNumber(modelSizeField_->text().toStdString()));
  // Every field is read, also the disabled ones above p; Order carries p beside them, and
  // NormaliseGarchParams gets the whole set with the type before the simulation.
  for (int i = 0; i <= MaxGarchOrder; ++i) params.c[i] = cFields_[i]->Value();
  for (int j = 0; j < MaxGarchOrder; ++j) params.b[j] = bFields_[j]->Value();
  generatedOrder_ = params.Order;
  // Saving is turned off before series_ is replaced. FinishGeneration runs after a failure too,
  // once the error has been shown.
  DisableSave();
  const Status status = GenerateGarch(NormaliseGarchParams(params, ModelType()), n, series_);
  if (!status) ShowError(status.error());
  FinishGeneration();
}

std::string GarchSimulationWindow::SeriesTitle() const {
  // The type is the one selected now, the order that of the last run: after a run with p = 2,
  // moving the bar to 3 without preview still gives order 2.
  return GarchSeriesTitle(ModelType(), generatedOrder_);
}

}  // namespace krv
