#pragma once
// The header of a section of the terminal's lists ("Positions", "Orders", the
// funding tracker): a full-width band 32 px high with hairlines above and below,
// the label in small bold secondary text and, when an action is given, a "more"
// button at the right end that runs it.

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace qv {

class SectionBand : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 32;

  explicit SectionBand(QString label, std::function<void()> onMore = {}, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  // Null without an action.
  QAbstractButton* moreButton() const { return more_; }

  QSize sizeHint() const override { return QSize(320, kHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  QAbstractButton* more_ = nullptr;
};

}  // namespace qv
