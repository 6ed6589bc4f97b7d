/*
 * Turns edits of a text field into search callbacks and paints the frame and search mark around
 * it. onEdited() handles text changes and may delay the search through the debouncer, while
 * onSubmitted() skips the pause. Both drop the waiting search first, so an outdated text is not
 * searched later.
 */
#include "features/news/presentation/widgets/news_search_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"

namespace qv {

NewsSearchBar::NewsSearchBar(std::function<void(const QString&)> onSearch, Clock& clock, QWidget* parent)
    : QWidget(parent), onSearch_(std::move(onSearch)), debouncer_(kPauseMs, clock), field_(new QLineEdit(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 8, 4);
  row->addWidget(field_);
  field_->setPlaceholderText(QStringLiteral("Search crypto news..."));
  field_->setFrame(false);
  field_->setClearButtonEnabled(true);
  field_->setAccessibleName(QStringLiteral("Search crypto news"));
  field_->setFont(TextStyle{.weight = 400, .size = 14}.font());
  field_->setFixedHeight(36);
  setFixedHeight(46);
  // Every change of the text, typed or by the clear button.
  connect(field_, &QLineEdit::textChanged, this, &NewsSearchBar::onEdited);
  connect(field_, &QLineEdit::returnPressed, this, &NewsSearchBar::onSubmitted);
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &NewsSearchBar::applyTheme);
  // The signal reports later changes only, so the first styling is done by hand.
  applyTheme();
}

void NewsSearchBar::applyTheme() {
  const GlobalThemeExtensions t(this);
  const QColor textColor = t.textPrimary();
  const QColor hint = t.textSecondary();
  // The field starts at x = 12, so the padding puts the text at 38, just right of the mark painted
  // from 18 to 36.
  field_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; padding: 0 0 0 26px; }")
          .arg(textColor.name(QColor::HexArgb)));
  QPalette palette = field_->palette();
  palette.setColor(QPalette::PlaceholderText, hint);
  field_->setPalette(palette);
  // The frame and mark take their colours in paintEvent(), so they need a repaint.
  update();
}

// Going from "btc" back to "b" cancels the waiting search and calls nothing, so the last results
// stay.
void NewsSearchBar::onEdited(const QString& text) {
  const QString trimmed = text.trimmed();
  debouncer_.dispose();
  if (trimmed.isEmpty()) {
    onSearch_(QString());
    return;
  }
  // One character waits for more; a search still pending is dropped.
  if (trimmed.size() < 2) return;
  debouncer_.run([this, trimmed] { onSearch_(trimmed); });
}

// Unlike typing, Enter accepts a single character; blank text is ignored.
void NewsSearchBar::onSubmitted() {
  debouncer_.dispose();
  const QString trimmed = field_->text().trimmed();
  if (!trimmed.isEmpty()) onSearch_(trimmed);
}

void NewsSearchBar::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(t.borderColor(), 1));
  p.setBrush(t.inputBackground());
  // The half pixel inset keeps the 1 px outline, which is centred on its path, inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  QvIcons::paint(p, QRectF(18, height() / 2.0 - 9, 18, 18), "search", t.textSecondary());
}

}  // namespace qv
