// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: topics and context numbers open their pages, and F1 finds the number
// of the focused widget or of the highlighted menu item.
#include "widgets/HelpViewer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QTextBrowser* Browser() {
  for (QWidget* Window : QApplication::topLevelWidgets())
    if (Window->objectName() == "HelpWindow" && Window->isVisible())
      return Window->findChild<QTextBrowser*>("HelpBrowser");
  return nullptr;
}

class HelpViewerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { HelpViewer::InstallHelpKey(*qApp); }
};

TEST_F(HelpViewerTest, TopicsAndNumbersOpenTheirPages) {
  struct Case {
    std::function<void()> Open;
    QString Topic, Page, Heading;
  };
  const std::vector<Case> Cases = {
      {[] { HelpViewer::ShowTopic("Content"); }, "Content", "index.html", "Veltrone Help"},
      {[] { HelpViewer::ShowTopic("Envelope"); }, "Envelope", "envelope.html", "Parameters of the envelope"},
      {[] { HelpViewer::ShowTopic("Keyboard"); }, "Keyboard", "keyboard.html", "Keyboard and mouse controls"},
      {[] { HelpViewer::ShowContext(100); }, "context-100", "main.html", "The main window"},
      {[] { HelpViewer::ShowContext(102); }, "context-102", "envelope.html", "Parameters of the envelope"},
      {[] { HelpViewer::ShowContext(103); }, "context-103", "protocol.html", "The frequency protocol"},
      {[] { HelpViewer::ShowContext(104); }, "context-104", "profiles.html", "Sound profiles and wave export"},
      {[] { HelpViewer::ShowContext(105); }, "context-105", "batch.html", "Batch: a series of wave files"},
      {[] { HelpViewer::ShowContext(107); }, "context-107", "keyboard.html", "Keyboard and mouse controls"},
      {[] { HelpViewer::ShowContext(108); }, "context-108", "stimulation.html", "The stimulation sound"},
      {[] { HelpViewer::ShowTopic("Spectrum"); }, "Spectrum", "spectrum.html",
       "The spectrum: finding the hum in a recording"},
      {[] { HelpViewer::ShowTopic("Recording"); }, "Recording", "recording.html", "Recording a hum well"},
      {[] { HelpViewer::ShowContext(120); }, "context-120", "spectrum.html",
       "The spectrum: finding the hum in a recording"},
      {[] { HelpViewer::ShowContext(121); }, "context-121", "recording.html", "Recording a hum well"},
      {[] { HelpViewer::ShowTopic("Results"); }, "Results", "results.html", "Blind sessions, results and the octave check"},
      {[] { HelpViewer::ShowContext(122); }, "context-122", "results.html", "Blind sessions, results and the octave check"},
      {[] { HelpViewer::ShowTopic("Diary"); }, "Diary", "diary.html", "The hum diary and its agreement with the levels"},
      {[] { HelpViewer::ShowContext(123); }, "context-123", "diary.html", "The hum diary and its agreement with the levels"},
      {[] { HelpViewer::ShowContext(124); }, "context-124", "beats.html",
       "The beat finder: is the hum a sound in the room?"},
      {[] { HelpViewer::ShowTopic("Report"); }, "Report", "report.html", "The report and the evidence pack"},
      {[] { HelpViewer::ShowContext(130); }, "context-130", "report.html", "The report and the evidence pack"},
  };
  for (const Case& C : Cases) {
    C.Open();
    EXPECT_EQ(HelpViewer::CurrentTopic(), C.Topic);
    QTextBrowser* View = Browser();
    ASSERT_NE(View, nullptr) << C.Topic.toStdString();
    EXPECT_EQ(View->source().fileName(), C.Page);
    const QStringList Lines = View->toPlainText().split('\n');
    EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(),
                            [&](const QString& Line) { return Line.trimmed() == C.Heading; }))
        << C.Topic.toStdString() << ": " << View->toPlainText().left(80).toStdString();
  }
}

TEST_F(HelpViewerTest, EveryLinkOfThePagesLeadsToAPage) {
  HelpViewer::ShowTopic("Content");
  QTextBrowser* View = Browser();
  ASSERT_NE(View, nullptr);
  const QStringList Pages = {"index", "main", "options", "keyboard", "envelope",
                             "protocol", "profiles", "batch", "stimulation", "spectrum",
                             "recording", "evidence", "results", "diary", "report", "beats"};
  for (const QString& Page : Pages) {
    View->setSource(QUrl("qrc:/help/" + Page + ".html"));
    const QString Html = View->toHtml();
    EXPECT_GT(View->toPlainText().size(), 500) << Page.toStdString();
    for (qsizetype At = Html.indexOf("href=\""); At >= 0; At = Html.indexOf("href=\"", At + 1)) {
      const QString Link = Html.mid(At + 6, Html.indexOf('"', At + 6) - At - 6);
      EXPECT_TRUE(Pages.contains(QUrl(Link).fileName().chopped(5)))
          << Page.toStdString() << " links to " << Link.toStdString();
    }
  }
}

TEST_F(HelpViewerTest, UnknownTopicSaysSoUntilAKnownOneIsAsked) {
  HelpViewer::ShowContext(100);
  HelpViewer::ShowContext(999);
  EXPECT_EQ(HelpViewer::CurrentTopic(), "context-999");
  ASSERT_NE(Browser(), nullptr);
  EXPECT_TRUE(Browser()->toPlainText().contains("Help topic not found"));
  HelpViewer::ShowContext(100);
  EXPECT_FALSE(Browser()->toPlainText().contains("Help topic not found"));
  EXPECT_TRUE(Browser()->toPlainText().contains("The main window"));
}

