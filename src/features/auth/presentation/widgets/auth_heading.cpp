/*
 * Builds a heading from one rich-text label, which lets two colours share and wrap as a single
 * line, and a plain subtitle label under it. The two heading parts are also stored as given,
 * because the label holds them only inside markup, while the subtitle is read back from its label.
 */
#include "features/auth/presentation/widgets/auth_heading.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "features/auth/presentation/widgets/auth_label.h"
#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

AuthHeading::AuthHeading(const QString& lead, const QString& highlighted, const QString& subtitle, QWidget* parent)
    : QWidget(parent), lead_(lead), highlighted_(highlighted) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Both parts are fixed texts of the page, escaped all the same.
  auto* line = new QLabel(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>")
                              .arg(AuthPalette::text().name(), lead.toHtmlEscaped(), AuthPalette::accent().name(),
                                   highlighted.toHtmlEscaped()));
  line->setTextFormat(Qt::RichText);
  line->setFont(AppFonts::inter(AuthPalette::text(), 700, 28, -0.3).font());
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  column->addWidget(line);
  subtitle_ = new AuthLabel(subtitle, AppFonts::bodyMedium(AuthPalette::grey()));
  subtitle_->setAlignment(Qt::AlignCenter);
  subtitle_->setWordWrap(true);
  column->addWidget(subtitle_);
}

QString AuthHeading::subtitle() const {
  return subtitle_->text();
}

}  // namespace qv
