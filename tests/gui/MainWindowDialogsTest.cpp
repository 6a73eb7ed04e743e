// SPDX-License-Identifier: GPL-3.0-or-later
// The main window opens the options and batch dialogs from its menu; no window of the
// program has a keyboard mnemonic twice, and every control of each is named for a screen
// reader.

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <set>

#include "app/FrmBatch.h"
#include "app/FrmOptions.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/testkit/AccessibleNames.h"
#include "tests/testkit/Mnemonics.h"

namespace {

class MainWindowDialogs : public MainWindowFixture {
 protected:
  // Triggers a menu item; the class of the modal dialog it showed ("" for none).
  std::string Trigger(const char* Item) {
    const ModalDialogCloser Closer;
    Window->findChild<QAction*>(Item)->trigger();
    return Closer.ShownClass;
  }
};

TEST_F(MainWindowDialogs, OptionsItemShowsTheOneOptionsDialog) {
  Open();
  EXPECT_EQ(Trigger("Options1"), "TFrmOptions");
  EXPECT_EQ(Trigger("Options1"), "TFrmOptions");
  EXPECT_EQ(Window->findChildren<TFrmOptions*>().size(), 1);
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(MainWindowDialogs, BatchItemChecksTheEnvelopeFieldsFirst) {
  Open();
  Field("EdEnvSpeed")->setText("0");
  EXPECT_EQ(Trigger("Batchmode1"), "");
  EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{
                                 "Envelope speed must be a floating point number\r\rbigger than zero."});
  Field("EdEnvSpeed")->setText("2,5");
  EXPECT_EQ(Trigger("Batchmode1"), "TFrmBatch");
  EXPECT_EQ(Window->Settings().Envelope.Speed, 2.5);
  EXPECT_EQ(Window->findChildren<TFrmBatch*>().size(), 1);
}

// Each menu item that opens a window: what Check finds in the window it shows, modal or
// not, on each page of its tabs, and in the main window beside it, each finding after the
// class of its window.
class EveryWindow : public MainWindowDialogs, public testing::WithParamInterface<const char*> {
 protected:
  std::set<std::string> FindInEveryPage(const std::function<std::vector<std::string>(QWidget&)>& Check) {
    Open();
    std::set<std::string> Found;
    // Every page of its tabs in turn.
    const auto Collect = [&](QWidget& Shown) {
      const auto Note = [&] {
        for (const std::string& Finding : Check(Shown))
          Found.insert(Shown.metaObject()->className() + std::string(" ") + Finding);
      };
      Note();
      for (QTabWidget* Tabs : Shown.findChildren<QTabWidget*>())
        for (int Page = 0; Page < Tabs->count(); ++Page)
          if (Tabs->window() == &Shown && Tabs->isTabEnabled(Page)) {
            Tabs->setCurrentIndex(Page);
            Note();
          }
    };
    // A modal dialog runs its own event loop: looked at and closed from there.
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
      if (QWidget* Dialog = QApplication::activeModalWidget()) {
        Collect(*Dialog);
        Dialog->close();
      }
    });
    Poll.start(5);
    Dialogs.ChooseFileNext(std::nullopt);  // the recording the spectrum window asks for
    if (*GetParam() != 0) Window->findChild<QAction*>(GetParam())->trigger();
    for (QWidget* Shown : QApplication::topLevelWidgets())
      if (Shown->isVisible()) Collect(*Shown);
    return Found;
  }
};

TEST_P(EveryWindow, EachMnemonicBelongsToOneControl) {
  EXPECT_EQ(FindInEveryPage(ClashingMnemonics), std::set<std::string>{});
}

TEST_P(EveryWindow, EachControlOnTheTabOrderAndEachPictureHasANameForAScreenReader) {
  EXPECT_EQ(FindInEveryPage(UnnamedControls), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryWindow,
                         testing::Values("", "Options1", "Batchmode1", "About2", "Results1", "AnalyseRecording1",
                                         "BeatFinder1", "HumDiary1", "Report1"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                           return *Info.param == 0 ? std::string("MainWindow") : std::string(Info.param);
                         });

}  // namespace
