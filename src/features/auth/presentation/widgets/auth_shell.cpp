/*
 * Frames a page's content in one of two layouts and switches between them as the window is
 * resized. Both the hero pane and, if asked for, the two forms of the brand block are built once;
 * applyLayout then only shows, hides and sizes them, so the content widget and what was typed in
 * it survive a switch. setBrandText feeds both forms, whichever is showing. The helper widgets
 * above the shell paint the hero pane.
 */
#include "features/auth/presentation/widgets/auth_shell.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/widgets/qv_icons.h"
#include "features/auth/presentation/widgets/auth_brand_hero.h"
#include "features/auth/presentation/widgets/auth_label.h"
#include "features/auth/presentation/widgets/auth_logo_mark.h"
#include "features/auth/presentation/widgets/auth_palette.h"
#include "features/auth/presentation/widgets/fitted_image.h"

namespace qv {

namespace {

// The logo image, or a white chart icon when it cannot be loaded.
class HeroLogo : public QWidget {
 public:
  HeroLogo() : image_(AuthLogoMark::assetImage(QStringLiteral("logo_mark.png"))) { setFixedSize(64, 64); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull()) {
      // The pixmap is stretched to the widget's 64 by 64 square, whatever its own size.
      painter.drawPixmap(rect(), image_);
    } else {
      QvIcons::paint(painter, QRectF(rect()), QStringLiteral("timeline"), Qt::white);
    }
  }

 private:
  QPixmap image_;
};

// The blue pill of the hero pane.
class HeroPill : public AuthLabel {
 public:
  explicit HeroPill(const QString& text) : AuthLabel(text, AppFonts::inter(Qt::white, 600, 13)) {
    // QLabel keeps its text inside these margins and counts them in its size hint, so with the
    // fixed size policy the pill is the text plus 32 px across and 16 px down.
    setContentsMargins(16, 8, 16, 8);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(pill, AuthPalette::accent());
    // QLabel opens a painter of its own on this widget, and a widget can have only one active at a
    // time, so this one ends first.
    painter.end();
    AuthLabel::paintEvent(event);
  }
};

// The near-black panel of the wide layout with the hero image behind its text.
class DesktopHeroPane : public QWidget {
 public:
  // The image is given this pane as its owner, the widget it repaints once a decoding is done.
  DesktopHeroPane() : image_(QStringLiteral(":/assets/images/onboarding/hero_coin.png"), this) {
    setObjectName(QStringLiteral("desktopHeroPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(14);
    column->addWidget(new HeroLogo, 0, Qt::AlignLeft);
    // Takes up the spare height: the logo stays at the top and the texts at the bottom, where the
    // shade is darkest.
    column->addStretch(1);
    auto* name = new AuthLabel(AppConfig::appName(), AppFonts::inter(Qt::white, 700, 40, -0.5));
    name->setWordWrap(true);
    column->addWidget(name);
    auto* line = new AuthLabel(QStringLiteral("A platform built for a new way of trading."),
                               AppFonts::bodyLarge(QColor(255, 255, 255, 200)));
    line->setWordWrap(true);
    column->addWidget(line);
    column->addWidget(new HeroPill(QStringLiteral("Live charts \u00B7 Instant execution")), 0, Qt::AlignLeft);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), AuthPalette::nearBlack());
    if (!image_.isNull()) {
      // Fits the image into 72% of the pane in both directions and centres it, raised by 8% of the
      // height. In a pane of 500 by 800 a square image is 360 by 360 at x = 70 and y = 220 - 64 =
      // 156.
      const QSizeF box =
          QSizeF(image_.storedSize()).scaled(QSizeF(width() * 0.72, height() * 0.72), Qt::KeepAspectRatio);
      const QPointF topLeft((width() - box.width()) / 2, (height() - box.height()) / 2 - height() * 0.08);
      // Decoding runs on a worker thread, so the first paints may get an empty pixmap, which draws
      // nothing. After a resize the earlier pixmap is scaled into the box until a better one
      // arrives.
      const QPixmap& image = image_.fitted(box, devicePixelRatioF());
      painter.drawPixmap(QRectF(topLeft, box), image, QRectF(image.rect()));
    }
    // Painted after the image to darken it towards the bottom, which keeps the white texts
    // readable.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.55, QColor(0, 0, 0, 60));
    shade.setColorAt(1.0, QColor(0, 0, 0, 220));
    painter.fillRect(rect(), shade);
  }

