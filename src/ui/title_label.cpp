#include "ui/title_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace krv {

TitleLabel::TitleLabel(QWidget* parent, const QString& hint) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setToolTip(hint);
}

QRect TitleLabel::TextArea() const {
  QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  if (indent() > 0) {
    if (alignment() & Qt::AlignLeft) area.setLeft(area.left() + indent());
    if (alignment() & Qt::AlignRight) area.setRight(area.right() - indent());
  }
  return area;
}

TitleLabel::Layout TitleLabel::LayOut() const {
  const QString title = text();
  const QRect area = TextArea();
  const QFontMetrics metrics(font());
  if (!wordWrap()) {
    const QString shown = metrics.elidedText(title, Qt::ElideRight, area.width());
    return {shown, shown != title};
  }
  // Lines broken as the label breaks them, at word boundaries or, inside a word longer than the
  // line, anywhere; the last line that fits takes the rest of the title, cut to its width.
  const int lineCount = std::max(1, area.height() / metrics.lineSpacing());
  QTextLayout layout(title, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  bool elided = false;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(area.width());
    if (lines.size() + 1 == lineCount) {
      const QString rest = title.mid(line.textStart());
      const QString cut = metrics.elidedText(rest, Qt::ElideRight, area.width());
      elided = cut != rest;
      lines << cut;
      break;
    }
    lines << title.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return {lines.join(QLatin1Char('\n')), elided};
}

QString TitleLabel::ShownText() const { return LayOut().Shown; }

bool TitleLabel::Elided() const { return LayOut().Elided; }

bool TitleLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && Elided()) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    return true;
  }
  return QLabel::event(event);
}

void TitleLabel::paintEvent(QPaintEvent* event) {
  // A label wrapping by itself would break lines at spaces only and let a longer word run out
  // of the label; the lines drawn are always those laid out here.
  if (!wordWrap() && !Elided()) {
    QLabel::paintEvent(event);
    return;
  }
  const Layout layout = LayOut();
  QPainter painter(this);
  drawFrame(&painter);
  const Qt::Alignment lines = alignment() & ~Qt::Alignment(Qt::TextWordWrap);
  style()->drawItemText(&painter, TextArea(), static_cast<int>(lines), palette(), isEnabled(),
                        layout.Shown, foregroundRole());
}

}  // namespace krv
