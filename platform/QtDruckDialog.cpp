#include "QtDialoge.h"

#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>

#include "Dialoge.h"
#include "TForm.h"

namespace umlautix {

bool DruckDialogAusfuehren(TPrintDialog& dialog) {
  QPrintDialog qt(&dialog.Drucker(), TForm::Hauptfenster());
  // The whole text is always printed: no page numbers, no selection, no
  // current page. Printing into a PDF file stays, so that a machine without
  // a printer can print too.
  qt.setOption(QAbstractPrintDialog::PrintPageRange, false);
  qt.setOption(QAbstractPrintDialog::PrintSelection, false);
  qt.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  qt.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  qt.setOption(QAbstractPrintDialog::PrintToFile, true);
  qt.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
  qt.setPrintRange(QAbstractPrintDialog::AllPages);
  // Without the page range option Qt still offers page numbers and odd or
  // even pages, to be handed to the print server. The whole group is
  // greyed out so that "all" stays; Qt enables its parts one by one, never
  // the group itself. The group has no public handle: its object name is
  // the one Qt 6.4's print dialog for Unix gives it. Should a later Qt name
  // it otherwise, the choices stay usable; the tests find the group by its
  // title and say so.
  if (auto* bereich = qt.findChild<QGroupBox*>(QStringLiteral("gbPrintRange")))
    bereich->setEnabled(false);
  return qt.exec() == QDialog::Accepted;
}

}  // namespace umlautix
