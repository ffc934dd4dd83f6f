#pragma once

namespace umlautix {

class TOpenDialog;
class TFontDialog;
class TPrintDialog;

// The real Qt dialogs behind the dialog objects' Execute.
bool DateiDialogAusfuehren(TOpenDialog& dialog, bool speichern);
bool SchriftDialogAusfuehren(TFontDialog& dialog);
bool DruckDialogAusfuehren(TPrintDialog& dialog);

}  // namespace umlautix