 private:
  FittedImage image_;
};

}  // namespace

// The content becomes a child of the shell through the layouts and is deleted with it. The brand
// widgets have to exist before setBrandText runs, and all the parts before applyLayout does.
AuthShell::AuthShell(QWidget* content, AuthShellOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), content_(content) {
  AuthPalette::applyFrame(this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  if (options_.appBar) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 0);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("authBack"));
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    back->setFont(AppFonts::inter(AuthPalette::text(), 500, 22).font());
    back->setStyleSheet(
        QStringLiteral(
            "QToolButton { color: %1; border: none; background: transparent; min-width: 40px; min-height: 40px; }")
            .arg(AuthPalette::text().name()));
    connect(back, &QToolButton::clicked, this, &AuthShell::backRequested);
    // Stays null without an app bar, so callers of backButton have to allow for that.
    back_ = back;
    row->addWidget(back);
    row->addStretch(1);
    root->addWidget(bar);
  }

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  root->addLayout(body, 1);
  hero_ = new DesktopHeroPane;
  body->addWidget(hero_, 5);

  scroll_ = new QScrollArea;
  // The holder grows to fill the view, and its two stretches then centre a short column
  // vertically. A column taller than the view makes the holder taller instead, and the area
  // scrolls.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget;
  auto* centre = new QVBoxLayout(holder);
  centre->setContentsMargins(24, 12, 24, 12);
  centre->addStretch(1);
  column_ = new QWidget;
  column_->setMaximumWidth(kColumnMaxWidth);
  auto* columnLayout = new QVBoxLayout(column_);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(0);
  // Without a brand these pointers stay null, so every use of them elsewhere checks showBrand
  // first.
  if (options_.showBrand) {
    narrowBrand_ = new AuthBrandHero(options_.brandText);
    columnLayout->addWidget(narrowBrand_);
    wideBrand_ = new QWidget;
    auto* wideColumn = new QVBoxLayout(wideBrand_);
    wideColumn->setContentsMargins(0, 0, 0, 0);
    wideColumn->setSpacing(8);
    headline_ = new AuthLabel({}, AppFonts::inter(AuthPalette::text(), 700, 32, -0.5));
    headline_->setWordWrap(true);
    wideColumn->addWidget(headline_);
    wideColumn->addWidget(new AuthLabel(QStringLiteral("Sign in to your Quovana Dezivoz account"),
                                        AppFonts::bodyMedium(AuthPalette::grey())));
    columnLayout->addWidget(wideBrand_);
    columnLayout->addSpacing(28);
  }
  columnLayout->addWidget(content_);
  centre->addWidget(column_, 0, Qt::AlignHCenter);
  centre->addStretch(1);
  scroll_->setWidget(holder);
  body->addWidget(scroll_, 6);

  setBrandText(options_.brandText);
  // Picks a layout at once, so the shell is consistent before its first resize event.
  applyLayout();
}

// With no text the wide headline falls back to the default, while the narrow form is passed the
// absence itself. An empty string is a value and leaves the headline blank.
void AuthShell::setBrandText(const std::optional<QString>& text) {
  options_.brandText = text;
  if (!options_.showBrand) return;
  narrowBrand_->setSubtitle(text);
  headline_->setText(text.value_or(kDefaultHeadline));
}

QString AuthShell::shownBrandText() const {
  if (!options_.showBrand) return {};
  return wide_ ? headline_->text() : narrowBrand_->subtitle().value_or(QString());
}

void AuthShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

// Runs at construction and on every resize, and depends on nothing but the current width and the
// options, so calling it again is harmless.
void AuthShell::applyLayout() {
  wide_ = width() >= kWideBreakpoint;
  hero_->setVisible(wide_);
  // The column takes the width it is given, up to its maximum.
  const int available = wide_ ? width() * 6 / 11 : width();
  // The 6/11 must match the stretch factors 5 and 6 of the body, and the 48 the holder's side
  // margins of 24 each. At 960 the share is 523, less 48 is 475, so the column gets its full 440;
  // at a narrow 400 it gets 352. Small widths stop at 0, as a negative width is not valid.
  column_->setFixedWidth(qMax(0, qMin(kColumnMaxWidth, available - 48)));
  if (options_.showBrand) {
    narrowBrand_->setVisible(!wide_);
    wideBrand_->setVisible(wide_);
  }
}

}  // namespace qv
