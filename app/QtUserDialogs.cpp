// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtUserDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include "widgets/QtText.h"

namespace {

// The window the dialogs belong to: an open modal dialog first, else the active window.
QWidget* DialogParent() {
  if (QWidget* Modal = QApplication::activeModalWidget()) return Modal;
  return QApplication::activeWindow();
}

QMessageBox::Icon QtIcon(BoxIcon Icon) {
  switch (Icon) {
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Warning: return QMessageBox::Warning;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton QtButton(BoxAnswer Answer) {
  switch (Answer) {
    case BoxAnswer::Ok: return QMessageBox::Ok;
    case BoxAnswer::Yes: return QMessageBox::Yes;
    case BoxAnswer::No: return QMessageBox::No;
  }
  return QMessageBox::NoButton;
}

// True when every description of Filter names its patterns already ("Veltrone *.VT|*.VT").
bool DescriptionsNameTheirPatterns(const std::string& Filter) {
  const QStringList Parts = QString::fromStdString(Filter).split(u'|');
  if (Parts.size() < 2) return false;
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2)
    for (const QString& Pattern : Parts[I + 1].split(u';', Qt::SkipEmptyParts))
      if (!Parts[I].contains(Pattern.trimmed())) return false;
  return true;
}

}  // namespace

QtUserDialogs::QtUserDialogs() { InstallUserDialogs(this); }

QtUserDialogs::~QtUserDialogs() {
  if (&CurrentUserDialogs() == this) InstallUserDialogs(nullptr);
}

BoxAnswer QtUserDialogs::ShowMessage(const MessageBoxRequest& Request) {
  const bool YesNo = Request.Buttons == BoxButtons::YesNo;
  QMessageBox Box(QtIcon(Request.Icon), QString::fromStdString(Request.Caption),
                  QString::fromStdString(BoxTextWithLineBreaks(Request.Text)),
                  YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, DialogParent());
  Box.setTextFormat(Qt::PlainText);
  Box.setDefaultButton(QtButton(Request.DefaultButton));
  Box.exec();
  if (!YesNo) return BoxAnswer::Ok;
  return Box.clickedButton() == Box.button(QMessageBox::Yes) ? BoxAnswer::Yes : BoxAnswer::No;
}

QString QtUserDialogs::QtFilter(const std::string& Filter) {
  const QStringList Parts = QString::fromStdString(Filter).split(u'|');
  QStringList Entries;
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
    QString Patterns = Parts[I + 1];
    Patterns.replace(u';', u' ');
    Entries << Parts[I] + " (" + Patterns.simplified() + ")";
  }
  return Entries.join(";;");
}

std::optional<std::string> QtUserDialogs::AskFileName(const FileDialogRequest& Request) {
  const QStringList Files = ChosenFiles(Request, QFileDialog::AnyFile);
  if (Files.isEmpty()) return std::nullopt;
  return BytesOf(QDir::toNativeSeparators(Files.first()));
}

std::vector<std::string> QtUserDialogs::AskFileNames(const FileDialogRequest& Request) {
  std::vector<std::string> Result;
  for (const QString& File : ChosenFiles(Request, QFileDialog::ExistingFiles))
    Result.push_back(BytesOf(QDir::toNativeSeparators(File)));
  return Result;
}

QStringList QtUserDialogs::ChosenFiles(const FileDialogRequest& Request, int Mode) {
  const QString FileName = QtText(Request.FileName);
  const QFileInfo Proposed(FileName);
  // A proposed full path decides the folder; a bare name starts in the initial folder.
  const QString Folder = Proposed.isAbsolute() ? Proposed.absolutePath()
                                               : QtText(Request.InitialFolder);

  QFileDialog Dialog(DialogParent(), QString::fromStdString(Request.Title), Folder,
                     QtFilter(Request.Filter));
  const bool Open = Request.Kind == FileDialogKind::Open;
  Dialog.setAcceptMode(Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  Dialog.setFileMode(static_cast<QFileDialog::FileMode>(Mode));
  Dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Qt adds the patterns to each description; where they stand in it already, once is enough.
  if (DescriptionsNameTheirPatterns(Request.Filter))
    Dialog.setOption(QFileDialog::HideNameFilterDetails);
  Dialog.setDefaultSuffix(QString());
  if (!FileName.isEmpty()) Dialog.selectFile(Proposed.fileName());
  if (Dialog.exec() != QDialog::Accepted) return {};
  return Dialog.selectedFiles();
}
