#pragma once
// The one-click bar's lot-size dialog: a field pre-filled with the lots shown, the
// market's range under it, "Cancel" and "Set". Gives back the text as typed on
// "Set" or the done key (the caller reads it), none on "Cancel" or a click outside.
//
//   const auto typed = co_await Mt5LotSizeDialog::ask(this, "0.10", "Min 0.01 · Max 100.00");

#include <QCoro/QCoroTask>
#include <optional>

#include "core/widgets/modal_overlay.h"

class QLineEdit;
class QPushButton;

namespace qv {

class Mt5LotSizeDialog : public ModalOverlay {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Lot size");

  static Mt5LotSizeDialog* open(QWidget* anyWidgetInWindow, const QString& lots, const QString& range);
  static QCoro::Task<std::optional<QString>> ask(QWidget* anyWidgetInWindow, QString lots, QString range);

  QLineEdit* field() const { return field_; }
  QString rangeText() const { return range_; }
  QPushButton* setButton() const { return set_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void layoutPanel() override;
  QWidget* panel() const override { return panel_; }

 private:
  Mt5LotSizeDialog(QWidget* anyWidgetInWindow, const QString& lots, const QString& range);
  void submit();

  QWidget* panel_;
  QLineEdit* field_;
  QString range_;
  QPushButton* set_;
  QPushButton* cancel_;
};

}  // namespace qv
