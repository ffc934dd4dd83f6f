#pragma once

#include <QString>
#include <exception>

namespace umlautix {

// The one error a platform operation raises. Its message is shown to the
// user as it stands, so it is German and part of the program's behaviour.
class PlattformFehler : public std::exception {
 public:
  explicit PlattformFehler(QString meldung);
  const QString& Meldung() const noexcept { return meldung_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString meldung_;
  std::string utf8_;
};

// The text of the error box: a point is added when the last character's
// code is higher than the point's, so sentences end in one and messages
// ending in ")" or "!" stay as they are.
QString FehlerboxText(const QString& meldung);

}  // namespace umlautix