TEST_F(HelpViewerTest, HelpContextComesFromTheNearestCarrierWithinTheWindow) {
  QWidget Window;
  auto* Group = new QWidget(&Window);
  auto* Field = new QLineEdit(Group);
  auto* Free = new QLineEdit(&Window);
  EXPECT_EQ(HelpViewer::HelpContextOf(Field), 0);
  HelpViewer::SetHelpContext(&Window, 100);
  HelpViewer::SetHelpContext(Group, 102);
  EXPECT_EQ(HelpViewer::HelpContextOf(Field), 102);
  EXPECT_EQ(HelpViewer::HelpContextOf(Free), 100);
  EXPECT_EQ(HelpViewer::HelpContextOf(nullptr), 0);

  QDialog About(&Window);  // a window of its own does not inherit its owner's number
  auto* Text = new QLineEdit(&About);
  EXPECT_EQ(HelpViewer::HelpContextOf(Text), 0);
}

TEST_F(HelpViewerTest, F1OpensTheNumberOfTheFocusedWidgetAndOtherwisePassesOn) {
  QWidget Window;
  auto* Layout = new QVBoxLayout(&Window);
  auto* Group = new QWidget;
  auto* EnvelopeField = new QLineEdit(Group);
  auto* FrequencyField = new QLineEdit;
  Layout->addWidget(Group);
  Layout->addWidget(FrequencyField);
  HelpViewer::SetHelpContext(&Window, 100);
  HelpViewer::SetHelpContext(Group, 102);
  Window.show();
  QApplication::setActiveWindow(&Window);

  EnvelopeField->setFocus();
  QTest::keyClick(EnvelopeField, Qt::Key_F1);
  EXPECT_EQ(HelpViewer::CurrentTopic(), "context-102");

  QApplication::setActiveWindow(&Window);
  FrequencyField->setFocus();
  QTest::keyClick(FrequencyField, Qt::Key_F1);
  EXPECT_EQ(HelpViewer::CurrentTopic(), "context-100");

  // Other keys and F1 with modifiers reach the field.
  QApplication::setActiveWindow(&Window);
  FrequencyField->setFocus();
  QTest::keyClicks(FrequencyField, "60");
  EXPECT_EQ(FrequencyField->text(), "60");

  // Nothing carries a number: F1 goes on to the widget.
  QWidget Plain;
  auto* PlainField = new QLineEdit(&Plain);
  Plain.show();
  QApplication::setActiveWindow(&Plain);
  PlainField->setFocus();
  HelpViewer::ShowTopic("Content");
  QApplication::setActiveWindow(&Plain);
  PlainField->setFocus();
  QTest::keyClick(PlainField, Qt::Key_F1);
  EXPECT_EQ(HelpViewer::CurrentTopic(), "Content");
}

TEST_F(HelpViewerTest, F1InAnOpenMenuOpensTheHighlightedItemOrItsMenu) {
  QMainWindow Window;
  HelpViewer::SetHelpContext(&Window, 100);
  QMenu* File = Window.menuBar()->addMenu("&File");
  QAction* Load = File->addAction("&Load Profile");
  QAction* Quit = File->addAction("&Quit");
  QMenu* Protocol = File->addMenu("&Protocol");
  QAction* Start = Protocol->addAction("&Start");
  HelpViewer::SetHelpContext(Load, 104);
  HelpViewer::SetHelpContext(File->menuAction(), 100);
  HelpViewer::SetHelpContext(Protocol->menuAction(), 103);
  Window.show();
  QApplication::setActiveWindow(&Window);

  struct Case {
    QMenu* Menu;
    QAction* Active;
    QString Topic;
  };
  for (const Case& C : std::vector<Case>{{File, Load, "context-104"},
                                         {File, Quit, "context-100"},
                                         {Protocol, Start, "context-103"}}) {
    HelpViewer::ShowTopic("Content");
    C.Menu->popup(Window.geometry().center());
    C.Menu->setActiveAction(C.Active);
    ASSERT_EQ(QApplication::activePopupWidget(), C.Menu);
    QTest::keyClick(C.Menu, Qt::Key_F1);
    EXPECT_EQ(HelpViewer::CurrentTopic(), C.Topic) << C.Active->text().toStdString();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menus close";
  }
}

TEST_F(HelpViewerTest, HelpWindowBelongsToAnOpenModalDialog) {
  QDialog Options;
  HelpViewer::SetHelpContext(&Options, 100);
  bool Checked = false;
  QTimer::singleShot(0, [&] {
    HelpViewer::ShowContext(100);
    QWidget* Help = Browser() ? Browser()->window() : nullptr;
    ASSERT_NE(Help, nullptr);
    EXPECT_EQ(Help->parentWidget(), &Options);
    Checked = true;
    Options.reject();
  });
  Options.exec();
  EXPECT_TRUE(Checked);
  HelpViewer::ShowTopic("Content");
  ASSERT_NE(Browser(), nullptr);
  EXPECT_EQ(Browser()->window()->parentWidget(), nullptr);
}

}  // namespace
