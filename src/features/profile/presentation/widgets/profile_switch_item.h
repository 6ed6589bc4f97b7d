#pragma once
// The switch rows of the notification preferences page: a titled group and the
// rows themselves (icon tile, title, subtitle, switch). A busy row ignores taps
// and greys its title, icon and switch; the page's Save button alone shows the
// save running, so one save has one busy indicator.

#include <QWidget>
#include <functional>

namespace qv {

class IconDisc;
class ThemedLabel;

// The switch itself: a rounded track with a round thumb.
class ProfileSwitch : public QWidget {
  Q_OBJECT
 public:
  explicit ProfileSwitch(QWidget* parent = nullptr);
  void setChecked(bool on);
  bool isChecked() const { return on_; }
  QSize sizeHint() const override { return QSize(40, 24); }

 signals:
  // Flipped by the user to `on`.
  void toggled(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool on_ = false;
};

class ProfileSwitchItem : public QWidget {
  Q_OBJECT
 public:
  struct Spec {
    QString icon;
    QString title;
    QString subtitle;
    bool value = false;
    std::function<void(bool)> onChanged;
    bool busy = false;
  };
  explicit ProfileSwitchItem(Spec spec, QWidget* parent = nullptr);

  // Shows a new value and busy flag.
  void update(bool value, bool busy);
  bool value() const { return spec_.value; }
  bool isBusy() const { return spec_.busy; }
  QString title() const { return spec_.title; }
  ProfileSwitch* toggle() const { return switch_; }
  QColor iconColor() const;
  QColor titleColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void refresh();

  Spec spec_;
  IconDisc* icon_;
  ThemedLabel* title_;
  ProfileSwitch* switch_;
};

// A titled group of switch rows with its description.
class ProfileSwitchSection : public QWidget {
  Q_OBJECT
 public:
  ProfileSwitchSection(const QString& title, const QString& description, const QList<ProfileSwitchItem*>& rows,
                       QWidget* parent = nullptr);
};

}  // namespace qv
