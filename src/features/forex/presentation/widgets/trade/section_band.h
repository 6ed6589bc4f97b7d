#pragma once
// The header of a section of the terminal's lists ("Positions", "Orders", the
// funding tracker): a full-width band 32 px high with hairlines above and below,
// the label in small bold secondary text and, when an action is given, a "more"
// button at the right end that runs it. A band may also lead with a small status
// dot and carry widgets of its own at the right end (the tracker's live control).

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;

namespace qv {

class SectionBand : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 32;

  explicit SectionBand(QString label, std::function<void()> onMore = {}, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  void setLabel(QString label);
  // Null without an action.
  QAbstractButton* moreButton() const { return more_; }

  static constexpr int kDotSize = 6;
  // A round dot of this colour before the label; none removes it.
  void setDot(std::optional<QColor> color);
  const std::optional<QColor>& dot() const { return dot_; }
  // Adds `widget` at the right end, before the "more" button; the band owns it.
  void addTrailing(QWidget* widget);

  // A text action at the right end (small, bold, in the accent blue) that runs
  // `action`; the profile tab's "ALL ACCOUNTS".
  static constexpr QRgb kActionBlue = 0xFF1A73E8;
  QAbstractButton* addTextAction(const QString& text, std::function<void()> action);
  // A band lower or higher than kHeight (the profile tab's bands are 30 px).
  void setBandHeight(int height);

  QSize sizeHint() const override { return QSize(320, height_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  QAbstractButton* more_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  std::optional<QColor> dot_;
  int height_ = kHeight;
};

}  // namespace qv
