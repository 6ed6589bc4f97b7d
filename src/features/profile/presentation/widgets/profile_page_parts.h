#pragma once
// Parts shared by the account pages above the home shell (security, two-factor
// setup, notification preferences): the top bar, a button that can show a
// spinner, the gradient header badge and round icon tiles.

#include <QPushButton>
#include <QWidget>
#include <functional>

namespace qv {

class BackAppBar;
class CircularProgressIndicator;
class GlobalThemeExtensions;
class ThemedLabel;

// The bar of the account pages: the back arrow (44 px), the title in the h6
// style and an optional widget at the right end (a save button).
BackAppBar* profilePageAppBar(const QString& title, QWidget* trailing = nullptr);

// `label` as a button shows it: an ampersand stays an ampersand.
QString buttonLabelText(const QString& label);

// A push button whose label gives way to a small spinner while busy.
class BusyButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BusyButton(const QString& label, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  QString label() const { return label_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void restyleSpinner();

  QString label_;
  bool busy_ = false;
  CircularProgressIndicator* spinner_;
};

// A round badge filled with a diagonal gradient from the primary to the
// tertiary colour, holding a white icon.
class GradientIconBadge : public QWidget {
  Q_OBJECT
 public:
  GradientIconBadge(const QString& icon, int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
};

// An icon on a round tile of its colour at `fillAlpha` (a solid tile with a
// white icon at 1).
class IconDisc : public QWidget {
  Q_OBJECT
 public:
  using ColorFn = std::function<QColor(const GlobalThemeExtensions&)>;
  IconDisc(const QString& icon, int size, ColorFn color, qreal fillAlpha = 0.1, QWidget* parent = nullptr);
  void setIcon(const QString& icon);
  void setColor(ColorFn color);
  void setFillAlpha(qreal alpha);
  QString icon() const { return icon_; }
  QColor color() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  ColorFn color_;
  qreal fillAlpha_;
};

// The card at the top of an account page: gradient badge, title, centred line.
QWidget* profileHeaderCard(const QString& icon, const QString& title, const QString& line);
// A vertical scroll area over `body` on the page's own background, `body` in
// the one centred content column of forms and reading pages.
QWidget* profileScrollArea(QWidget* body);

// A QColor as a style-sheet colour with its alpha.
QString profileCssColor(const QColor& color);
// A filled button in `color` with white text (the warning-coloured actions).
void paintButtonColor(QPushButton* button, const QColor& color);

}  // namespace qv
