/*
 * Stacks logo, app name and subtitle in one centred column. The subtitle label always exists, and
 * its hidden flag alone records whether a subtitle is set.
 */
#include "features/auth/presentation/widgets/auth_brand_hero.h"

#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "features/auth/presentation/widgets/auth_label.h"
#include "features/auth/presentation/widgets/auth_logo_mark.h"
#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

AuthBrandHero::AuthBrandHero(const std::optional<QString>& subtitle, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new AuthLogoMark(64), 0, Qt::AlignHCenter);
  auto* name = new AuthLabel(AppConfig::appName(), AppFonts::inter(AuthPalette::text(), 700, 22, -0.2));
  name->setAlignment(Qt::AlignCenter);
  column->addWidget(name);
  subtitle_ = new AuthLabel({}, AppFonts::bodyMedium(AuthPalette::grey()));
  subtitle_->setAlignment(Qt::AlignCenter);
  subtitle_->setWordWrap(true);
  column->addWidget(subtitle_);
  // Called after addWidget(), when the label already has a parent; showing it earlier would open
  // it as a window of its own.
  setSubtitle(subtitle);
}

void AuthBrandHero::setSubtitle(const std::optional<QString>& subtitle) {
  subtitle_->setText(subtitle.value_or(QString()));
  subtitle_->setVisible(subtitle.has_value());
}

// Uses isHidden() because isVisible() is also false while the page itself is not shown. An empty
// but given subtitle comes back as an empty string.
std::optional<QString> AuthBrandHero::subtitle() const {
  if (subtitle_->isHidden()) return std::nullopt;
  return subtitle_->text();
}

}  // namespace qv
