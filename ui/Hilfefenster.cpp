/*
 * Builds the help window at a fixed size and place. It holds six bold headings, each followed by a
 * paragraph, and an O.k. button that closes the window. All controls are first placed at design
 * coordinates. Nachruecken then walks them from top to bottom and pushes down anything that a
 * paragraph taller than designed would crowd.
 */
#include "Hilfefenster.h"

#include <algorithm>

namespace umlautix {

// Declared in Hilfefenster.h; null until assigned.
TFormHilfe* FormHilfe = nullptr;

namespace {

// A heading at the left margin of 8, using the label's own font made bold, so family and size stay
// the same.
TLabel* Ueberschrift(QWidget* eltern, int oben, const QString& caption) {
  auto* label = new TLabel(eltern, 8, oben, 0, 13, true);
  QFont fett = label->font();
  fett.setBold(true);
  label->setFont(fett);
  label->SetCaption(caption);
  return label;
}

// A paragraph at the left margin with the given width; Nachruecken counts a label as a paragraph
// only when it word-wraps.
TLabel* Absatz(QWidget* eltern, int oben, int breite, const QString& caption) {
  auto* label = new TLabel(eltern, 8, oben, breite, 13, false, true);
  label->SetCaption(caption);
  return label;
}

// The smallest gap the design leaves between a paragraph and what follows.
constexpr int kAbsatzAbstand = 12;

// Our window font sets some paragraphs in a line more than the design
// reckoned with. What follows such a paragraph keeps its place as long as
// the gap stays; otherwise it moves down together with everything below, so
// the gaps further down stay as designed.
void Nachruecken(const std::initializer_list<QWidget*>& vonObenNachUnten) {
  // The shift only grows: once something moves down, everything after it moves at least as far.
  int verschiebung = 0;
  const TLabel* absatz = nullptr;
  for (QWidget* w : vonObenNachUnten) {
    // Compares the previous paragraph's bottom, already shifted, with this widget's design
    // position, so the result is the total shift. Example: a paragraph at 24 that grew to 65 high
    // needs 24+65+12−88 = 13 for the heading designed at 88, which moves to 101. If that heading
    // does not wrap, the shift stays 13, and the paragraph designed at 104 moves to 117.
    if (absatz)
      verschiebung =
          std::max(verschiebung, absatz->y() + absatz->height() + kAbsatzAbstand - w->y());
    // Every widget moves by the shift reached so far, even one that does not follow a paragraph.
    w->move(w->x(), w->y() + verschiebung);
    auto* label = qobject_cast<TLabel*>(w);
    // Only a word-wrapping label sets the gap for the next widget; the button and non-wrapping
    // labels reset it.
    absatz = label && label->wordWrap() ? label : nullptr;
  }
}

}  // namespace

// Fixed size 410 by 715 at the fixed place 152, 191. The design tops of the labels run from 8 to
// 600, and the button stands at 648.
TFormHilfe::TFormHilfe()
    : TForm(QStringLiteral("Umlautix-Hilfe"), QSize(410, 715), Platz::Fest, QPoint(152, 191)) {
  SetFesteGroesse(true);
  QWidget* c = Client();

  HilfeLabel1 = Ueberschrift(c, 8, QStringLiteral("Einführung"));
  HilfeLabel2 =
      Absatz(c, 24, 378,
             QStringLiteral(
                 "Der Umlautix wandelt die geläufigen deutschen Sonderzeichen ä, Ä, ö, Ö, ü, Ü, "
                 "ß, &&, sowie wahlweise auch die spitzen Klammern und Anführungszeichen in "
                 "HTML-konforme Codes um. Auch die Umwandlung von Codes in die Sonderzeichen "
                 "ist möglich. "));
  HilfeLabel3 = Ueberschrift(c, 88, QStringLiteral("Text öffnen oder eingeben"));
  HilfeLabel4 = Absatz(
      c, 104, 356,
      QStringLiteral("Der umzuwandelnde Text kann direkt ins Textfeld eingegeben, über \"Datei -> "
                     "Öffnen\" aus einer Datei eingelesen oder über \"Bearbeiten -> Einfügen\" aus "
                     "einer anderen Anwendung einkopiert werden."));
  HilfeLabel5 = Ueberschrift(c, 160, QStringLiteral("Zeichen umwandeln"));
  HilfeLabel6 = Absatz(
      c, 176, 385,
      QStringLiteral(
          "Dem Anwender stehen unter dem Menü \"Internationalisieren\" folgende Möglichkeiten zur "
          "Verfügung: Umwandeln aller Sonderzeichen im gesamten Text, Umwandeln der Sonderzeichen "
          "ohne spitze Klammern und Anführungszeichen im gesamten Text, Umwandeln aller "
          "Sonderzeichen im selektierten Text, Umwandeln aller Sonderzeichen ohne spitze Klammern "
          "und Anführungszeichen im selektierten Text, Umwandlung aller Codes im gesamten Text in "
          "die entsprechenden Zeichen und Umwandlung aller Codes im selektierten Text in die "
          "entsprechenden Zeichen. Bei der rückwärtigen Umwandlung einer Selektion werden nur "
          "HTML-Codes berücksichtigt, die vollständig innerhalb des ausgewählten Bereichs liegen. "
          "Versucht der Anwender, eine html-Datei einschließlich spitzen Klammern und "
          "Anführungszeichen umzuwandeln, erscheint eine Warnung, dass dabei sämtliche Tags "
          "verloren gehen. Durch Klicken auf \"Ja\" kann die Umwandlung trotzdem erzwungen "
          "werden, durch Klicken auf \"Nein\" kehrt das Programm zur Eingabe zurück, ohne "
          "Änderungen am Text vorzunehmen."));
  HilfeLabel7 =
      Ueberschrift(c, 376, QStringLiteral("Umgewandelten Text weiterverarbeiten und speichern"));
  HilfeLabel8 = Absatz(
      c, 392, 385,
      QStringLiteral("Der Umlautix stellt im Menü \"Bearbeiten\" die üblichen Ausschneide- und "
                     "Kopierfunktionen zur Verfügung. Unter \"Datei -> Speichern\" bzw. \"Datei -> "
                     "Speichern unter\" steht der übliche Dateispeicherungs-Dialog zur Verfügung. "
                     "Die Schriftart und sonstige Formatierungen werden nicht mitgespeichert, um "
                     "HTML-Konformität zu gewährleisten."));
  HilfeLabel9 = Ueberschrift(c, 472, QStringLiteral("Formatierung"));
  HilfeLabel10 = Absatz(
      c, 488, 357,
      QStringLiteral("Der Text kann über das Menü \"Text\" für die Ansicht auf dem Bildschirm "
                     "formartiert werden. Dafür stehen Ausrichtungsoptionen und der übliche "
                     "Schriftarten-Dialog zur Verfügung. Der Text kann nur als Ganzes formatiert "
                     "werden. Formatierungen werden weder beim Öffnen einer Datei oder beim "
                     "Einfügen aus der Zwischenablage eingelesen, noch in die Zwischenablage "
                     "kopiert oder abgespeichert."));
  HilfeLabel11 = Ueberschrift(c, 584, QStringLiteral("Zeilenzähler"));
  HilfeLabel12 = Absatz(
      c, 600, 361,
      QStringLiteral("\"Datei -> Zeilenzähler\" ruft ein Fenster auf, in dem die Anzahl der Zeilen "
                     "und Zeichen im Textfeld angezeigt werden."));
  // Created before Nachruecken runs, so it moves down with the paragraphs above it.
  HilfeOk = new TButton(c, QStringLiteral("&O.k."), 272, 648);
  HilfeOk->OnClick = [this] { HilfeOkClick(HilfeOk); };

  // Runs after every caption is set, with the controls listed from top to bottom, because the
  // shift computation depends on that order.
  Nachruecken({HilfeLabel1, HilfeLabel2, HilfeLabel3, HilfeLabel4, HilfeLabel5, HilfeLabel6,
               HilfeLabel7, HilfeLabel8, HilfeLabel9, HilfeLabel10, HilfeLabel11, HilfeLabel12,
               HilfeOk});
}

void TFormHilfe::HilfeOkClick(QObject*) { Close(); }

}  // namespace umlautix
