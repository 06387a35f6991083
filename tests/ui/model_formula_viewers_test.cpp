/*
 * Puts each formula viewer on screen and checks its title, size, drawn picture and keyboard
 * closing, along with the button hint. The two table-driven tests run under SCOPED_TRACE, so a
 * failure names its case. They differ in ownership: the picture test owns its viewer, while the
 * key test lets the viewer delete itself and watches through a QPointer.
 */
#include "ui/model_formula_viewers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

namespace krv {
namespace {

TEST(ModelFormulaViewers, EachShowsItsFormulaPictureAtItsSize) {
  struct Case {
    const char* caption;
    std::function<FormulaViewer*()> open;
    QSize client;
  };
  const Case cases[] = {{"ARCH specification", [] { return new ArchFormulaViewer(); }, {413, 209}},
                        {"GARCH specification", [] { return new GarchFormulaViewer(); }, {411, 209}},
                        {"HARCH specification", [] { return new HarchFormulaViewer(); }, {413, 209}},
                        {"TARCH specification", [] { return new TarchFormulaViewer(); }, {491, 259}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const std::unique_ptr<FormulaViewer> viewer(c.open());
    // The unique_ptr deletes the viewer, so closing must not delete it too.
    viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    viewer->show();
    EXPECT_EQ(viewer->windowTitle(), c.caption);
    EXPECT_EQ(viewer->size(), c.client);
    // The picture fills the client area and holds text: dark pixels on its white card.
    const QImage image = viewer->grab().toImage();
    ASSERT_EQ(image.size(), c.client);
    int dark = 0;
    // The 10-pixel margin keeps the frame out of the count: its colour is dark as well,
    // qGray(0x000066) being 102 * 5 / 32 = 15.
    for (int y = 10; y < image.height() - 10; ++y) {
      for (int x = 10; x < image.width() - 10; ++x) dark += qGray(image.pixel(x, y)) < 100;
    }
    EXPECT_GT(dark, 500);
    EXPECT_EQ(image.pixel(image.width() / 2, 4) & 0xFFFFFF, 0x000066u);  // the card's frame
  }
}

TEST(ModelFormulaViewers, TheSimulationWindowsButtonIsHintedModelSpecification) {
  QWidget window;
  const QToolButton* button = MakeFormulaButton(&window, 0, 0, 21, 21);
  EXPECT_EQ(button->toolTip(), "Model specification");
  EXPECT_EQ(button->objectName(), "formulaButton");
}

TEST(ModelFormulaViewers, EscAndTheCloseKeysCloseAndReleaseAViewer) {
  struct Case {
    const char* name;
    QKeySequence keys;
  };
  const Case cases[] = {{"Esc", QKeySequence(Qt::Key_Escape)},
                        {"Close", QKeySequence(QKeySequence::Close)},
                        {"Ctrl+W", QKeySequence(Qt::CTRL | Qt::Key_W)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPointer<FormulaViewer> viewer(new HarchFormulaViewer());
    viewer->show();
    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    QTest::keySequence(viewer, c.keys);
    // Closing only posts the deletion, so the viewer still exists here and can be asked whether it
    // is visible.
    ASSERT_FALSE(viewer.isNull());
    EXPECT_FALSE(viewer->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());  // released once closed
    // Null by now if the check above held, and deleting null does nothing.
    delete viewer;
  }
}

}  // namespace
}  // namespace krv
