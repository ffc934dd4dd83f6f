/*
 * Builds the main window: a memo in the client area, a menu bar with entries and shortcuts, the
 * open and save dialogs, and a TDokument that works on the memo's text through those two dialogs.
 * Each menu entry calls the member handler whose name is the entry's name plus Click; these
 * handlers are defined in the other Hauptfenster files. The constructor hands the close request
 * and the test for unsaved changes to that document. It ends with FormCreate, which clears the
 * placeholder text set earlier.
 */
#include "Hauptfenster.h"

namespace umlautix {

TProgrammfenster* Programmfenster = nullptr;

// Members are built in declaration order. TextFeld, the four dialogs and Hauptmenu come before
// Dokument, so the memo and the two file dialogs that Dokument takes by reference already exist
// when it is constructed.
TProgrammfenster::TProgrammfenster()
    : TForm(QStringLiteral("Umlautix"), QSize(870, 640), Platz::BildschirmMitte),
      TextFeld(new TMemo(Client())),
      Hauptmenu(this),
      Dokument(*TextFeld, DialogOeffnen, DialogSchliessen) {
  TextFeld->setGeometry(TextFeldPlatz);
  // Placeholder text only; FormCreate clears it at the end of this constructor.
  TextFeld->setPlainText(QStringLiteral("TextFeld"));
  // Must come before the next line, because Hauptmenu.Tasten() can only cover entries that already
  // exist.
  MenuAnlegen();
  TextFeld->SetMenuTasten(Hauptmenu.Tasten());
  // Focus given to the window passes on to the memo.
  setFocusProxy(TextFeld);

  // Description and pattern alternate, separated by '|'; several patterns within one pair are
  // joined by ';'.
  DialogOeffnen.Filter = QStringLiteral(
      "Textdatei (*.txt)|*.txt|HTML-Dateien (*.htm, *.html)|*.htm;*.html|Alle Dateien (*.*)|*.*");
  // FilterIndex counts from 1, so 1 picks the text-file pair.
  DialogOeffnen.FilterIndex = 1;
  // The chosen path and file must exist, and the working folder is left unchanged.
  DialogOeffnen.Options =
      ofHideReadOnly | ofNoChangeDir | ofPathMustExist | ofFileMustExist | ofEnableSizing;
  DialogSchliessen.Title = QStringLiteral("Datei Speichern");
  DialogSchliessen.Filter = QStringLiteral(
      "Textdatei (*.txt)|*.txt|HTML-Datei (*.html)|*.html|Alle Dateien (*.*)|*.*");
  DialogSchliessen.FilterIndex = 1;
  // Matches FilterIndex 1; DialogSchliessenTypeChange keeps the two in step when the user picks
  // another type.
  DialogSchliessen.DefaultExt = QStringLiteral("*.txt");
  DialogSchliessen.Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;
  // The dialog object is no QObject, so the event has no sender to pass.
  DialogSchliessen.OnTypeChange = [this] { DialogSchliessenTypeChange(nullptr); };

  // A close request runs FormCloseQuery, which may save before it lets the window close.
  OnCloseQuery = [this](bool& CanClose) { FormCloseQuery(this, CanClose); };
  // Lets the form ask Dokument whether the text holds unsaved changes.
  NichtsZuVerlieren = [this] { return Dokument.NichtsZuVerlieren(); };
  // Runs last and leaves the memo empty.
  FormCreate(this);
}

// Creates the five menus from left to right and stores every entry in its member, so other code
// can reach it, as SpeichernClick does with SpeichernUnter.
void TProgrammfenster::MenuAnlegen() {
  auto& m = Hauptmenu;
  // Turns a pointer to a member handler into a callable bound to this window, so no entry needs
  // its own hand-written lambda; the sender is passed through.
  const auto handler = [this](void (TProgrammfenster::*h)(QObject*)) {
    return [this, h](QObject* Sender) { (this->*h)(Sender); };
  };
  using K = QKeySequence;

  // The '&' makes the following letter the menu's access key.
  Datei = m.Menu(QStringLiteral("&Datei"));
  Neu = m.Eintrag(Datei, QStringLiteral("&Neu"), handler(&TProgrammfenster::NeuClick));
  Oeffnen = m.Eintrag(Datei, QStringLiteral("&Öffnen"), handler(&TProgrammfenster::OeffnenClick),
                      K(Qt::CTRL | Qt::Key_O));
  Speichern = m.Eintrag(Datei, QStringLiteral("&Speichern"),
                        handler(&TProgrammfenster::SpeichernClick), K(Qt::CTRL | Qt::Key_S));
  SpeichernUnter = m.Eintrag(Datei, QStringLiteral("Speichern unter"),
                             handler(&TProgrammfenster::SpeichernUnterClick));
  m.Trennlinie(Datei);
  Zeilenzaehler = m.Eintrag(Datei, QStringLiteral("Zeilen zählen"),
                            handler(&TProgrammfenster::ZeilenzaehlerClick));
  m.Trennlinie(Datei);
  Beenden = m.Eintrag(Datei, QStringLiteral("&Beenden"), handler(&TProgrammfenster::BeendenClick),
                      K(Qt::CTRL | Qt::Key_Q));

  Bearbeiten = m.Menu(QStringLiteral("&Bearbeiten"));
  Kopieren = m.Eintrag(Bearbeiten, QStringLiteral("&Kopieren"),
                       handler(&TProgrammfenster::KopierenClick), K(Qt::CTRL | Qt::Key_C));
  Ausschneiden = m.Eintrag(Bearbeiten, QStringLiteral("&Ausschneiden"),
                           handler(&TProgrammfenster::AusschneidenClick), K(Qt::CTRL | Qt::Key_X));
  Einfuegen = m.Eintrag(Bearbeiten, QStringLiteral("&Einfügen"),
                        handler(&TProgrammfenster::EinfuegenClick), K(Qt::CTRL | Qt::Key_V));
  // Ctrl+D deletes the selection; Ctrl+C, X, V and A keep their usual roles.
  Loeschen = m.Eintrag(Bearbeiten, QStringLiteral("&Löschen"),
                       handler(&TProgrammfenster::LoeschenClick), K(Qt::CTRL | Qt::Key_D));
  Markieren = m.Eintrag(Bearbeiten, QStringLiteral("Alles &markieren"),
                        handler(&TProgrammfenster::MarkierenClick), K(Qt::CTRL | Qt::Key_A));
  m.Trennlinie(Bearbeiten);
  Drucken = m.Eintrag(Bearbeiten, QStringLiteral("&Drucken"),
                      handler(&TProgrammfenster::DruckenClick), K(Qt::CTRL | Qt::Key_P));

  Text = m.Menu(QStringLiteral("&Text"));
  // Ctrl+L, Ctrl+R and Ctrl+E set the memo's alignment.
  Linksbuendig = m.Eintrag(Text, QStringLiteral("&Linksbündig"),
                           handler(&TProgrammfenster::LinksbuendigClick), K(Qt::CTRL | Qt::Key_L));
  Rechtsbuendig = m.Eintrag(Text, QStringLiteral("&Rechtsbündig"),
                            handler(&TProgrammfenster::RechtsbuendigClick), K(Qt::CTRL | Qt::Key_R));
  Zentriert = m.Eintrag(Text, QStringLiteral("&Zentriert"),
                        handler(&TProgrammfenster::ZentriertClick), K(Qt::CTRL | Qt::Key_E));
  m.Trennlinie(Text);
  Schriftart = m.Eintrag(Text, QStringLiteral("&Schriftart"),
                         handler(&TProgrammfenster::SchriftartClick));

  Internationalisierung = m.Menu(QStringLiteral("&Internationalisierung"));
  // '&&' shows a literal ampersand rather than marking an access key, so these four entries have
  // none.
  HinMitKlammer = m.Eintrag(Internationalisierung, QStringLiteral("&&, ä, ö, ü, ß, <, >, \" umwandeln"),
                            handler(&TProgrammfenster::HinMitKlammerClick));
  HinOhneKlammer = m.Eintrag(Internationalisierung, QStringLiteral("&&, ä, ö, ü, ß umwandeln"),
                             handler(&TProgrammfenster::HinOhneKlammerClick));
  HinSelektMit = m.Eintrag(Internationalisierung,
                           QStringLiteral("&&, ä, ö, ü, ß, <, >, \" in Selektion umwandeln"),
                           handler(&TProgrammfenster::HinSelektMitClick));
  HinSelektOhne = m.Eintrag(Internationalisierung,
                            QStringLiteral("&&, ä, ö, ü, ß in Selektion umwandeln"),
                            handler(&TProgrammfenster::HinSelektOhneClick));
  Rueck = m.Eintrag(Internationalisierung, QStringLiteral("Rückwärts umwandeln"),
                    handler(&TProgrammfenster::RueckClick));
  RueckSelekt = m.Eintrag(Internationalisierung, QStringLiteral("Selektion rückwärts umwandeln"),
                          handler(&TProgrammfenster::RueckSelektClick));

  // The menu shown as 'Hilfe' is kept in Ueber, and its entry 'Hilfe' is kept in Hilfe.
  Ueber = m.Menu(QStringLiteral("&Hilfe"));
  Hilfe = m.Eintrag(Ueber, QStringLiteral("&Hilfe"), handler(&TProgrammfenster::HilfeClick));
  Info = m.Eintrag(Ueber, QStringLiteral("Ü&ber..."), handler(&TProgrammfenster::InfoClick));
}

// Empties the memo; the constructor calls it once, as its last step.
void TProgrammfenster::FormCreate(QObject*) { TextFeld->Leeren(); }

}  // namespace umlautix
