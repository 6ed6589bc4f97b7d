#include "app/blocking_wait_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/app_icon.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/themed_label.h"

namespace qv {

namespace {

// The app icon, drawn from the window icon's nearest drawing when the screen first
// shows. At launch the session check usually ends before the window is shown, and
// its wait screen then goes without decoding anything.
class WaitScreenIcon : public QLabel {
 public:
  WaitScreenIcon(QIcon icon, int side) : icon_(std::move(icon)), side_(side) {
    setObjectName(QStringLiteral("waitScreenIcon"));
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    // Sharp on high-density screens: the pixmap carries the screen's pixel ratio.
    if (pixmap().isNull()) setPixmap(icon_.pixmap(QSize(side_, side_), devicePixelRatioF()));
    QLabel::showEvent(event);
  }

 private:
  QIcon icon_;
  int side_;
};

}  // namespace

BlockingWaitScreen::BlockingWaitScreen(const QString& text, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);  // the theme's background over the whole window
  auto* column = new QVBoxLayout(this);
  column->setSpacing(16);
  column->addStretch(1);

  // The icon is optional: a build without it shows the spinner and text alone.
  if (QIcon icon = appIcon(); !icon.isNull()) {
    column->addWidget(new WaitScreenIcon(std::move(icon), kIconSize), 0, Qt::AlignHCenter);
  }
  column->addWidget(new CircularProgressIndicator, 0, Qt::AlignHCenter);
  text_ = new ThemedLabel(text, &GlobalThemeExtensions::bodyM);
  text_->setTextFormat(Qt::PlainText);
  text_->setAlignment(Qt::AlignCenter);
  column->addWidget(text_);
  column->addStretch(1);
  setAccessibleName(text);
}

QString BlockingWaitScreen::text() const {
  return text_->text();
}

}  // namespace qv
