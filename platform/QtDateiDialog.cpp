#include "QtDialoge.h"

#include <QFileDialog>
#include <QStringList>

#include "Dialoge.h"

namespace umlautix {

bool DateiDialogAusfuehren(TOpenDialog& dialog, bool speichern) {
  QFileDialog qt;
  qt.setOption(QFileDialog::DontUseNativeDialog);
  qt.setAcceptMode(speichern ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  qt.setFileMode(speichern ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!dialog.Title.isEmpty()) qt.setWindowTitle(dialog.Title);
  QStringList filter;
  const QStringList teile = dialog.Filter.split(u'|');
  for (qsizetype i = 0; i + 1 < teile.size(); i += 2) filter << teile[i];
  qt.setNameFilters(filter);
  if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filter.size())
    qt.selectNameFilter(filter[dialog.FilterIndex - 1]);
  if (!dialog.FileName.isEmpty()) qt.selectFile(dialog.FileName);
  if (qt.exec() != QDialog::Accepted || qt.selectedFiles().isEmpty()) return false;
  dialog.FileName = qt.selectedFiles().front();
  dialog.FilterIndex = static_cast<int>(filter.indexOf(qt.selectedNameFilter())) + 1;
  return true;
}

}  // namespace umlautix
