#pragma once
// A labelled field of the sign-in page: a smaller grey label above the field.

#include "features/auth/presentation/widgets/auth_field.h"

namespace qv {

class AuthUnderlineField : public AuthField {
  Q_OBJECT
 public:
  AuthUnderlineField(const QString& label, QWidget* field, QWidget* parent = nullptr);
};

}  // namespace qv
