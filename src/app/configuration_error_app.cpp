/*
 * Builds a dark, centred error window from plain Qt widgets, with every colour set here because no
 * app theme has been applied yet. The constructor stacks a painted icon, a heading, a summary
 * line, the caller's error text in a selectable box and a closing hint. The fixed texts share one
 * helper for font, wrapping and colour, while the error text gets its own monospace styling.
 */
#include "app/configuration_error_app.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"

namespace qv {

namespace {

// A filled red circle with an exclamation mark.
class ErrorIcon : public QWidget {
 public:
  explicit ErrorIcon(int size, QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(size, size); }

 protected:
  // All shapes are fractions of the width, so the mark scales with the widget. At 64 pixels the
  // circle starts at about 5.3 and is about 53.3 wide, leaving an even margin.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = width();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0x43, 0x36));
    p.drawEllipse(QRectF(s * 0.083, s * 0.083, s * 0.833, s * 0.833));
    p.setBrush(QColor(0x21, 0x21, 0x21));
    p.drawRoundedRect(QRectF(s * 0.458, s * 0.27, s * 0.083, s * 0.3), s * 0.03, s * 0.03);
    p.drawEllipse(QRectF(s * 0.455, s * 0.64, s * 0.09, s * 0.09));
  }
};

QLabel* label(const QString& text, int pixelSize, bool bold, const QColor& color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  // The bundled Inter, as in every other window: this one shows before any theme is applied.
  l->setFont(AppFonts::inter(color, bold ? 700 : 400, pixelSize).font());
  // A QFont carries no colour, so the text colour has to go in through the palette as well.
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

}  // namespace

ConfigurationErrorApp::ConfigurationErrorApp(const QString& errorText, QWidget* parent)
    : QWidget(parent), errorText_(errorText) {
  setWindowTitle(QStringLiteral("Configuration Error"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x21, 0x21, 0x21));  // grey 900
  setPalette(pal);
  resize(720, 520);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  // This stretch and the one after the last label share the spare height, which keeps the content
  // vertically centred.
  column->addStretch();

  auto* icon = new ErrorIcon(64, this);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addWidget(label(QStringLiteral("Configuration Error"), 24, true, Qt::white, this));
  column->addWidget(
      label(QStringLiteral("Failed to load app configuration"), 16, false, QColor(0xE0, 0xE0, 0xE0), this));

  auto* box = new QLabel(errorText, this);
  box->setObjectName(QStringLiteral("configurationErrorText"));
  // Plain text shows any markup characters in the error literally instead of rendering them.
  box->setTextFormat(Qt::PlainText);
  box->setWordWrap(true);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(14);
  box->setFont(mono);
  box->setStyleSheet(
      QStringLiteral("QLabel { background: #424242; color: #EEEEEE; border-radius: 8px; padding: 12px; }"));
  column->addWidget(box);

  column->addWidget(
      label(QStringLiteral("Please ensure assets/config/app_config.json exists and is properly configured."), 14, false,
            QColor(0xBD, 0xBD, 0xBD), this));
  column->addStretch();
}

}  // namespace qv
