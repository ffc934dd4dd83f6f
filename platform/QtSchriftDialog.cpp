#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QAbstractItemView>
#include <QVBoxLayout>

#include "Dialoge.h"
#include "QtDialoge.h"
#include "TForm.h"

namespace umlautix {
namespace {

struct Farbe {
  const char* name;
  QRgb wert;
};

// The sixteen colours of the classic font dialog.
constexpr Farbe kFarben[] = {
    {"Schwarz", 0x000000},    {"Kastanienbraun", 0x800000}, {"Grün", 0x008000},
    {"Olivgrün", 0x808000},   {"Marineblau", 0x000080},     {"Violett", 0x800080},
    {"Blaugrün", 0x008080},   {"Grau", 0x808080},           {"Silber", 0xC0C0C0},
    {"Rot", 0xFF0000},        {"Hellgrün", 0x00FF00},       {"Gelb", 0xFFFF00},
    {"Blau", 0x0000FF},       {"Fuchsie", 0xFF00FF},        {"Aquamarin", 0x00FFFF},
    {"Weiß", 0xFFFFFF},
};

QIcon Farbfeld(const QColor& farbe) {
  QPixmap bild(24, 14);
  bild.fill(farbe);
  QPainter maler(&bild);
  maler.setPen(Qt::black);
  maler.drawRect(bild.rect().adjusted(0, 0, -1, -1));
  return QIcon(bild);
}

// Qt's font dialog with a colour choice below it. Qt's dialog has no public
// handle on its script choice and its sample; both are found among its
// children, and the dialog does without them should they ever be missing.
// Written against Qt 6.4, whose font dialog has one combo box, the script
// list, filled with the writing systems in their enum's order, and one
// centred line edit, the sample. The tests check the list against Qt's
// names of the writing systems.
class SchriftUndFarbe : public QDialog {
 public:
  explicit SchriftUndFarbe(const TFontDialog& vorgabe)
      : QDialog(TForm::Hauptfenster()),
        schrift_(new QFontDialog(this)),
        farbe_(new QComboBox(this)) {
    schrift_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    schrift_->setWindowFlags(Qt::Widget);
    schrift_->setSizeGripEnabled(false);
    setWindowTitle(schrift_->windowTitle());

    schriftsystem_ = schrift_->findChild<QComboBox*>();
    if (schriftsystem_ && vorgabe.Schriftsystem > 0 &&
        vorgabe.Schriftsystem < schriftsystem_->count()) {
      // Qt filters its list of faces only on the user's choice of script.
      schriftsystem_->setCurrentIndex(vorgabe.Schriftsystem);
      emit schriftsystem_->activated(vorgabe.Schriftsystem);
    }
    schrift_->setCurrentFont(vorgabe.Font);
    for (QLineEdit* feld : schrift_->findChildren<QLineEdit*>())
      if (feld->alignment() & Qt::AlignHCenter) beispiel_ = feld;

    farbe_->setObjectName(QStringLiteral("Farbe"));
    farbe_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const Farbe& f : kFarben)
      farbe_->addItem(Farbfeld(QColor(f.wert)), QString::fromUtf8(f.name), QColor(f.wert));
    int index = farbe_->findData(vorgabe.Color);
    if (index < 0) {
      farbe_->addItem(Farbfeld(vorgabe.Color), QStringLiteral("Benutzerdefiniert"), vorgabe.Color);
      index = farbe_->count() - 1;
    }
    farbe_->setCurrentIndex(index);
    // The list draws its items with more room around them than the box.
    farbe_->view()->setMinimumWidth(farbe_->view()->sizeHintForColumn(0) + 40);
    connect(farbe_, &QComboBox::currentIndexChanged, this, [this] { BeispielFaerben(); });
    BeispielFaerben();

    auto* farbzeile = new QHBoxLayout;
    auto* beschriftung = new QLabel(QStringLiteral("&Farbe:"), this);
    beschriftung->setBuddy(farbe_);
    farbzeile->addWidget(beschriftung);
    farbzeile->addWidget(farbe_);
    farbzeile->addStretch();

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(schrift_);
    layout->addLayout(farbzeile);
    layout->addWidget(knoepfe);
  }

  void Uebernehmen(TFontDialog& dialog) const {
    // Qt's dialog deals in whole points. On the screen the size becomes
    // whole pixels again, as the window font's are, so that confirming the
    // dialog unchanged leaves the font as it was.
    QFont schrift = schrift_->currentFont();
    if (schrift.pointSizeF() > 0)
      schrift.setPixelSize(std::max(1, qRound(schrift.pointSizeF() * logicalDpiY() / 72.0)));
    dialog.Font = schrift;
    dialog.Color = farbe_->currentData().value<QColor>();
    if (schriftsystem_)
      dialog.Schriftsystem = static_cast<QFontDatabase::WritingSystem>(
          std::max(0, schriftsystem_->currentIndex()));
  }

 private:
  void BeispielFaerben() {
    if (!beispiel_) return;
    QPalette palette = beispiel_->palette();
    palette.setColor(QPalette::Text, farbe_->currentData().value<QColor>());
    beispiel_->setPalette(palette);
  }

  QFontDialog* schrift_;
  QComboBox* farbe_;
  QComboBox* schriftsystem_ = nullptr;
  QLineEdit* beispiel_ = nullptr;
};

}  // namespace

bool SchriftDialogAusfuehren(TFontDialog& dialog) {
  SchriftUndFarbe qt(dialog);
  if (qt.exec() != QDialog::Accepted) return false;
  qt.Uebernehmen(dialog);
  return true;
}

}  // namespace umlautix
