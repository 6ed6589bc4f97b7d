#pragma once
// The bar at the top of the funding pages pushed above the shell: a leading icon
// button (back or close), the title with an optional line under it, and icon
// actions at the right end; a hairline below.

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace qv {

class ThemedLabel;

// An icon button 40 px square, the icon in the primary text colour with a round
// hover tint; its tooltip is its accessible name.
class FundingIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  FundingIconButton(QString icon, QString tooltip, QWidget* parent = nullptr);

  const QString& iconName() const { return icon_; }
  QSize sizeHint() const override { return QSize(40, 40); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
};

class FundingAppBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 56;

  FundingAppBar(QString title, QString leadingIcon, QString leadingTooltip, std::function<void()> onLeading,
                QWidget* parent = nullptr);

  // A second line under the title; empty hides it.
  void setSubtitle(const QString& text);
  QString title() const;
  QString subtitle() const;
  FundingIconButton* leadingButton() const { return leading_; }
  // Adds an icon action at the right end; the bar owns it.
  FundingIconButton* addAction(const QString& icon, const QString& tooltip, std::function<void()> onPressed);
  // The action with this tooltip; null when none.
  FundingIconButton* action(const QString& tooltip) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FundingIconButton* leading_;
  ThemedLabel* title_;
  ThemedLabel* subtitle_;
  QHBoxLayout* row_;
};

}  // namespace qv
