// SPDX-License-Identifier: GPL-3.0-or-later
// The about box as the user sees it.
#include "app/FrmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/testkit/FindControl.h"

namespace {

TEST(FrmAboutTest, ShowsTitleVersionAndTextAndClosesWithEnter) {
  TFrmAbout FrmAbout;
  EXPECT_EQ(FrmAbout.objectName(), "FrmAbout");
  EXPECT_EQ(FrmAbout.windowTitle(), "About");
  auto* Version = FindControl<QLabel>(FrmAbout, "LbVersion");
  ASSERT_NE(Version, nullptr);
  for (int Opening = 0; Opening < 2; ++Opening) {
    Version->setText("stale");
    bool Checked = false;
    QTimer::singleShot(0, [&] {
      EXPECT_EQ(Version->text(), "Version 0.65 beta");
      EXPECT_EQ(FrmAbout.minimumSize(), FrmAbout.maximumSize()) << "fixed frame";
      Checked = true;
      QTest::keyClick(&FrmAbout, Qt::Key_Return);
    });
    EXPECT_EQ(FrmAbout.exec(), QDialog::Accepted);
    EXPECT_TRUE(Checked);
  }
}

TEST(FrmAboutTest, ControlsCarryTheirContent) {
  TFrmAbout FrmAbout;
  auto* Title = FindControl<QLabel>(FrmAbout, "LbTitle");
  auto* Picture = FindControl<QLabel>(FrmAbout, "Image1");
  auto* Hint = FindControl<QLabel>(FrmAbout, "Label1");
  auto* Text = FindControl<QTextEdit>(FrmAbout, "RichEdit1");
  auto* Ok = FindControl<QPushButton>(FrmAbout, "BtOK");
  ASSERT_TRUE(Title && Picture && Hint && Text && Ok);
  EXPECT_EQ(Title->text(), "Veltrone");
  EXPECT_EQ(Title->font().family(), "Arial");
  EXPECT_EQ(Title->font().pixelSize(), 24);
  EXPECT_FALSE(Picture->pixmap().isNull());
  EXPECT_EQ(Hint->text(), "Scroll to read the whole text.");
  EXPECT_TRUE(Text->isReadOnly());
  EXPECT_EQ(Text->toolTip(), "Use scroll bar to see the whole text.");
  EXPECT_EQ(Text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Ok->text(), "OK");
  EXPECT_TRUE(Ok->isDefault());

  // The parts of the text, in this order.
  const QString About = Text->toPlainText();
  qsizetype At = 0;
  for (const char* Part : {"simulates humming noises", "the project's page, https://github.com/veltrone/veltrone",
                           "without any warranty", "own risk", "not liable", "free software",
                           "GNU General Public License", "version 3", "GPL-3.0-or-later",
                           "https://github.com/veltrone/veltrone", "reached",
                           "endanger the health", "listener's own risk",
                           "amplifiers, loudspeakers and players", "thanks",
                           "The Veltrone developers"}) {
    const qsizetype Found = About.indexOf(Part, At, Qt::CaseInsensitive);
    EXPECT_GE(Found, At) << Part;
    if (Found >= 0) At = Found;
  }
  EXPECT_FALSE(About.contains("personal purposes only")) << "a free program has no such limit";
  EXPECT_FALSE(About.contains("web site")) << "a site without its address";
}

TEST(FrmAboutTest, OkClosesWithOk) {
  TFrmAbout FrmAbout;
  QTimer::singleShot(0, [&] { FrmAbout.findChild<QPushButton*>("BtOK")->click(); });
  EXPECT_EQ(FrmAbout.exec(), QDialog::Accepted);
}

}  // namespace
