/*
 * Drives the program's real save, open, question and error windows the way a user would, then
 * checks the dialog fields, file contents and working folder they leave behind. A Fernbedienung
 * holds a queue of steps, each matched by widget type. Its 10 ms timer looks at the active modal
 * window inside the event loop of the blocking call (a triggered action, Execute, Bestaetigung or
 * Fehlerbox) and hands that window to the front step. Steps find the file dialog's parts by object
 * name, act on them and check them. After the call returns, the test checks the TSaveDialog
 * fields, the text field and the files in a temporary folder, and the Fernbedienung's destructor
 * checks that every queued step ran.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

#include "Hauptfenster.h"
#include "Interaktion.h"
#include "Programm.h"

namespace umlautix {
namespace {

// Works the real modal windows as a user would, one step per window that
// comes up. A step is taken off the list before it runs, since a step may
// itself open the next modal window (the question before replacing a file).
class Fernbedienung {
 public:
  // The timer starts here, so the object must exist before the blocking call that opens the first
  // modal window.
  Fernbedienung() {
    QObject::connect(&takt_, &QTimer::timeout, [this] { Weiter(); });
    takt_.start(10);
  }
  // A step still queued here means its window never came up, for example a replace question the
  // code did not ask.
  ~Fernbedienung() { EXPECT_TRUE(schritte_.empty()) << schritte_.size() << " Schritte kamen nicht dran"; }

  // Steps run in the order they are queued. passt checks the window's type with qobject_cast and
  // tun casts it again. Returning *this lets the steps be chained.
  template <typename W>
  Fernbedienung& Dann(std::function<void(W*)> tun) {
    schritte_.push_back({[](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
                         [tun](QWidget* w) { tun(qobject_cast<W*>(w)); }});
    return *this;
  }

 private:
  struct Schritt {
    std::function<bool(QWidget*)> passt;
    std::function<void(QWidget*)> tun;
  };

  // Only the front step may run, so a modal window of another type waits or, after enough ticks,
  // fails the test.
  void Weiter() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    if (schritte_.empty() || !schritte_.front().passt(w)) {
      // A window no step expects: it would wait for ever.
      if (++vergeblich_ > 500) {
        // On timeout, after more than 500 ticks (about 5 s at 10 ms), the failure names the window
        // by its box text or title. Rejecting or closing it then lets the blocking call return
        // instead of hanging the test.
        const auto* box = qobject_cast<QMessageBox*>(w);
        ADD_FAILURE() << "unerwartetes Fenster: " << w->metaObject()->className() << " "
                      << (box ? box->text() : w->windowTitle()).toStdString();
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
      }
      return;
    }
    // Reset on a match, so the 500-tick limit counts separately for each window.
    vergeblich_ = 0;
    // Outside this timer's own call: a timer does not fire again while its
    // call runs, and the step may open a modal window of its own.
    auto tun = std::move(schritte_.front().tun);
    schritte_.pop_front();
    // With w as the context object, Qt drops the queued call if w is destroyed before it fires.
    QTimer::singleShot(0, w, [tun, w] { tun(w); });
  }

  QTimer takt_;
  std::deque<Schritt> schritte_;
  // Consecutive ticks on which the active modal window matched no step.
  int vergeblich_ = 0;
};

// These object names belong to Qt's widget-based file dialog; findChild returns null when no such
// child exists.
QLineEdit* NamensFeld(QFileDialog* d) { return d->findChild<QLineEdit*>("fileNameEdit"); }
QComboBox* Typen(QFileDialog* d) { return d->findChild<QComboBox*>("fileTypeCombo"); }

// Item texts in combo order, so the type lists compare as whole lists.
QStringList Eintraege(QComboBox* combo) {
  QStringList texte;
  for (int i = 0; i < combo->count(); ++i) texte << combo->itemText(i);
  return texte;
}

void NameEingeben(QFileDialog* d, const QString& name) {
  // Typed with the focus in the field, as a user types: the dialog then
  // drops the file it had selected at the start.
  d->activateWindow();
  // Waits for the dialog to become active, so the focus and the key click reach its field and not
  // another window.
  EXPECT_TRUE(QTest::qWaitForWindowActive(d));
  QLineEdit* feld = NamensFeld(d);
  feld->setFocus();
  feld->setText(name);
  // Return in the name field submits the name as the accept button would.
  QTest::keyClick(feld, Qt::Key_Return);
}

void Abbrechen(QFileDialog* d) {
  d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
}

QByteArray Inhalt(const QString& pfad) {
  QFile datei(pfad);
  // A marker instead of an empty array, so a missing file never matches an expected empty content.
  if (!datei.open(QIODevice::ReadOnly)) return QByteArray("<fehlt>");
  return datei.readAll();
}

class EchteDateidialoge : public test::ProgrammTest {
 protected:
  void SetUp() override {
    ProgrammTest::SetUp();
    // Real interaction makes the dialogs real modal windows for the Fernbedienung to work.
    SetzeInteraktion(EchteInteraktion());
  }
  // A fresh folder for each test, removed with the fixture.
  QTemporaryDir ordner;
};

TEST_F(EchteDateidialoge, TheSaveDialogOffersTheTypesAndCompletesNamesFromTheExtensionItBeganWith) {
  TProgrammfenster& p = *Programmfenster;
  TSaveDialog& dialog = p.DialogSchliessen;
  p.TextFeld->ErsetzeGanzenText("abc");
  const QString brief = ordner.filePath("brief.txt");

  // A name without extension, then the type changed: the name is completed
  // from the type the run began with; the type change has its effect at once.
  {
    Fernbedienung bedienung;
    bedienung.Dann<QFileDialog>([&](QFileDialog* d) {
      EXPECT_EQ(d->windowTitle(), QStringLiteral("Datei Speichern"));
      EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
      EXPECT_EQ(Eintraege(Typen(d)),
                (QStringList{"Textdatei (*.txt)", "HTML-Datei (*.html)", "Alle Dateien (*.*)"}));
      EXPECT_EQ(Typen(d)->currentIndex(), 0);
      // Down moves the type from index 0 to 1, the HTML type; FilterIndex counts from 1, so it
      // becomes 2.
      QTest::keyClick(Typen(d), Qt::Key_Down);
      EXPECT_EQ(dialog.FilterIndex, 2);
      EXPECT_EQ(dialog.DefaultExt, QStringLiteral("*.html"));
      // "brief" is typed without an extension. The file expected is brief.txt, because completion
      // uses the ".txt" of the type the run began with, not "*.html".
      NameEingeben(d, ordner.filePath("brief"));
    });
    p.SpeichernUnter->trigger();
  }
  EXPECT_EQ(Inhalt(brief), QByteArray("abc"));
  EXPECT_EQ(dialog.FileName, brief);
  EXPECT_EQ(p.DialogOeffnen.FileName, brief);
  EXPECT_EQ(dialog.FilterIndex, 2);

  // The next run begins with that name, folder and type; a type chosen and
  // then cancelled leaves the type but not the default extension.
  {
    Fernbedienung bedienung;
    bedienung.Dann<QFileDialog>([&](QFileDialog* d) {
      // Only the file name is shown, while the folder comes back separately through directory().
      EXPECT_EQ(NamensFeld(d)->text(), QStringLiteral("brief.txt"));
      EXPECT_EQ(QDir(d->directory()), QDir(ordner.path()));
      EXPECT_EQ(Typen(d)->currentIndex(), 1);
      // Down moves to "Alle Dateien"; after the cancel, FilterIndex keeps 2 while DefaultExt takes
      // "*.*".
      QTest::keyClick(Typen(d), Qt::Key_Down);
      Abbrechen(d);
    });
    p.SpeichernUnter->trigger();
  }
  EXPECT_EQ(dialog.FileName, brief);
  EXPECT_EQ(dialog.FilterIndex, 2);
  EXPECT_EQ(dialog.DefaultExt, QStringLiteral("*.*"));

  // DefaultExt is set directly before each Execute. "*.*" adds nothing, and a name that already
  // has an extension is kept as typed, e.g. "schon.htm" under "*.txt".
  const struct {
    const char* defaultExt;
    const char* eingabe;
    const char* datei;
  } endungen[] = {
      {"*.*", "ohne", "ohne"},
      {"*.html", "seite", "seite.html"},
      {"*.txt", "notiz", "notiz.txt"},
      {"*.txt", "schon.htm", "schon.htm"},
  };
  for (const auto& fall : endungen) {
    dialog.DefaultExt = fall.defaultExt;
    Fernbedienung bedienung;
    bedienung.Dann<QFileDialog>([&](QFileDialog* d) { NameEingeben(d, ordner.filePath(fall.eingabe)); });
    ASSERT_TRUE(dialog.Execute()) << fall.eingabe;
    EXPECT_EQ(dialog.FileName, ordner.filePath(fall.datei)) << fall.eingabe;
  }
}

TEST_F(EchteDateidialoge, TheSaveDialogAsksBeforeReplacingAFile) {
  TProgrammfenster& p = *Programmfenster;
  const QString alt = ordner.filePath("alt.txt");
  {
    QFile f(alt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("vorher");
  }
  p.TextFeld->ErsetzeGanzenText("nachher");
  Fernbedienung bedienung;
  // The order of windows: the name of an existing file, No to replacing it, the dialog again,
  // Return with the name still in the field, then Yes.
  bedienung
      .Dann<QFileDialog>([&](QFileDialog* d) { NameEingeben(d, alt); })
      .Dann<QMessageBox>([&](QMessageBox* frage) {
        EXPECT_TRUE(frage->text().contains("alt.txt")) << frage->text().toStdString();
        frage->button(QMessageBox::No)->click();
      })
      .Dann<QFileDialog>([&](QFileDialog* d) {
        // After No nothing was written, and the dialog comes back for another name.
        EXPECT_EQ(Inhalt(alt), QByteArray("vorher"));
        QTest::keyClick(NamensFeld(d), Qt::Key_Return);
      })
      .Dann<QMessageBox>([&](QMessageBox* frage) { frage->button(QMessageBox::Yes)->click(); });
  p.SpeichernUnter->trigger();
  EXPECT_EQ(Inhalt(alt), QByteArray("nachher"));
}

TEST_F(EchteDateidialoge, TheOpenDialogTakesOnlyExistingFilesAndKeepsTheWorkingFolder) {
  TProgrammfenster& p = *Programmfenster;
  const QString g = ordner.filePath("g.txt");
  {
    QFile f(g);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("G\n");
  }
  // Kept to show that picking a file in another folder does not change the process's current
  // folder.
  const QString arbeitsordner = QDir::currentPath();
  // Preset so the dialog opens in the temporary folder with g.txt in its name field.
  p.DialogOeffnen.FileName = g;
  Fernbedienung bedienung;
  // A question box comes before the open dialog; answering No lets the open go on.
  bedienung.Dann<QMessageBox>([](QMessageBox* frage) { frage->button(QMessageBox::No)->click(); })
      .Dann<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(QDir(d->directory()), QDir(ordner.path()));
        EXPECT_EQ(NamensFeld(d)->text(), QStringLiteral("g.txt"));
        EXPECT_EQ(Eintraege(Typen(d)), (QStringList{"Textdatei (*.txt)", "HTML-Dateien (*.htm, *.html)",
                                                    "Alle Dateien (*.*)"}));
        // The types filter by their own patterns; "all files" also shows
        // names without a point.
        auto* modell = d->findChild<QFileSystemModel*>();
        EXPECT_EQ(modell->nameFilters(), QStringList{"*.txt"});
        QTest::keyClick(Typen(d), Qt::Key_Down);
        EXPECT_EQ(modell->nameFilters(), (QStringList{"*.htm", "*.html"}));
        QTest::keyClick(Typen(d), Qt::Key_Down);
        EXPECT_EQ(modell->nameFilters(), QStringList{"*"});
        // In ExistingFile mode a name that does not exist brings up a message box. Once it is
        // accepted, the same dialog stays open for the next step.
        NameEingeben(d, QStringLiteral("fehlt.txt"));
      })
      .Dann<QMessageBox>([](QMessageBox* meldung) { meldung->accept(); })
      .Dann<QFileDialog>([&](QFileDialog* d) { NameEingeben(d, QStringLiteral("g.txt")); });
  p.Oeffnen->trigger();
  EXPECT_EQ(p.DialogOeffnen.FileName, g);
  // 3 is "Alle Dateien", the last type chosen before g.txt was accepted.
  EXPECT_EQ(p.DialogOeffnen.FilterIndex, 3);
  // The file's "\n" comes back in the text as "\r\n".
  EXPECT_EQ(p.TextFeld->GanzerText(), "G\r\n");
  EXPECT_EQ(QDir::currentPath(), arbeitsordner);
}

TEST_F(EchteDateidialoge, ACancelledOpenDialogChangesNothing) {
  TProgrammfenster& p = *Programmfenster;
  p.DialogOeffnen.FileName = ordner.filePath("alt.txt");
  p.TextFeld->ErsetzeGanzenText("bleibt");
  Fernbedienung bedienung;
  bedienung.Dann<QMessageBox>([](QMessageBox* frage) { frage->button(QMessageBox::No)->click(); })
      .Dann<QFileDialog>([](QFileDialog* d) {
        QTest::keyClick(Typen(d), Qt::Key_Down);
        Abbrechen(d);
      });
  p.Oeffnen->trigger();
  EXPECT_EQ(p.DialogOeffnen.FileName, ordner.filePath("alt.txt"));
  // The type change before the cancel leaves FilterIndex at its earlier 1.
  EXPECT_EQ(p.DialogOeffnen.FilterIndex, 1);
  EXPECT_EQ(p.TextFeld->GanzerText(), "bleibt");
}

// Within the few pixels by which the box's frame may differ from the main
// window's, from which it is foreseen, the box stands in the middle of the
// screen.
void MittigAufDemBildschirm(QMessageBox* box) {
  // The window manager frames the box only after it is shown.
  QTRY_VERIFY(!box->windowHandle()->frameMargins().isNull() ||
              QGuiApplication::platformName() == "offscreen");
  const QRect schirm = QGuiApplication::primaryScreen()->geometry();
  const QRect platz = box->frameGeometry();
  // The 3-pixel tolerance allows for the frame margins differing from those foreseen from the main
  // window.
  EXPECT_LE(std::abs(platz.center().x() - schirm.center().x()), 3) << platz.x();
  EXPECT_LE(std::abs(platz.center().y() - schirm.center().y()), 3) << platz.y();
}

// name labels the case, antworten gives the answer, and ja is the result Bestaetigung must return.
struct Boxantwort {
  const char* name;
  void (*antworten)(QMessageBox*);
  bool ja;
};

// Makes gtest print the case's name rather than the struct's raw bytes.
void PrintTo(const Boxantwort& f, std::ostream* os) { *os << f.name; }

// Only Return, which takes the default button, and the Ja button are expected to give true.
const Boxantwort kBoxantworten[] = {
    {"EnterTakesTheDefault", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, true},
    {"Escape", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, false},
    {"Nein", [](QMessageBox* b) { b->button(QMessageBox::No)->click(); }, false},
    {"Ja", [](QMessageBox* b) { b->button(QMessageBox::Yes)->click(); }, true},
    {"TheBoxsOwnClose", [](QMessageBox* b) { b->close(); }, false},
};

class Fragebox : public EchteDateidialoge, public ::testing::WithParamInterface<Boxantwort> {};

TEST_P(Fragebox, IsCentredAndOnlyJaSaysYes) {
  const Boxantwort& fall = GetParam();
  Fernbedienung bedienung;
  bedienung.Dann<QMessageBox>([&](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Bestätigung"));
    EXPECT_EQ(box->text(), QStringLiteral("Möchten Sie die Änderungen speichern?"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    QAbstractButton* ja = box->button(QMessageBox::Yes);
    QAbstractButton* nein = box->button(QMessageBox::No);
    ASSERT_TRUE(ja && nein);
    EXPECT_EQ(ja->text(), QStringLiteral("&Ja"));
    EXPECT_EQ(nein->text(), QStringLiteral("&Nein"));
    // Ja stands to the left of Nein in screen coordinates.
    EXPECT_LT(ja->mapToGlobal(QPoint()).x(), nein->mapToGlobal(QPoint()).x());
    EXPECT_EQ(box->buttons().size(), 2);
    MittigAufDemBildschirm(box);
    fall.antworten(box);
  });
  // Bestaetigung blocks until the queued step answers the box, then returns what that answer
  // meant.
  EXPECT_EQ(AktuelleInteraktion().Bestaetigung(QStringLiteral("Möchten Sie die Änderungen speichern?")), fall.ja);
}

INSTANTIATE_TEST_SUITE_P(EchteDateidialoge, Fragebox, ::testing::ValuesIn(kBoxantworten),
                         test::NachName());

TEST_F(EchteDateidialoge, TheErrorBoxIsCentredLikeTheQuestionBox) {
  bool gezeigt = false;
  Fernbedienung bedienung;
  bedienung.Dann<QMessageBox>([&](QMessageBox* box) {
    gezeigt = true;
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Umlautix"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    // The box adds a full stop: it was called with "Stream-Schreibfehler" and shows
    // "Stream-Schreibfehler.".
    EXPECT_EQ(box->text(), QStringLiteral("Stream-Schreibfehler."));
    MittigAufDemBildschirm(box);
    box->button(QMessageBox::Ok)->click();
  });
  AktuelleInteraktion().Fehlerbox(QStringLiteral("Stream-Schreibfehler"));
  // Checked while the Fernbedienung still exists, so a missing box fails here as well as in its
  // destructor.
  EXPECT_TRUE(gezeigt);
}

}  // namespace
}  // namespace umlautix
