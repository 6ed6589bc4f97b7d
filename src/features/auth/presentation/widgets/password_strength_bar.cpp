/*
 * Scores a password and shows the result as a painted row of five segments above a text label.
 * setPassword is where the score changes: it stores the new value, then derives the label's text,
 * its colour and the widget's visibility from it. The segments keep no copy of the score; they
 * read it back through a pointer to the bar at each paint, so a change needs update() to show.
 */
#include "features/auth/presentation/widgets/password_strength_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/constants/country_phone.h"
#include "features/auth/presentation/widgets/auth_label.h"
#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

namespace {

class Segments : public QWidget {
 public:
  explicit Segments(const PasswordStrengthBar* bar) : bar_(bar) { setFixedHeight(4); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr int kCount = 5;
    constexpr qreal kGap = 4;
    // The four gaps come off the width first: a row 216 wide gives (216 - 16) / 5 = 40 per
    // segment, starting at 0, 44, 88, 132 and 176.
    const qreal w = (width() - kGap * (kCount - 1)) / kCount;
    for (int i = 0; i < kCount; ++i) {
      QPainterPath seg;
      seg.addRoundedRect(QRectF(i * (w + kGap), 0, w, height()), 2, 2);
      painter.fillPath(seg, i < bar_->score() ? PasswordStrengthBar::colourFor(bar_->score()) : AuthPalette::line());
    }
  }

 private:
  const PasswordStrengthBar* bar_;
};

}  // namespace

PasswordStrengthBar::PasswordStrengthBar(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 2, 0, 0);
  column->setSpacing(6);
  // Adding it to the layout makes the bar its parent, so it is deleted with the bar that its
  // pointer refers to.
  column->addWidget(segments_ = new Segments(this));
  column->addWidget(label_ = new AuthLabel({}, AppFonts::inter(AuthPalette::grey(), 700, 12)));
  setVisible(false);
}

void PasswordStrengthBar::setPassword(const QString& password) {
  score_ = passwordStrengthScore(password);
  label_->setText(labelFor(score_));
  label_->setTextStyle(AppFonts::inter(colourFor(score_), 700, 12));
  setVisible(score_ > 0);
  segments_->update();
}

QString PasswordStrengthBar::label() const {
  return label_->text();
}

QString PasswordStrengthBar::labelFor(int score) {
  switch (score) {
    case 1:
      return QStringLiteral("Weak");
    case 2:
      return QStringLiteral("Fair");
    case 3:
      return QStringLiteral("Good");
    case 4:
      return QStringLiteral("Strong");
    case 5:
      return QStringLiteral("Excellent");
    default:
      return {};
  }
}

QColor PasswordStrengthBar::colourFor(int score) {
  switch (score) {
    case 1:
      return AuthPalette::error();
    case 2:
      return QColor(0xF5, 0x9E, 0x0B);
    case 3:
      return AuthPalette::navy();
    // Scores 4 and 5 share one colour; the label and the number of filled segments tell them
    // apart.
    case 4:
    case 5:
      return QColor(0x10, 0xB9, 0x81);
    default:
      return AuthPalette::line();
  }
}

}  // namespace qv
