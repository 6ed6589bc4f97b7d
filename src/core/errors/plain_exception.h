#pragma once

#include <QString>
#include <exception>
#include <string>

namespace qv {

// A plain exception with a message, for failures outside the AppException family
// (configuration, registry). Its text form is "Exception: " followed by the message.
class PlainException : public std::exception {
 public:
  explicit PlainException(QString message) : message_(std::move(message)), what_(message_.toStdString()) {}
  const QString& message() const noexcept { return message_; }
  QString toString() const { return QStringLiteral("Exception: ") + message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString message_;
  std::string what_;
};

}  // namespace qv
