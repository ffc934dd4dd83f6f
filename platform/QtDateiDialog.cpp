#include <QFileDialog>
#include <QStringList>

#include "Ausfuehren.h"
#include "Dialoge.h"
#include "QtDialoge.h"

namespace umlautix {
namespace {

struct Dateityp {
  QString beschreibung;  // shown as it is
  QString qtFilter;      // "beschreibung (muster muster)", which Qt matches by
};

// "Beschreibung|*.a;*.b|..." as Qt name filters. Qt reads the patterns from
// the last bracket of a filter and would take "(*.htm, *.html)" for the
// patterns "*.htm," and "*.html"; so the real patterns are put in a bracket
// of their own, which the dialog is told not to show.
QList<Dateityp> Dateitypen(const QString& filter) {
  QList<Dateityp> typen;
  const QStringList teile = filter.split(u'|');
  for (qsizetype i = 0; i + 1 < teile.size(); i += 2) {
    QStringList muster = teile[i + 1].split(u';', Qt::SkipEmptyParts);
    // "*.*" stands for every file, also one without a point in its name.
    for (QString& m : muster)
      if (m == QStringLiteral("*.*")) m = QStringLiteral("*");
    typen.append({teile[i], teile[i] + QStringLiteral(" (") + muster.join(u' ') + u')'});
  }
  return typen;
}

// "*.txt" → "txt"; "*.*", "*" and nothing → no suffix.
QString Endung(QString defaultExt) {
  if (defaultExt.startsWith(u'*')) defaultExt.remove(0, 1);
  if (defaultExt.startsWith(u'.')) defaultExt.remove(0, 1);
  if (defaultExt.contains(u'*') || defaultExt.contains(u'?')) return {};
  return defaultExt;
}

// Qt shows the bytes of a name that are no UTF-8 as U+FFFD and then finds
// no file of that name. Such a name is handed on, so that the command says
// why it cannot use it, rather than the dialog saying the file is missing.
class Dateidialog : public QFileDialog {
 protected:
  void accept() override {
    const QStringList namen = selectedFiles();
    if (!namen.isEmpty() && namen.front().contains(QChar::ReplacementCharacter)) {
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

bool DateiDialogAusfuehren(TOpenDialog& dialog, bool speichern) {
  Dateidialog qt;
  qt.setOption(QFileDialog::DontUseNativeDialog);
  qt.setOption(QFileDialog::HideNameFilterDetails);
  qt.setAcceptMode(speichern ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  const bool mussExistieren = !speichern && (dialog.Options & (ofFileMustExist | ofPathMustExist));
  qt.setFileMode(mussExistieren ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  qt.setOption(QFileDialog::DontConfirmOverwrite, !(dialog.Options & ofOverwritePrompt));
  // The extension a run completes names with is the one it began with,
  // whatever type the user picks on the way.
  qt.setDefaultSuffix(Endung(dialog.DefaultExt));
  if (!dialog.Title.isEmpty()) qt.setWindowTitle(dialog.Title);

  const QList<Dateityp> typen = Dateitypen(dialog.Filter);
  QStringList qtFilter;
  for (const Dateityp& typ : typen) qtFilter << typ.qtFilter;
  qt.setNameFilters(qtFilter);
  if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= qtFilter.size())
    qt.selectNameFilter(qtFilter[dialog.FilterIndex - 1]);
  if (!dialog.FileName.isEmpty()) qt.selectFile(dialog.FileName);

  // With the details hidden Qt names the selected type by what it shows.
  const auto gewaehlterTyp = [&] {
    const QString gewaehlt = qt.selectedNameFilter();
    for (qsizetype i = 0; i < typen.size(); ++i)
      if (gewaehlt == typen[i].beschreibung || gewaehlt == typen[i].qtFilter)
        return static_cast<int>(i) + 1;
    return 0;
  };
  const int typVorher = dialog.FilterIndex;
  int typJetzt = gewaehlterTyp();
  QObject::connect(&qt, &QFileDialog::filterSelected, &qt, [&] {
    const int typ = gewaehlterTyp();
    if (typ < 1 || typ == typJetzt) return;
    typJetzt = typ;
    dialog.FilterIndex = typ;
    if (dialog.OnTypeChange) Ausfuehren(dialog.OnTypeChange);
  });

  if (qt.exec() != QDialog::Accepted || qt.selectedFiles().isEmpty()) {
    dialog.FilterIndex = typVorher;
    return false;
  }
  dialog.FileName = qt.selectedFiles().front();
  dialog.FilterIndex = gewaehlterTyp();
  return true;
}

}  // namespace umlautix
