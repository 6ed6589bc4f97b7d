#pragma once
// A labelled form field: a bold label above the field and, when the field's
// check fails, the message in the error colour below it.

#include <QWidget>
#include <optional>

#include "core/theme/app_fonts.h"

class QLabel;

namespace qv {

class AuthLabel;

class AuthField : public QWidget {
  Q_OBJECT
 public:
  AuthField(const QString& label, QWidget* field, QWidget* parent = nullptr);

  QWidget* field() const { return field_; }
  QString label() const;
  // Shows `message` under the field (none hides it) and marks the field.
  void setErrorText(const std::optional<QString>& message);
  std::optional<QString> errorText() const;

 protected:
  AuthField(const QString& label, const TextStyle& labelStyle, QWidget* field, QWidget* parent);

 private:
  QWidget* field_;
  AuthLabel* label_;
  AuthLabel* error_;
};

}  // namespace qv
