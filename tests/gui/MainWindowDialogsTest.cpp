// The main window opens the options and batch dialogs from its menu.

#include <QAction>

#include "app/FrmBatch.h"
#include "app/FrmOptions.h"
#include "tests/gui/MainWindowFixture.h"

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

}  // namespace
