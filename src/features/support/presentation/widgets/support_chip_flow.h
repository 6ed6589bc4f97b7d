#pragma once
// Chips in a row that wraps onto further lines when it runs out of width, in the
// order they were added.

#include <QList>
#include <QWidget>

namespace qv {

class SupportChipFlow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kGap = 8;

  explicit SupportChipFlow(QWidget* parent = nullptr) : QWidget(parent) {}

  // Takes ownership of `chip`.
  void addChip(QWidget* chip);
  // Deletes every chip.
  void clearChips();
  const QList<QWidget*>& chips() const { return chips_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(width, false); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The height the chips take at `width`; places them when `move`.
  int place(int width, bool move) const;

  QList<QWidget*> chips_;
};

}  // namespace qv
