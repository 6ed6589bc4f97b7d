/*
 * Builds a small modal panel for editing a lot size and hands the typed text to whoever awaits
 * ask(). The constructor lays out title, field, range hint and buttons; open() presents the panel,
 * and ask() then suspends until the overlay has a result. Set and the Return key both end in
 * submit(), Cancel in dismiss(). Nothing is parsed or checked against the range here, so an empty
 * or out-of-range text reaches the caller unchanged.
 */
#include "features/forex/presentation/widgets/trade/mt5_lot_size_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/ink_surface.h"
#include "core/widgets/themed_label.h"

namespace qv {

Mt5LotSizeDialog::Mt5LotSizeDialog(QWidget* anyWidgetInWindow, const QString& lots, const QString& range)
    : ModalOverlay(anyWidgetInWindow), range_(range) {
  setObjectName(QStringLiteral("lotSizeDialog"));
  auto* surface = new InkSurface(this);
  surface->setRadius(6);
  surface->setPadding(QMargins(24, 24, 24, 16));
  panel_ = surface;

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new ThemedLabel(kTitle, &GlobalThemeExtensions::h5));
  field_ = new QLineEdit(lots);
  field_->setObjectName(QStringLiteral("lotSizeField"));
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // With everything selected, the first key typed replaces the old lots instead of adding to them.
  field_->selectAll();
  connect(field_, &QLineEdit::returnPressed, this, &Mt5LotSizeDialog::submit);
  column->addWidget(field_);
  auto* hint = new ThemedLabel(range, &GlobalThemeExtensions::bodyS);
  hint->setTextFormat(Qt::PlainText);
  column->addWidget(hint);
  column->addSpacing(6);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  cancel_->setProperty("variant", QStringLiteral("text"));
  connect(cancel_, &QPushButton::clicked, this, [this] { dismiss(); });
  buttons->addWidget(cancel_);
  set_ = new QPushButton(QStringLiteral("Set"));
  connect(set_, &QPushButton::clicked, this, &Mt5LotSizeDialog::submit);
  buttons->addWidget(set_);
  column->addLayout(buttons);
  surface->setContent(body);
}

void Mt5LotSizeDialog::submit() {
  complete(field_->text());
}

Mt5LotSizeDialog* Mt5LotSizeDialog::open(QWidget* anyWidgetInWindow, const QString& lots, const QString& range) {
  auto* dialog = new Mt5LotSizeDialog(anyWidgetInWindow, lots, range);
  dialog->present();
  dialog->field_->setFocus();
  return dialog;
}

// The strings come by value so that the coroutine owns them and doesn't depend on the caller's
// temporaries.
QCoro::Task<std::optional<QString>> Mt5LotSizeDialog::ask(QWidget* anyWidgetInWindow, QString lots, QString range) {
  auto* dialog = open(anyWidgetInWindow, lots, range);
  co_return co_await dialog->result<QString>();
}

void Mt5LotSizeDialog::layoutPanel() {
  // Keeps 24 px free on each side in a narrow window: 400 px gives 352, while 1000 px gives the
  // full 360.
  const int width = qMin(360, this->width() - 48);
  const int height = panel_->hasHeightForWidth() ? panel_->heightForWidth(width) : panel_->sizeHint().height();
  panel_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

}  // namespace qv
