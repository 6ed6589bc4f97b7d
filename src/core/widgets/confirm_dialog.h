#pragma once
// A modal confirmation over the window: title, message, a cancel text button and
// a confirm button (red when destructive). Answers true only for confirm.
//
//   const ConfirmOptions options{.title = "Close all?", .confirmLabel = "Close"};
//   if (co_await ConfirmDialog::ask(this, options)) ...

#include <QColor>
#include <optional>

#include "core/widgets/modal_overlay.h"

class QPushButton;

namespace qv {

class QvIconView;

struct ConfirmOptions {
  QString title;
  QString message;
  QString confirmLabel = QStringLiteral("Confirm");
  // Empty: no cancel button.
  QString cancelLabel = QStringLiteral("Cancel");
  bool destructive = false;
  // A click outside or Escape closes it (as a cancel).
  bool dismissible = true;
  // A QvIcons mark above the title, in `iconColor` (else the primary colour).
  QString icon;
  std::optional<QColor> iconColor;
  // Fills the confirm button, with white text.
  std::optional<QColor> confirmColor;
};

class ConfirmDialog : public ModalOverlay {
  Q_OBJECT
 public:
  static ConfirmDialog* open(QWidget* anyWidgetInWindow, const ConfirmOptions& options);
  static QCoro::Task<bool> ask(QWidget* anyWidgetInWindow, ConfirmOptions options);

  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }
  // Null without an icon.
  QvIconView* iconView() const { return icon_; }

 protected:
  void layoutPanel() override;
  QWidget* panel() const override { return panel_; }

 private:
  ConfirmDialog(QWidget* anyWidgetInWindow, const ConfirmOptions& options);

  QWidget* panel_;
  QPushButton* confirm_;
  QPushButton* cancel_ = nullptr;
  QvIconView* icon_ = nullptr;
};

}  // namespace qv
