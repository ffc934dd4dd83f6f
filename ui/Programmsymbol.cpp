#include "Programmsymbol.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace umlautix {

QImage ProgrammSymbol() {
  const QColor schwarz(0, 0, 0), weiss(255, 255, 255), hellgrau(192, 192, 192), grau(128, 128, 128),
      marine(0, 0, 128), rot(255, 0, 0);

  // Drawn without smoothing, so that no pixel gets a colour in between.
  QImage bild(32, 32, QImage::Format_ARGB32);
  bild.fill(Qt::transparent);
  QPainter p(&bild);
  p.setRenderHint(QPainter::Antialiasing, false);

  // The sheet with its folded corner.
  p.setPen(schwarz);
  p.setBrush(weiss);
  p.drawPolygon(QPolygon({{4, 1}, {20, 1}, {27, 8}, {27, 30}, {4, 30}}));
  p.setBrush(hellgrau);
  p.drawPolygon(QPolygon({{20, 1}, {20, 8}, {27, 8}}));

  p.setPen(Qt::NoPen);
  p.setBrush(grau);
  p.drawRect(7, 24, 17, 1);
  p.drawRect(7, 27, 17, 1);

  // The "a": hook, stem with its foot, and the bowl.
  p.setBrush(marine);
  p.drawRect(10, 10, 8, 3);
  p.drawRect(9, 11, 2, 2);
  p.drawRect(17, 11, 3, 12);
  p.drawRect(20, 21, 2, 2);
  p.drawEllipse(QRect(7, 15, 12, 8));
  p.setBrush(weiss);
  p.drawEllipse(QRect(10, 17, 6, 4));

  // The two dots that make it an umlaut.
  p.setBrush(rot);
  p.drawRect(9, 5, 3, 3);
  p.drawRect(15, 5, 3, 3);
  p.end();

  QList<QRgb> farben = {qRgba(0, 0, 0, 0)};
  for (const QColor& farbe : {schwarz, weiss, hellgrau, grau, marine, rot}) farben << farbe.rgb();
  return bild.convertToFormat(QImage::Format_Indexed8, farben,
                              Qt::ThresholdDither | Qt::AvoidDither);
}

QImage ProgrammSymbol(int kante) {
  return ProgrammSymbol().scaled(kante, kante, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void ProgrammSymbolSetzen() {
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgrammSymbol())));
}

}  // namespace umlautix
