#pragma once
// A section title: upper-cased small bold tertiary text filling its row.

#include "core/widgets/themed_label.h"

namespace qv {

class QvSectionHeader : public ThemedLabel {
  Q_OBJECT
 public:
  explicit QvSectionHeader(const QString& title, QMargins padding = QMargins(4, 20, 4, 10), QWidget* parent = nullptr);
};

}  // namespace qv
