/*
 * Builds the about window, set blocking. It shows a painted banner, a version text that the main
 * window fills in, and two link labels. The links underline while hovered and pass fixed addresses
 * to AktuelleInteraktion().AdresseOeffnen when clicked. Hiding the window by any means returns to
 * the main window.
 */
#include "Infoform.h"

#include <QLinearGradient>
#include <QPainter>

#include "Interaktion.h"

namespace umlautix {

TInfofenster* Infofenster = nullptr;

namespace {

// The maker's home page as the link shows it; both links open fixed
// addresses built from it, never what a label happens to show.
const QString kStartseite = QStringLiteral("elbsoft.example");
// The contact address is the home page plus a page path, so changing kStartseite moves both.
const QString kKontaktseite = kStartseite + QStringLiteral("/about_kontakt.html");

// Paints the 288 by 118 banner, the same size Infobild is given.
QImage Bild() {
  QImage bild(288, 118, QImage::Format_RGB888);
  QPainter p(&bild);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // A diagonal gradient from top left to bottom right, dark blue into teal.
  QLinearGradient verlauf(0, 0, 288, 118);
  verlauf.setColorAt(0.0, QColor(16, 36, 104));
  verlauf.setColorAt(1.0, QColor(0, 122, 150));
  p.fillRect(bild.rect(), verlauf);

  // Large, faint umlauts behind the name.
  QFont gross(QStringLiteral("Liberation Serif"));
  gross.setPixelSize(104);
  gross.setBold(true);
  p.setFont(gross);
  // Alpha 28 of 255 keeps these letters faint.
  p.setPen(QColor(255, 255, 255, 28));
  p.drawText(QRect(140, -24, 144, 160), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("äö"));

  QFont name(QStringLiteral("Liberation Sans"));
  name.setPixelSize(44);
  name.setBold(true);
  p.setFont(name);
  // A dark shadow is drawn first, 2 pixels right and down from the white name painted over it.
  p.setPen(QColor(0, 0, 0, 90));
  p.drawText(QRect(18, 14, 270, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Umlautix"));
  p.setPen(Qt::white);
  p.drawText(QRect(16, 12, 270, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Umlautix"));

  // A yellow rule 2 pixels high under the name.
  p.fillRect(QRect(16, 70, 256, 2), QColor(255, 210, 60));

  QFont code(QStringLiteral("Liberation Mono"));
  code.setPixelSize(13);
  p.setFont(code);
  p.setPen(QColor(255, 236, 170));
  // Two sample conversions in a fixed-width font, 18 pixels per line.
  p.drawText(QRect(16, 78, 256, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("ä → &auml;   ß → &szlig;"));
  p.drawText(QRect(16, 96, 256, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Ü → &Uuml;   & → &amp;"));
  return bild;
}

// A blue label with a pointing-hand cursor, showing adresse as its caption.
TLabel* Verweis(QWidget* eltern, int links, int oben, int breite, int hoehe,
                const QString& adresse) {
  auto* label = new TLabel(eltern, links, oben, breite, hoehe, false);
  QPalette farben = label->palette();
  farben.setColor(QPalette::WindowText, QColor(0, 0, 255));
  label->setPalette(farben);
  label->setCursor(Qt::PointingHandCursor);
  label->SetCaption(adresse);
  return label;
}

// The widget's font comes back as a copy, so the changed copy must be set again to take effect.
void Unterstreichen(QWidget* label, bool an) {
  QFont schrift = label->font();
  schrift.setUnderline(an);
  label->setFont(schrift);
}

}  // namespace

TInfofenster::TInfofenster()
    : TForm(QStringLiteral("Über Umlautix"), QSize(376, 315), Platz::BildschirmMitte) {
  SetBlockierend(true);
  QWidget* c = Client();

  Infobild = new TImage(c, 40, 8, 288, 118);
  Infobild->SetPicture(Bild());
  Infotext = new TLabel(c, 40, 144, 0, 13, true);
  Infotext->SetCaption(QStringLiteral("Infotext"));
  // The home-page link stands below the version text. The contact link follows 'Fragen und
  // Anregungen?' on the same line.
  LinkLabel = Verweis(c, 208, 196, 94, 21, kStartseite);
  KontaktLabel = new TLabel(c, 24, 224, 0, 13, true);
  KontaktLabel->SetCaption(QStringLiteral("Fragen und Anregungen?"));
  KontaktLinkLabel = Verweis(c, 152, 224, 190, 13, kKontaktseite);
  InfoOK = new TButton(c, QStringLiteral("&O.k."), 152, 248);

  // Each hook passes its own control as sender; no handler reads it.
  InfoOK->OnClick = [this] { InfoOKClick(InfoOK); };
  OnHide = [this] { FormHide(this); };
  LinkLabel->OnMouseEnter = [this] { LinkLabelMouseEnter(LinkLabel); };
  LinkLabel->OnMouseLeave = [this] { LinkLabelMouseLeave(LinkLabel); };
  LinkLabel->OnClick = [this] { LinkLabelClick(LinkLabel); };
  KontaktLinkLabel->OnMouseEnter = [this] { KontaktLinkLabelMouseEnter(KontaktLinkLabel); };
  KontaktLinkLabel->OnMouseLeave = [this] { KontaktLinkLabelMouseLeave(KontaktLinkLabel); };
  KontaktLinkLabel->OnClick = [this] { KontaktLinkLabelClick(KontaktLinkLabel); };
}

// Returns to the main window; FormHide does the same whenever the window is hidden.
void TInfofenster::InfoOKClick(QObject*) { ZumHauptfensterZurueck(*this); }

// Runs however the window is hidden, the frame's close button included.
void TInfofenster::FormHide(QObject*) { ZumHauptfensterZurueck(*this); }

// A link is underlined only while the pointer is over it.
void TInfofenster::LinkLabelMouseEnter(QObject*) { Unterstreichen(LinkLabel, true); }
void TInfofenster::LinkLabelMouseLeave(QObject*) { Unterstreichen(LinkLabel, false); }
void TInfofenster::KontaktLinkLabelMouseEnter(QObject*) { Unterstreichen(KontaktLinkLabel, true); }
void TInfofenster::KontaktLinkLabelMouseLeave(QObject*) { Unterstreichen(KontaktLinkLabel, false); }

void TInfofenster::LinkLabelClick(QObject*) {
  AktuelleInteraktion().AdresseOeffnen(QStringLiteral("http://") + kStartseite);
}

void TInfofenster::KontaktLinkLabelClick(QObject*) {
  AktuelleInteraktion().AdresseOeffnen(QStringLiteral("http://") + kKontaktseite);
}

}  // namespace umlautix
