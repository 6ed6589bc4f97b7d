/*
 * Builds a modal question panel and turns its buttons into a yes or no answer. The constructor
 * fills a surface with an optional icon, the title, an optional message and the buttons, each of
 * which completes the overlay with true or false. Opening constructs the dialog, presents it and
 * focuses the confirm button; asking does the same and then waits for the result. The overlay base
 * supplies presenting, completing and dismissing, while this class places the panel.
 */
#include "core/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/ink_surface.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/themed_label.h"

namespace qv {

ConfirmDialog::ConfirmDialog(QWidget* anyWidgetInWindow, const ConfirmOptions& options)
    : ModalOverlay(anyWidgetInWindow) {
  auto* surface = new InkSurface(this);
  surface->setRadius(6);
  surface->setPadding(QMargins(24, 24, 24, 16));
  panel_ = surface;

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  if (!options.icon.isEmpty()) {
    // The colour is copied because the icon's colour function outlives the options, which are only
    // borrowed here.
    const std::optional<QColor> colour = options.iconColor;
    icon_ = new QvIconView(options.icon, 40,
                           [colour](const GlobalThemeExtensions& t) { return colour.value_or(t.colors().primary); });
    column->addWidget(icon_, 0, Qt::AlignLeft);
  }
  auto* title = new ThemedLabel(options.title, &GlobalThemeExtensions::h5);
  title->setWordWrap(true);
  column->addWidget(title);
  if (!options.message.isEmpty()) {
    auto* message = new ThemedLabel(options.message, &GlobalThemeExtensions::bodyM);
    message->setWordWrap(true);
    column->addWidget(message);
  }
  column->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  // With an empty label no button is made and the cancel pointer stays null, so callers of
  // cancelButton() must allow for that.
  if (!options.cancelLabel.isEmpty()) {
    cancel_ = new QPushButton(options.cancelLabel);
    cancel_->setProperty("variant", QStringLiteral("text"));
    connect(cancel_, &QPushButton::clicked, this, [this] { complete(false); });
    buttons->addWidget(cancel_);
  }
  confirm_ = new QPushButton(options.confirmLabel);
  if (options.destructive) confirm_->setProperty("variant", QStringLiteral("danger"));
  if (options.confirmColor) {
    // HexRgb writes the colour as #RRGGBB, so any transparency in it is dropped. This sheet sits
    // on the button itself and therefore overrides the background of the danger variant.
    confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                                .arg(options.confirmColor->name(QColor::HexRgb)));
  }
  connect(confirm_, &QPushButton::clicked, this, [this] { complete(true); });
  buttons->addWidget(confirm_);
  column->addLayout(buttons);
  surface->setContent(body);
  setDismissible(options.dismissible);
}

ConfirmDialog* ConfirmDialog::open(QWidget* anyWidgetInWindow, const ConfirmOptions& options) {
  auto* dialog = new ConfirmDialog(anyWidgetInWindow, options);
  dialog->present();
  dialog->confirm_->setFocus();
  return dialog;
}

// The options are taken by value, so the coroutine keeps its own copy across the wait.
QCoro::Task<bool> ConfirmDialog::ask(QWidget* anyWidgetInWindow, ConfirmOptions options) {
  auto* dialog = open(anyWidgetInWindow, options);
  const std::optional<bool> answer = co_await dialog->result<bool>();
  // A result without a value counts as a refusal, so callers get true only from the confirm
  // button.
  co_return answer.value_or(false);
}

void ConfirmDialog::layoutPanel() {
  // At least 24 pixels stay free on each side: a window 400 wide gives a panel of 352, one 1000
  // wide gives 420.
  const int width = qMin(420, this->width() - 48);
  // Wrapped labels grow taller as the panel narrows, so the height must be asked for at the chosen
  // width.
  const int height = panel_->hasHeightForWidth() ? panel_->heightForWidth(width) : panel_->sizeHint().height();
  panel_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

}  // namespace qv
