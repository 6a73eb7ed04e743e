// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/HelpViewer.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The help pages are compiled into this static library; registers them before first use.
static void LoadHelpResources() {
  static const bool Loaded = [] {
    Q_INIT_RESOURCE(help);
    return true;
  }();
  (void)Loaded;
}

namespace {

const char* const HelpContextProperty = "helpContext";
const QString ContentsPage = "qrc:/help/index.html";

QString PageOfTopic(const QString& Identifier) {
  if (Identifier == "Content") return ContentsPage;
  if (Identifier == "Envelope") return "qrc:/help/envelope.html";
  if (Identifier == "Keyboard") return "qrc:/help/keyboard.html";
  if (Identifier == "Spectrum") return "qrc:/help/spectrum.html";
  if (Identifier == "Recording") return "qrc:/help/recording.html";
  if (Identifier == "Results") return "qrc:/help/results.html";
  if (Identifier == "Diary") return "qrc:/help/diary.html";
  if (Identifier == "Report") return "qrc:/help/report.html";
  return {};
}

QString PageOfContext(int Number) {
  switch (Number) {
    case 100: return "qrc:/help/main.html";
    case 102: return "qrc:/help/envelope.html";
    case 103: return "qrc:/help/protocol.html";
    case 104: return "qrc:/help/profiles.html";
    case 105: return "qrc:/help/batch.html";
    case 107: return "qrc:/help/keyboard.html";
    case 108: return "qrc:/help/stimulation.html";
    case 120: return "qrc:/help/spectrum.html";
    case 121: return "qrc:/help/recording.html";
    case 122: return "qrc:/help/results.html";
    case 123: return "qrc:/help/diary.html";
    case 124: return "qrc:/help/beats.html";
    case 130: return "qrc:/help/report.html";
  }
  return {};
}

// The help window: a browser over the help pages with Contents, Back and Forward.
class HelpWindow final : public QWidget {
 public:
  HelpWindow() {
    setObjectName("HelpWindow");
    setWindowTitle("Veltrone Help");
    // A help window left open must not keep the program alive once its main window has
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    Browser = new QTextBrowser(this);
    Browser->setObjectName("HelpBrowser");
    auto* Contents = new QPushButton("&Contents", this);
    auto* Back = new QPushButton("&Back", this);
    auto* Forward = new QPushButton("&Forward", this);
    Contents->setObjectName("BtHelpContents");
    Back->setObjectName("BtHelpBack");
    Forward->setObjectName("BtHelpForward");
    Back->setEnabled(false);
    Forward->setEnabled(false);
    connect(Contents, &QPushButton::clicked, Browser, &QTextBrowser::home);
    connect(Back, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(Forward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(Browser, &QTextBrowser::backwardAvailable, Back, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, Forward, &QPushButton::setEnabled);

    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(Contents);
    Buttons->addWidget(Back);
    Buttons->addWidget(Forward);
    Buttons->addStretch();
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Buttons);
    Layout->addWidget(Browser);
    resize(700, 580);
  }

  void ShowPage(const QString& Page) {
    if (Browser->source().isEmpty()) {
      // The first page starts the history at the contents, so Contents leads home.
      Browser->setSource(QUrl(ContentsPage));
      Browser->clearHistory();
    }
    if (Browser->source() == QUrl(Page))
      Browser->reload();  // it may show the missing-topic text meanwhile
    else
      Browser->setSource(QUrl(Page));
  }

  void ShowMissing(const QString& Topic) {
    Browser->setHtml("<h2>Help topic not found</h2><p>The help has no topic \"" +
                     Topic.toHtmlEscaped() + "\".</p><p><a href=\"" + ContentsPage +
                     "\">Contents</a></p>");
  }

 private:
  QTextBrowser* Browser;
};

QPointer<HelpWindow> Window;
QString Current;

// The help window, brought up in front. While a modal dialog is open the window
// belongs to it, so that the modal dialog does not block it.
HelpWindow& OpenWindow() {
  LoadHelpResources();
  if (!Window) Window = new HelpWindow;
  QWidget* Owner = QApplication::activeModalWidget();
  if (Owner == Window) Owner = nullptr;
  if (Window->parentWidget() != Owner) {
    const QRect Geometry = Window->geometry();
    Window->setParent(Owner, Qt::Window);
    Window->setGeometry(Geometry);
  }
  Window->show();
  Window->raise();
  Window->activateWindow();
  return *Window;
}

void Show(const QString& Page, const QString& Topic) {
  Current = Topic;
  HelpWindow& Help = OpenWindow();
  if (Page.isEmpty())
    Help.ShowMissing(Topic);
  else
    Help.ShowPage(Page);
}

int ContextOf(const QObject* Object) {
  return Object ? Object->property(HelpContextProperty).toInt() : 0;
}

// The number for a help request while Menu is open: its highlighted item, else the
// menu itself, its parent menus, and at last the window the menu bar belongs to.
int MenuContext(const QMenu* Menu) {
  if (int Number = ContextOf(Menu->activeAction())) return Number;
  const QWidget* Level = Menu;
  while (const auto* Open = qobject_cast<const QMenu*>(Level)) {
    if (int Number = ContextOf(Open->menuAction())) return Number;
    Level = Open->parentWidget();
  }
  return Level ? HelpViewer::HelpContextOf(Level) : 0;
}

// F1 without modifiers opens the help of the highlighted menu item or of the focused
// widget. A key for which nothing carries a number goes on as usual.
class HelpKeyFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress) return QObject::eventFilter(Watched, Event);
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->key() != Qt::Key_F1 || Key->modifiers() != Qt::NoModifier) return false;
    int Number = 0;
    if (auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      Number = MenuContext(Menu);
      // As a chosen item would, the help request closes the open menus.
      if (Number != 0)
        while (QWidget* Popup = QApplication::activePopupWidget()) Popup->close();
    } else if (const QWidget* Focus = QApplication::focusWidget())
      Number = HelpViewer::HelpContextOf(Focus);
    else
      Number = HelpViewer::HelpContextOf(QApplication::activeWindow());
    if (Number == 0) return false;
    HelpViewer::ShowContext(Number);
    return true;
  }
};

}  // namespace

namespace HelpViewer {

void ShowTopic(const QString& Identifier) { Show(PageOfTopic(Identifier), Identifier); }

void ShowContext(int Number) {
  Show(PageOfContext(Number), "context-" + QString::number(Number));
}

QString CurrentTopic() { return Current; }

void Close() {
  if (Window) Window->close();
}

void SetHelpContext(QWidget* Widget, int Number) {
  Widget->setProperty(HelpContextProperty, Number);
}

void SetHelpContext(QAction* Action, int Number) {
  Action->setProperty(HelpContextProperty, Number);
}

int HelpContextOf(const QWidget* Widget) {
  for (; Widget; Widget = Widget->parentWidget()) {
    if (int Number = ContextOf(Widget)) return Number;
    if (Widget->isWindow()) break;
  }
  return 0;
}

void InstallHelpKey(QApplication& Application) {
  Application.installEventFilter(new HelpKeyFilter(&Application));
}

}  // namespace HelpViewer
