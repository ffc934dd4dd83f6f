/*
 * Declares the about window: its banner image, info text, two link labels and O.k. button,
 * handlers for clicks, hovering and hiding, and the global pointer Infofenster.
 */
#pragma once

#include "Steuerelemente.h"
#include "TForm.h"

namespace umlautix {

class TInfofenster : public TForm {
  Q_OBJECT

 public:
  TInfofenster();

  TImage* Infobild;
  TLabel* Infotext;
  TLabel* LinkLabel;
  TLabel* KontaktLabel;
  TLabel* KontaktLinkLabel;
  TButton* InfoOK;

  void InfoOKClick(QObject* Sender);
  void FormHide(QObject* Sender);
  void LinkLabelMouseEnter(QObject* Sender);
  void LinkLabelMouseLeave(QObject* Sender);
  void LinkLabelClick(QObject* Sender);
  void KontaktLinkLabelMouseEnter(QObject* Sender);
  void KontaktLinkLabelMouseLeave(QObject* Sender);
  void KontaktLinkLabelClick(QObject* Sender);
};

extern TInfofenster* Infofenster;

}  // namespace umlautix
