#pragma once
// The full-width pill button of the signed-out screens, 56 px high. It takes a
// press only while enabled and not loading; loading shows a small white spinner
// and the loading label on the accent blue at 85%.

#include <QAbstractButton>

namespace qv {

class CircularProgressIndicator;

class AuthPrimaryButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit AuthPrimaryButton(const QString& label, const QString& loadingLabel = {}, QWidget* parent = nullptr);

  void setLoading(bool loading);
  bool isLoading() const { return loading_; }
  // The page's rule for the button (whether it may be pressed when not loading).
  void setActionEnabled(bool enabled);
  bool isActionEnabled() const { return actionEnabled_; }
  bool acceptsPress() const { return actionEnabled_ && !loading_; }
  // The text on the button now: the label, or the loading label while loading.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  QString loadingLabel_;
  bool loading_ = false;
  bool actionEnabled_ = true;
  CircularProgressIndicator* spinner_;
};

}  // namespace qv
